// Scaled images and scale buttons: anchor placement, drawing at the image's
// size or stretched, reloads, and presses taken only on nearly opaque
// pixels, reported by mode.
#include "controls/scaleimg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfxdc.h"
#include "images.h"
#include "support/golden.h"
#include "support/probectl.h"
#include "support/uidriver.h"
#include "support/uiimages.h"
#include "winman/notifycode.h"

namespace {

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// A canvas over test memory of w x h, every pixel the colour.
struct memimage {
  memimage(uint32_t w, uint32_t h, uint32_t uArgb = 0xFF808080)
      : v(static_cast<size_t>(w) * h, uArgb), dc(v.data(), w, h, static_cast<int32_t>(w)) {}
  std::vector<uint32_t> v;
  gfxdc dc;
};

// A page that records the notifications reaching it.
class notepage : public controlstack {
 public:
  notepage() : controlstack(nullptr, false, rect{0, 0, 1024, 768}) {}
  int OnNotify(control*, int iCode, int iArg1, int iArg2) override {
    vNotes.push_back(Name(iCode) + " " + std::to_string(iArg1) + "," + std::to_string(iArg2));
    return 1;
  }
  static std::string Name(int iCode) {
    switch (iCode) {
      case notifycode::CLICK: return "CLICK";
      case notifycode::HOLD: return "HOLD";
      case notifycode::RELEASE: return "RELEASE";
      default: return std::to_string(iCode);
    }
  }
  std::vector<std::string> vNotes;
};

TEST(ScaleImg, AnchorPlacementByTable) {
  memimage img(40, 30);
  struct placecase {
    int iAnchor;
    float fScale;
    const char* pszRect;
  } const CASES[] = {
      {0, 1.0f, "100,100 40x30"}, {1, 1.0f, "80,100 40x30"},  {2, 1.0f, "60,100 40x30"},
      {3, 1.0f, "100,85 40x30"},  {4, 1.0f, "80,85 40x30"},   {5, 1.0f, "60,85 40x30"},
      {6, 1.0f, "100,70 40x30"},  {7, 1.0f, "80,70 40x30"},   {8, 1.0f, "60,70 40x30"},
      {8, 0.5f, "80,85 20x15"},   {4, 0.33f, "94,96 13x9"},   {4, 1.5f, "70,78 60x45"},
      {9, 2.0f, "0,0 80x60"},  // beyond the anchors: the image's own place, only the size
  };
  for (const placecase& c : CASES) {
    scaleimg s(nullptr, true);
    s.SetCanvas(&img.dc);
    s.Place(c.iAnchor, 100, 100, c.fScale);
    EXPECT_EQ(R(s.GetRect()), c.pszRect) << c.iAnchor << " " << c.fScale;
  }
}

// However large the scale, an image is enlarged at most to the screen's
// longer side (1024) in either direction, keeping its proportions; an image
// already larger than that is shown at most at its own size.
TEST(ScaleImg, EnlargingStopsAtTheScreen) {
  struct boundcase {
    uint32_t w, h;
    float fScale;
    const char* pszRect;  // centred on (100, 100)
  } const CASES[] = {
      {40, 30, 25.6f, "-412,-284 1024x768"},  // exactly the limit
      {40, 30, 4096.0f, "-412,-284 1024x768"},
      {30, 40, 4096.0f, "-284,-412 768x1024"},
      {16, 16, 1e30f, "-412,-412 1024x1024"},
      {2000, 10, 2.0f, "-900,95 2000x10"},  // wider than the screen already
      {2000, 10, 0.25f, "-150,99 500x2"},   // made smaller as asked
      {40, 30, 3.0f, "40,55 120x90"},       // within the screen: as asked
  };
  for (const boundcase& c : CASES) {
    memimage img(c.w, c.h);
    scaleimg s(nullptr, true);
    s.SetCanvas(&img.dc);
    s.Place(4, 100, 100, c.fScale);
    EXPECT_EQ(R(s.GetRect()), c.pszRect) << c.w << "x" << c.h << " at " << c.fScale;
  }
}

TEST(ScaleImg, PlacementFollowsTheImageUntilAnExplicitPosition) {
  memimage a(40, 30), b(10, 20);
  scaleimg s(nullptr, true);
  s.Place(4, 50, 50, 1.0f);  // no image yet: no rect
  EXPECT_EQ(R(s.GetRect()), "0,0 0x0");
  s.SetCanvas(&a.dc);
  EXPECT_EQ(R(s.GetRect()), "30,35 40x30");
  s.SetCanvas(&b.dc);
  EXPECT_EQ(R(s.GetRect()), "45,40 10x20");
  s.SetPos(7, 8);
  EXPECT_FALSE(s.IsPlaced());
  s.SetCanvas(&a.dc);
  EXPECT_EQ(R(s.GetRect()), "7,8 10x20");
}

TEST(ScaleImg, DrawsAtItsSizeOrStretchedWithItsAlpha) {
  // A 2 x 1 image, red and blue, opaque.
  std::vector<uint32_t> vPix = {0xFFFF0000, 0xFF0000FF}, vOne = {0xFF00FF00};
  gfxdc img(vPix.data(), 2, 1, 2), one(vOne.data(), 1, 1, 1);
  controlstack root(nullptr, false, rect{0, 0, 8, 4});
  scaleimg exact(&root, true), stretched(&root, true), faint(&root, true);
  exact.SetCanvas(&img);
  exact.Place(0, 0, 0, 1.0f);
  stretched.SetCanvas(&one);
  stretched.SetRect(rect{0, 1, 4, 2});
  faint.SetCanvas(&img);
  faint.Place(0, 6, 3, 1.0f);
  faint.SetAlpha(128);
  const std::vector<uint32_t> v = RenderTree(&root, 8, 4);
  EXPECT_EQ(v[0], 0xFFFF0000u);
  EXPECT_EQ(v[1], 0xFF0000FFu);
  for (int i : {8, 11, 16, 19}) EXPECT_EQ(v[i], 0xFF00FF00u) << i;  // stretched over the control
  EXPECT_EQ(v[12], 0u);
  EXPECT_EQ(v[3 * 8 + 6] >> 24, 0xFFu);  // over opaque: the result stays opaque
  EXPECT_NEAR(static_cast<int>((v[3 * 8 + 6] >> 16) & 0xFF), 128, 1);
}

TEST(ScaleImg, ReloadFetchesLibraryImagesButKeepsHandedCanvases) {
  uiimages lib;
  lib.AddCustom(3, uiimages::Solid(40, 30, 0xFF00FF00));
  lib.Start();
  memimage own(5, 5);
  scaleimg fromLib(nullptr, true), fromCaller(nullptr, true);
  fromLib.SetImage(IMGCAT_CUSTOM, 3);
  fromLib.Place(4, 0, 0, 1.0f);
  fromCaller.SetCanvas(&own.dc);
  fromCaller.Place(0, 0, 0, 1.0f);
  EXPECT_EQ(R(fromLib.GetRect()), "-20,-15 40x30");
  lib.ReplaceCustom(3, uiimages::Solid(20, 10, 0xFF00FF00));
  EXPECT_EQ(fromLib.OnNotify(nullptr, notifycode::IMAGES, IMGCAT_BRAND_GFX, 0), 1);  // other category
  EXPECT_EQ(R(fromLib.GetRect()), "-20,-15 40x30");
  fromLib.OnNotify(nullptr, notifycode::IMAGES, IMGCAT_ALL, 0);
  fromCaller.OnNotify(nullptr, notifycode::IMAGES, IMGCAT_ALL, 0);
  EXPECT_EQ(R(fromLib.GetRect()), "-10,-5 20x10");
  EXPECT_EQ(fromCaller.GetImage(), &own.dc);
  EXPECT_EQ(fromLib.OnNotify(nullptr, notifycode::CLICK, 0, 0), 0);
}

// A 20 x 20 button whose left half has the given alpha and whose right half
// is transparent, over a probe that takes whatever it is offered.
struct pressfixture {
  explicit pressfixture(uint32_t uAlpha, int iMode = 0)
      : img(20, 20, 0), below(&page, rect{0, 0, 200, 200}, gestureflag::TAP), btn(&page, iMode, 7, true) {
    for (uint32_t y = 0; y < 20; ++y)
      for (uint32_t x = 0; x < 10; ++x) img.v[y * 20 + x] = (uAlpha << 24) | (uAlpha << 16);
    btn.SetCanvas(&img.dc);
    btn.Place(0, 50, 50, 1.0f);
    btn.SetZ(1);
  }
  uidriver ui;
  notepage page;
  memimage img;
  gestureprobe below;
  scalebtn btn;
};

TEST(ScaleBtn, PressesCountOnlyWhereTheImageIsNearlyOpaque) {
  struct presscase {
    uint32_t uAlpha;
    int x, y;
    bool bButton;
  } const CASES[] = {
      {255, 52, 55, true}, {224, 52, 55, true}, {223, 52, 55, false},
      {255, 65, 55, false},  // transparent half
      {255, 40, 55, false},  // outside the button
  };
  for (const presscase& c : CASES) {
    pressfixture f(c.uAlpha);
    f.ui.SetRoot(&f.page);
    f.ui.Tap(c.x, c.y);
    EXPECT_EQ(f.page.vNotes.size(), c.bButton ? 1u : 0u) << c.uAlpha << " at " << c.x;
    EXPECT_EQ(f.below.vEvents.empty(), c.bButton) << c.uAlpha << " at " << c.x;
  }
}

TEST(ScaleBtn, AStretchedButtonTestsTheImagePixelUnderTheFinger) {
  pressfixture f(255);
  f.btn.SetRect(rect{50, 50, 40, 40});  // the image twice as large
  f.ui.SetRoot(&f.page);
  f.ui.Tap(85, 60);  // image pixel 18: transparent
  EXPECT_TRUE(f.page.vNotes.empty());
  f.ui.Tap(67, 60);  // image pixel 9 (rounded to the nearest): opaque
  EXPECT_EQ(f.page.vNotes, std::vector<std::string>{"CLICK 7,0"});
}

TEST(ScaleBtn, ModesReportTapsAndHolds) {
  struct modecase {
    int iMode;
    bool bHold;
    std::vector<std::string> vNotes;
  } const CASES[] = {
      {0, false, {"CLICK 7,0"}},
      {0, true, {"CLICK 7,1"}},
      {1, false, {}},
      {1, true, {"HOLD 7,0", "CLICK 7,1", "RELEASE 7,0"}},
      {2, false, {"CLICK 7,0"}},
      {2, true, {"HOLD 7,0", "CLICK 7,1", "RELEASE 7,0"}},
      {5, false, {}},
      {5, true, {}},
  };
  for (const modecase& c : CASES) {
    pressfixture f(255, c.iMode);
    f.ui.SetRoot(&f.page);
    if (c.bHold)
      f.ui.Hold(55, 55, 600);
    else
      f.ui.Tap(55, 55);
    EXPECT_EQ(f.page.vNotes, c.vNotes) << "mode " << c.iMode << (c.bHold ? " hold" : " tap");
    EXPECT_TRUE(f.below.vEvents.empty());
  }
}

TEST(ScaleBtn, AHiddenButtonOrOneWithoutImageTakesNothing) {
  pressfixture f(255);
  f.ui.SetRoot(&f.page);
  f.btn.SetVisible(false);
  f.ui.Tap(55, 55);
  f.btn.SetVisible(true);
  f.btn.SetCanvas(nullptr);
  f.ui.Tap(55, 55);
  EXPECT_TRUE(f.page.vNotes.empty());
  EXPECT_EQ(f.below.Types(), (std::vector<int32_t>{gesturetype::PRESS, gesturetype::TAP, gesturetype::RELEASE,
                                                    gesturetype::PRESS, gesturetype::TAP, gesturetype::RELEASE}));
}

}  // namespace
