// Tokens: layers composed once into a canvas, tinted masks, a frame with a
// stretched picture, rebuilt only on a change.
#include "controls/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images.h"
#include "support/golden.h"
#include "support/uiimages.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

enum : uint32_t { SHAPE = 1, RING, PICTURE, FRAME, BIG };

struct fixture {
  fixture() {
    lib.AddCustom(SHAPE, uiimages::Solid(20, 10, 0xFF102030));  // any colour: only its alpha counts
    lib.AddCustom(RING, uiimages::Make(20, 10, [](int x, int) { return x < 2 ? 0xFFFFFFFFu : 0u; }));
    lib.AddCustom(PICTURE, uiimages::Solid(2, 2, 0xFF00FF00));
    lib.AddCustom(FRAME, uiimages::Solid(8, 8, 0xFFFFFFFF));
    lib.AddCustom(BIG, uiimages::Solid(30, 30, 0xFFFFFFFF));
    lib.Start();
  }
  uiphrases text;
  uiimages lib;
};

TEST(Token, LayersComposeIntoTheShapeOfLayerZero) {
  fixture f;
  token t(nullptr);
  t.SetPos(5, 6);
  t.SetLayer0(IMGCAT_CUSTOM, SHAPE);
  t.SetLayer1(IMGCAT_CUSTOM, RING);
  t.SetLayer2(IMGCAT_CUSTOM, PICTURE);
  t.SetLayer3(IMGCAT_CUSTOM, FRAME, 16, 4);  // reaches beyond layer 0: cut at its edge
  t.SetTint0(0xFFFF0000);
  EXPECT_EQ(t.GetRect().x, 5);
  EXPECT_EQ(t.GetRect().w, 20u);
  EXPECT_EQ(t.GetRect().h, 10u);
  const gfxdc& c = t.GetComposite();
  EXPECT_EQ(c.GetPixel(10, 2), 0xFFFF0000u);  // layer 0 in tint 0
  EXPECT_EQ(c.GetPixel(0, 2), 0xFF808080u);   // layer 1 in tint 1
  EXPECT_EQ(c.GetPixel(17, 6), 0xFF00FF00u);  // the picture in the frame
  EXPECT_EQ(c.GetPixel(15, 6), 0xFFFF0000u);
  EXPECT_EQ(c.GetWidth(), 20u);
}

TEST(Token, TintsRecolourWithoutReloadingAndForeignReloadsChangeNothing) {
  fixture f;
  token t(nullptr);
  t.SetLayer0(IMGCAT_CUSTOM, SHAPE);
  f.lib.ReplaceCustom(SHAPE, uiimages::Solid(40, 40, 0xFFFFFFFF));  // the library changes behind it
  t.SetTint0(0xFF0000FF);
  EXPECT_EQ(t.GetRect().w, 20u);  // still the copy it made
  EXPECT_EQ(t.GetComposite().GetPixel(3, 3), 0xFF0000FFu);
  t.OnNotify(nullptr, notifycode::IMAGES, IMGCAT_BRAND_GFX, 0);
  EXPECT_EQ(t.GetRect().w, 20u);
  t.OnNotify(nullptr, notifycode::IMAGES, IMGCAT_CUSTOM, 0);
  EXPECT_EQ(t.GetRect().w, 40u);
  EXPECT_EQ(t.GetComposite().GetPixel(39, 39), 0xFF0000FFu);
}

TEST(Token, WithoutLayerZeroItIsEmptyAndDrawsOnlyItsText) {
  fixture f;
  controlstack root(nullptr, false, rect{0, 0, 60, 30});
  token t(&root);
  t.SetLayer2(IMGCAT_CUSTOM, PICTURE);
  EXPECT_EQ(t.GetRect().w, 0u);
  t.SetRect(rect{0, 0, 60, 30});
  t.SetText(L"7");
  t.SetTextColour(0xFFFFFFFF);
  const std::vector<uint32_t> v = RenderTree(&root, 60, 30);
  uint32_t uWhite = 0, uGreen = 0;
  for (uint32_t u : v) {
    uWhite += u == 0xFFFFFFFF;
    uGreen += u == 0xFF00FF00;
  }
  EXPECT_GT(uWhite, 10u);
  EXPECT_EQ(uGreen, 0u);
}

}  // namespace
