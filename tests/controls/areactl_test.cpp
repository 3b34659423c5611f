// The image-area selector: hits on the nearly opaque pixels of each area's
// hit image, selection by dragging, and the report on release.
#include "controls/areactl.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <vector>

#include "images.h"
#include "support/golden.h"
#include "support/uidriver.h"
#include "support/uiimages.h"
#include "winman/notifycode.h"

namespace {

class notepage : public controlstack {
 public:
  notepage() : controlstack(nullptr, false, rect{0, 0, 400, 300}) {}
  int OnNotify(control*, int iCode, int, int iArg2) override {
    if (iCode == notifycode::CLICK) vArgs.push_back(iArg2);
    return 1;
  }
  std::vector<int> vArgs;
};

// Two areas over a 40 x 40 control: the left half and the right half, the
// right one with an edge of alpha 200 that does not count.
struct fixture {
  fixture() : sel(&page, 2, 4) {
    lib.AddCustom(1, uiimages::Solid(40, 40, 0xFF808080));
    lib.AddCustom(2, uiimages::Make(40, 40, [](int x, int) { return x < 20 ? 0xFF000000u : 0u; }));
    lib.AddCustom(3, uiimages::Make(40, 40, [](int x, int) { return x >= 24 ? 0xFF000000u : x >= 20 ? 0xC8000000u : 0u; }));
    lib.Start();
    sel.SetArea(0, IMGCAT_CUSTOM, 1, IMGCAT_CUSTOM, 2);
    sel.SetArea(1, IMGCAT_CUSTOM, 1, IMGCAT_CUSTOM, 3);
    sel.SetScale(2.0f);  // 80 x 80
    sel.SetPos(100, 100);
    ui.SetRoot(&page);
  }
  uiimages lib;
  uidriver ui;
  notepage page;
  areactl sel;
};

TEST(AreaCtl, HitsTapsAndDrags) {
  fixture f;
  EXPECT_EQ(f.sel.GetRect().x, 60);
  EXPECT_EQ(f.sel.GetRect().w, 80u);
  EXPECT_EQ(f.sel.AreaAt(70, 100), 0);
  EXPECT_EQ(f.sel.AreaAt(130, 100), 1);
  EXPECT_EQ(f.sel.AreaAt(102, 100), -1);  // alpha 200: not a hit
  f.ui.Tap(130, 100);
  EXPECT_EQ(f.sel.GetSelected(), 1u);
  f.ui.Drag(130, 100, 70, 100);
  EXPECT_EQ(f.sel.GetSelected(), 0u);
  f.ui.Tap(102, 100);  // no area: not taken
  EXPECT_EQ(f.page.vArgs, (std::vector<int>{1 | (0 << 16), 0 | (1 << 16)}));
}

TEST(AreaCtlDeathTest, AreasStopAtTheCount) {
  openlog("areactl_test", LOG_PERROR, LOG_USER);
  areactl a(nullptr, 2, 1);
  EXPECT_DEATH(a.Select(2), "Assertion failure uArea<m_uAreaCnt");
}

}  // namespace
