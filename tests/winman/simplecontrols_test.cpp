// The window manager's small controls: fill, image, sprite, text, group.
#include <gtest/gtest.h>
#include <syslog.h>

#include <vector>

#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "support/golden.h"
#include "winman/controlrenderer.h"
#include "winman/simplecontrols.h"

namespace {

// A 16 x 16 picture: an opaque red frame around a transparent centre with
// a half-transparent green dot.
struct picture {
  picture() : vPixels(16 * 16, 0), dc(vPixels.data(), 16, 16, 16) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (x < 3 || y < 3 || x > 12 || y > 12) vPixels[y * 16 + x] = 0xFFFF0000;
    for (int y = 6; y < 10; ++y)
      for (int x = 6; x < 10; ++x) vPixels[y * 16 + x] = 0x80008000;
  }
  std::vector<uint32_t> vPixels;
  gfxdc dc;
};

// One of each on a grey page: the image copies its transparent centre, the
// sprite shows the blue strip through it, the text fits its box.
TEST(SimpleControls, OneOfEachLooksRight) {
  picture pic;
  controlstack page(nullptr, false, {0, 0, 160, 60});
  controlfill back(&page, 0xFF808080);
  controlfill strip(&page, 0xFF0000FF);
  strip.SetRect({0, 20, 160, 8});
  strip.SetZ(0);
  controlimg img(&page, &pic.dc);
  img.SetPos(8, 16);
  img.SetRect({8, 16, 16, 16});
  controlsprite sprite(&page, &pic.dc);
  sprite.SetRect({32, 16, 16, 16});
  controlgroup group(&page);
  group.SetRect({56, 8, 100, 50});
  controltext text(&group, L"Ågjé fox");
  text.SetColour(0xFFFFFFFF);
  text.SetPos(4, 4);
  controlimg none(&group);  // no image: leaves what is below
  none.SetRect({0, 0, 30, 30});
  EXPECT_TRUE(TreeMatchesGolden("winman/simple-controls", &page, 160, 60));
  EXPECT_GT(text.GetRect().w, 40u);
  EXPECT_EQ(text.GetRect().x, 4);
}

TEST(SimpleControls, AFillIsDrawnBelowEverythingAndCoversAnyScreen) {
  controlstack page(nullptr, false, {0, 0, 20, 20});
  controlfill under(&page, 0xFF000000);
  controlfill back(&page, 0xFF00FF00);  // later, equal z: on top of the first fill
  controlfill low(&page, 0xFFFF0000);
  low.SetRect({0, 0, 5, 5});
  low.SetZ(-1000);  // still above the default fills
  std::vector<uint32_t> v = RenderTree(&page, 20, 20);
  EXPECT_EQ(v[2 * 20 + 2], 0xFFFF0000u);
  EXPECT_EQ(v[19 * 20 + 19], 0xFF00FF00u);
  EXPECT_EQ(back.GetRect().w, 10000u);
}

TEST(SimpleControls, ANewImageIsRepaintedInEachBuffer) {
  picture pic;
  std::vector<uint32_t> v(40 * 40, 0);
  gfxdc dc(v.data(), 40, 40, 40);
  controlstack page(nullptr, false, {0, 0, 40, 40});
  controlimg img(&page);
  img.SetRect({0, 0, 16, 16});
  controlset set;
  set.SetRoot(&page);
  for (int i = 0; i < 4; ++i) set.Render(&dc, nullptr);
  img.SetImage(&pic.dc);
  uint32_t uFrames = 0;
  for (int i = 0; i < 5; ++i) {
    set.Render(&dc, nullptr);
    if (set.GetLastRegion().GetCount()) ++uFrames;
  }
  EXPECT_EQ(uFrames, 3u);
  EXPECT_EQ(v[0], 0xFFFF0000u);
  set.SetRoot(nullptr);
}

TEST(SimpleControls, TextFitsItsText) {
  controlstack page(nullptr, false, {0, 0, 400, 200});
  controltext text(&page, nullptr);
  EXPECT_EQ(text.GetRect().w, 0u);
  text.SetRect({10, 10, 300, 0});
  text.SetText(L"one two three");
  text.FitToText();
  const rect rOne = text.GetRect();
  EXPECT_EQ(rOne.x, 10);
  EXPECT_LT(rOne.w, 300u);
  EXPECT_GT(rOne.h, 0u);
  text.SetWrap(true);
  text.SetRect({10, 10, rOne.w / 2, 0});
  text.FitToText();
  EXPECT_EQ(text.GetRect().w, rOne.w / 2);  // wrapped: the width stays, the height grows
  EXPECT_GT(text.GetRect().h, rOne.h);
  text.SetText(nullptr);
  text.FitToText();
  EXPECT_EQ(text.GetRect().h, 0u);
  EXPECT_EQ(text.GetRect().w, rOne.w / 2);
}

TEST(SimpleControls, AJustificationBeyondRightIsFatal) {
  openlog("simplecontrols_test", LOG_PERROR, LOG_USER);  // assertion lines on stderr
  controltext text(nullptr, L"x");
  text.SetJustification(BMPFONT_DRAW_R);
  EXPECT_DEATH(text.SetJustification(3),
               "Assertion failure \\(iJust==BMPFONT_DRAW_L\\)\\|\\|\\(iJust==BMPFONT_DRAW_C\\)\\|\\|\\(iJust==BMPFONT_DRAW_R\\)");
}

}  // namespace
