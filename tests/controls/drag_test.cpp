// The drag-and-drop layer: moved by the finger as a whole, reporting the
// box under its corner, and settling by snap mode.
#include "controls/drag.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>
#include <vector>

#include "support/probectl.h"
#include "support/uidriver.h"
#include "winman/notifycode.h"

namespace {

class notepage : public controlstack {
 public:
  notepage() : controlstack(nullptr, false, rect{0, 0, 1024, 768}) {}
  int OnNotify(control*, int iCode, int iArg1, int iArg2) override {
    const char* psz = iCode == notifycode::DRAG_START ? "START" : iCode == notifycode::DRAG_MOVE ? "MOVE"
                      : iCode == notifycode::DROP ? "DROP" : iCode == notifycode::DROP_SNAP ? "SNAP" : "?";
    vNotes.push_back(std::string(psz) + " " + std::to_string(iArg1) + "," + std::to_string(iArg2));
    return 1;
  }
  std::vector<std::string> vNotes;
};

// A 40 x 40 layer with a badge inside; box 0 the home at (10, 10) with an
// empty rect, box 1 (200, 0, 100, 100) snapping to (210, 20), box 2
// (400, 0, 100, 100) snapping to (410, 20).
struct fixture {
  fixture() : layer(&page, 3), badge(&layer, rect{0, 0, 40, 40}, gestureflag::TAP) {
    layer.SetRect(rect{10, 10, 40, 40});
    layer.SetBox(0, rect{0, 0, 0, 0}, 10, 10);
    layer.SetBox(1, rect{200, 0, 100, 100}, 210, 20);
    layer.SetBox(2, rect{400, 0, 100, 100}, 410, 20);
    ui.SetRoot(&page);
  }
  // Grabbed at its middle and dropped with its corner at (x, y).
  void DropAt(int x, int y) {
    const rect r = layer.GetScreenRect();
    ui.Drag(r.x + 20, r.y + 20, x + 20, y + 20);
  }
  uidriver ui;
  notepage page;
  drag layer;
  gestureprobe badge;
};

TEST(Drag, DropsSettleBySnapMode) {
  struct dropcase {
    int32_t iMode;
    int32_t iBefore;  // box selected before the drag
    int x, y;         // where the corner is let go
    int32_t iSelected;
    int xAfter, yAfter;
  } const CASES[] = {
      {0, -1, 250, 50, 1, 250, 50},  {0, 2, 600, 300, -1, 600, 300},
      {1, -1, 250, 50, 1, 210, 20},  {1, 2, 600, 300, -1, 600, 300},
      {2, -1, 250, 50, 1, 210, 20},  {2, 2, 600, 300, 2, 410, 20},  {2, -1, 600, 300, -1, 600, 300},
      {3, -1, 450, 50, 2, 410, 20},  {3, 1, 600, 300, 0, 10, 10},
  };
  for (const dropcase& c : CASES) {
    fixture f;
    f.layer.SetSnapMode(c.iMode);
    f.layer.Select(c.iBefore, false);
    f.DropAt(c.x, c.y);
    const std::string sWhat = "mode " + std::to_string(c.iMode) + " to " + std::to_string(c.x);
    EXPECT_EQ(f.layer.GetSelected(), c.iSelected) << sWhat;
    EXPECT_EQ(f.layer.GetRect().x, c.xAfter) << sWhat;
    EXPECT_EQ(f.layer.GetRect().y, c.yAfter) << sWhat;
    ASSERT_GE(f.page.vNotes.size(), 3u);
    EXPECT_EQ(f.page.vNotes.back(), "SNAP 3," + std::to_string(c.iSelected)) << sWhat;
  }
}

TEST(Drag, ReportsTheBoxUnderItsCornerWhileDragged) {
  fixture f;
  f.layer.SetSnapMode(drag::SNAP_BOX);
  f.DropAt(250, 50);
  // Four moves from (10, 10) to (250, 50): the first starts the drag, and
  // only the last corner position lies inside box 1.
  EXPECT_EQ(f.page.vNotes, (std::vector<std::string>{"START 3,-1", "MOVE 3,-1", "MOVE 3,-1", "MOVE 3,1",
                                                     "DROP 3,1", "SNAP 3,1"}));
  EXPECT_TRUE(f.badge.vEvents.empty());  // the children never get the press
}

TEST(Drag, OverlappingBoxesAndRemovedBoxes) {
  fixture f;
  f.layer.SetBox(3, rect{250, 0, 100, 100}, 260, 0);  // overlaps box 1
  EXPECT_EQ(f.layer.BoxAt(260, 10), 1);
  EXPECT_EQ(f.layer.BoxAt(320, 10), 3);
  f.layer.RemoveBox(1);
  EXPECT_EQ(f.layer.BoxAt(260, 10), 3);
  f.layer.Select(1, true);
  EXPECT_EQ(f.layer.GetSelected(), -1);
  f.layer.Select(17, true);
  EXPECT_EQ(f.layer.GetSelected(), -1);
  f.layer.Select(2, true);
  EXPECT_EQ(f.layer.GetSelected(), 2);
  EXPECT_EQ(f.layer.GetRect().x, 410);
  f.layer.SetBox(-1, rect{0, 0, 10, 10}, 0, 0);  // ignored
  f.layer.SetBox(25, rect{900, 700, 10, 10}, 0, 0);  // grows the list
  EXPECT_EQ(f.layer.BoxAt(905, 705), 25);
}

TEST(Drag, AHiddenLayerOrAPressOutsideIsNotTaken) {
  fixture f;
  gestureprobe below(&f.page, rect{0, 0, 1024, 768}, gestureflag::TAP);
  below.SetZ(-1);
  f.ui.Tap(100, 100);  // outside the layer
  f.layer.SetVisible(false);
  f.ui.Tap(30, 30);
  EXPECT_TRUE(f.page.vNotes.empty());
  EXPECT_EQ(below.vEvents.size(), 6u);
}

TEST(DragDeathTest, AnUnknownSnapModeIsFatal) {
  openlog("drag_test", LOG_PERROR, LOG_USER);
  fixture f;
  f.layer.SetSnapMode(7);
  EXPECT_DEATH(f.DropAt(250, 50), "Assertion failure");
}

}  // namespace
