// The small controls: bordered rectangles, touch areas by mode, the touch
// cursor and the stuck-touch marker on the real touch layer, region fills,
// picture toggles and the rounded screen frame.
#include "controls/smallcontrols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images.h"
#include "linux/linuxtouch.h"
#include "support/golden.h"
#include "support/probectl.h"
#include "support/touchdev.h"
#include "support/uidriver.h"
#include "support/uiimages.h"
#include "winman/notifycode.h"
#include "winman/simplecontrols.h"

namespace {

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

class notepage : public controlstack {
 public:
  notepage() : controlstack(nullptr, false, rect{0, 0, 400, 300}) {}
  int OnNotify(control*, int iCode, int iArg1, int) override {
    const char* psz = iCode == notifycode::CLICK ? "CLICK" : iCode == notifycode::HOLD ? "HOLD"
                      : iCode == notifycode::RELEASE ? "RELEASE" : "?";
    vNotes.push_back(std::string(psz) + " " + std::to_string(iArg1));
    return 1;
  }
  std::vector<std::string> vNotes;
};

TEST(BorderRect, OutlineAndFillReplaceThePixels) {
  struct bordercase {
    uint32_t w, h;
    std::vector<std::string> vRows;  // B border, F fill, . background
  } const CASES[] = {
      {0, 3, {"....", "....", "....", "...."}},
      {1, 1, {"B...", "....", "....", "...."}},
      {2, 2, {"BB..", "BB..", "....", "...."}},
      {4, 3, {"BBBB", "BFFB", "BBBB", "...."}},
  };
  for (const bordercase& c : CASES) {
    controlstack root(nullptr, false, rect{0, 0, 4, 4});
    controlfill back(&root, 0xFFFFFFFF);
    borderrect b(&root);
    b.SetRect(rect{0, 0, c.w, c.h});
    b.SetBorderColour(0x80FF0000);  // half transparent: copied, not blended
    b.SetFillColour(0x4000FF00);
    const std::vector<uint32_t> v = RenderTree(&root, 4, 4);
    for (uint32_t y = 0; y < 4; ++y) {
      std::string s;
      for (uint32_t x = 0; x < 4; ++x) {
        const uint32_t u = v[y * 4 + x];
        s += u == 0x80FF0000 ? 'B' : u == 0x4000FF00 ? 'F' : u == 0xFFFFFFFF ? '.' : '?';
      }
      EXPECT_EQ(s, c.vRows[y]) << c.w << "x" << c.h << " row " << y;
    }
  }
}

TEST(ClickNet, ModesTable) {
  struct netcase {
    int32_t iMode;
    bool bDrag;
    uint32_t uClicks;
    bool bBelowGetsPress;
  } const CASES[] = {
      {1, false, 1, true}, {1, true, 1, true},    // every press clicks; the press goes on below
      {2, false, 1, false}, {2, true, 0, false},  // a tap clicks
      {3, false, 1, false}, {3, true, 1, false},  // a drag start clicks too
      {0, false, 0, true}, {4, false, 0, true},   // takes nothing
  };
  for (const netcase& c : CASES) {
    uidriver ui;
    notepage page;
    gestureprobe below(&page, rect{0, 0, 400, 300}, gestureflag::TAP | gestureflag::DRAG);
    clicknet net(&page, 9);
    net.SetRect(rect{50, 50, 100, 100});
    net.SetZ(1);
    net.SetMode(c.iMode);
    ui.SetRoot(&page);
    if (c.bDrag)
      ui.Drag(60, 60, 130, 130);
    else
      ui.Tap(60, 60);
    EXPECT_EQ(page.vNotes.size(), c.uClicks) << c.iMode << (c.bDrag ? " drag" : " tap");
    for (const std::string& s : page.vNotes) EXPECT_EQ(s, "CLICK 9");
    EXPECT_EQ(!below.vEvents.empty(), c.bBelowGetsPress) << c.iMode << (c.bDrag ? " drag" : " tap");
  }
}

TEST(Cursor, FollowsTheFingerOnTheTouchScreen) {
  tmproot root;
  touchdev dev(root);
  cursor c(nullptr);
  EXPECT_EQ(c.GetZ(), 0x7fffffff);
  dev.Press(300, 200);
  c.Tick();
  EXPECT_TRUE(c.IsPressed());
  EXPECT_TRUE(c.IsDirty());
  EXPECT_EQ(R(c.GetRect()), "280,180 41x41");
  dev.Release();
  c.Tick();
  EXPECT_FALSE(c.IsPressed());
}

TEST(ErrCursor, ShowsOnlyAfterALongContinuousTouchAndGoesWhenItStops) {
  tmproot root;
  touchdev dev(root);
  controlstack page(nullptr, false, rect{0, 0, 1024, 768});
  errcursor marker(&page);
  dev.Press(500, 400);
  // The average climbs by 1/4096 of the way to 0x80000000 a frame: it
  // passes 0x50000000 after ln(3/8) / ln(4095/4096), about 4,017 frames.
  uint32_t n = 0;
  while (!marker.IsShown() && n < 10000) {
    marker.Tick();
    ++n;
  }
  EXPECT_GT(n, 3990u);
  EXPECT_LT(n, 4050u);
  EXPECT_EQ(R(marker.GetRect()), "480,380 41x41");
  {
    const std::vector<uint32_t> v = RenderTree(&page, 1024, 768);
    EXPECT_EQ(v[400 * 1024 + 500], 0xFFFF0000u);  // red while pressed
  }
  // Let go: down to 0x30000000 takes about ln(0.6) / ln(4095/4096), some
  // 2,090 frames; a short touch meanwhile does not keep it up.
  dev.Release();
  n = 0;
  while (marker.IsShown() && n < 10000) {
    marker.Tick();
    ++n;
  }
  EXPECT_GT(n, 2050u);
  EXPECT_LT(n, 2150u);
  const std::vector<uint32_t> v = RenderTree(&page, 1024, 768);
  EXPECT_EQ(v[400 * 1024 + 500], 0u);
}

TEST(ErrCursor, ATouchNowAndThenNeverShowsIt) {
  tmproot root;
  touchdev dev(root);
  errcursor marker(nullptr);
  for (int i = 0; i < 20000; ++i) {
    if (i % 3 == 0)
      dev.Press(10, 10);
    else if (i % 3 == 1)
      dev.Release();
    marker.Tick();
    ASSERT_FALSE(marker.IsShown()) << i;
  }
}

TEST(FillRgn, FillsItsRegionOnly) {
  controlstack root(nullptr, false, rect{0, 0, 6, 4});
  fillrgn f(&root);
  f.SetRect(rect{0, 0, 6, 4});
  rectrgn rgn;
  rgn.AddRect(rect{0, 0, 6, 4});
  rgn.SubtractRect(rect{1, 1, 2, 2});
  f.SetRegion(rgn);
  f.SetColour(0xFF102030, 0);
  const std::vector<uint32_t> v = RenderTree(&root, 6, 4);
  EXPECT_EQ(v[0], 0xFF102030u);
  EXPECT_EQ(v[1 * 6 + 1], 0u);
  EXPECT_EQ(v[2 * 6 + 2], 0u);
  EXPECT_EQ(v[2 * 6 + 3], 0xFF102030u);
}

struct flagfixture {
  explicit flagfixture(int32_t iMode = 0) : btn(&page, iMode, 5) {
    lib.AddCustom(1, uiimages::Disc(20, 0xFFFFFFFF));
    lib.Start();
    btn.SetImage(IMGCAT_CUSTOM, 1);
    btn.SetCentre(100, 100);
    ui.SetRoot(&page);
  }
  uiimages lib;
  uidriver ui;
  notepage page;
  flagbtn btn;
};

TEST(FlagBtn, StatesShowHaloShadowOrNothing) {
  flagfixture f;
  EXPECT_EQ(R(f.btn.GetRect()), "80,80 40x40");
  EXPECT_EQ(R(f.btn.GetSprite(0)->GetRect()), "7,7 26x26");
  EXPECT_EQ(R(f.btn.GetSprite(1)->GetRect()), "8,12 20x20");
  struct flagcase {
    int32_t iState;
    bool bHalo, bShadow;
    uint32_t uCentre;  // the picture's centre pixel over black
  } const CASES[] = {
      {1, true, false, 0xFFFFFFFF}, {0, false, true, 0xFFFFFFFF}, {2, false, false, 0xFF808080}, {3, false, false, 0},
  };
  for (const flagcase& c : CASES) {
    f.btn.SetState(c.iState);
    EXPECT_EQ(f.btn.GetSprite(0)->IsVisible(), c.bHalo) << c.iState;
    EXPECT_EQ(f.btn.GetSprite(1)->IsVisible(), c.bShadow) << c.iState;
    const std::vector<uint32_t> v = RenderTree(&f.page, 400, 300);
    EXPECT_NEAR(static_cast<int>(v[100 * 400 + 100] & 0xFF), static_cast<int>(c.uCentre & 0xFF), 1) << c.iState;
  }
  // The halo is the picture grown by up to 3 pixels, dark green; the
  // shadow its silhouette in black at alpha 62.
  EXPECT_EQ(f.btn.GetHalo().GetPixel(13, 1), 0xFF004000u);
  EXPECT_EQ(f.btn.GetHalo().GetPixel(0, 0), 0u);
  EXPECT_EQ(f.btn.GetShadow().GetPixel(10, 10), 0x3E000000u);
  EXPECT_EQ(f.btn.GetShadow().GetPixel(0, 0), 0u);
}

TEST(FlagBtn, TapsAndHoldsByMode) {
  struct flagmode {
    int32_t iMode;
    bool bHold;
    std::vector<std::string> vNotes;
  } const CASES[] = {
      {0, false, {"CLICK 5"}},
      {0, true, {"CLICK 5"}},
      {1, true, {"HOLD 5", "CLICK 5", "RELEASE 5"}},
      {2, false, {"CLICK 5"}},
      {2, true, {"HOLD 5", "CLICK 5", "RELEASE 5"}},
  };
  for (const flagmode& c : CASES) {
    flagfixture f(c.iMode);
    f.btn.SetState(0);
    if (c.bHold)
      f.ui.Hold(100, 100, 600);
    else
      f.ui.Tap(100, 100);
    EXPECT_EQ(f.page.vNotes, c.vNotes) << c.iMode << (c.bHold ? " hold" : " tap");
  }
}

TEST(FlagBtn, DisablingDuringAHoldReleasesOnceAndHiddenTakesNothing) {
  flagfixture f(1);
  f.btn.SetState(1);
  f.ui.Press(100, 100);
  f.ui.Wait(500);
  f.btn.SetState(2);
  f.ui.Lift();
  EXPECT_EQ(f.page.vNotes, (std::vector<std::string>{"HOLD 5", "CLICK 5", "RELEASE 5"}));
  f.btn.SetState(3);
  f.ui.Tap(100, 100);
  EXPECT_EQ(f.page.vNotes.size(), 3u);
}

TEST(VFrame, RoundsTheFourCornersWithTheTellingBandRows) {
  // Row k of the band is the top edge at column 28 + k: its alpha bytes
  // down from the screen edge.
  const gfxdc& tl = vframe::GetCorner(0);
  auto Band = [&tl](int k, int n) {
    std::vector<int> v;
    for (int j = 0; j < n; ++j) v.push_back(static_cast<int>(tl.GetPixel(28 + k, j) >> 24));
    return v;
  };
  EXPECT_EQ(Band(0, 29), std::vector<int>(29, 255));
  EXPECT_EQ(tl.GetPixel(29, 28) >> 24, 181u);  // its last byte, where the left band (written last) has it
  std::vector<int> v10(20, 255);
  v10.insert(v10.end(), {205, 10, 0});
  EXPECT_EQ(Band(10, 23), v10);
  std::vector<int> v30(8, 255);
  v30.insert(v30.end(), {172, 1, 0});
  EXPECT_EQ(Band(30, 11), v30);
  EXPECT_EQ(Band(60, 2), (std::vector<int>{81, 0}));
  EXPECT_EQ(Band(66, 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(tl.GetPixel(5, 28 + 10), tl.GetPixel(28 + 10, 5));  // the left edge mirrors the top one
  EXPECT_EQ(tl.GetPixel(27, 27), 0xFF000000u);
  EXPECT_EQ(tl.GetPixel(40, 40), 0u);
  // Along the edge the band only narrows.
  for (int k = 1; k < 67; ++k)
    for (int j = 0; j < 30; ++j) ASSERT_LE(tl.GetPixel(28 + k, j) >> 24, tl.GetPixel(28 + k - 1, j) >> 24) << k;
  // On the screen, over white: the four corners black, the middle untouched.
  controlstack root(nullptr, false, rect{0, 0, 1024, 768});
  controlfill back(&root, 0xFFFFFFFF);
  vframe frame(&root);
  const std::vector<uint32_t> v = RenderTree(&root, 1024, 768);
  for (const point& p : {point{0, 0}, point{1023, 0}, point{0, 767}, point{1023, 767}, point{10, 20}})
    EXPECT_EQ(v[p.y * 1024 + p.x], 0xFF000000u) << p.x << "," << p.y;
  EXPECT_EQ(v[384 * 1024 + 512], 0xFFFFFFFFu);
  EXPECT_EQ(v[0 * 1024 + 512], 0xFFFFFFFFu);
  EXPECT_EQ(v[1 * 1024 + 1023 - 28], v[1 * 1024 + 28]);  // mirrored left to right
}

}  // namespace
