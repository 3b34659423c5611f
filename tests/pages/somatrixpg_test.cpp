// The sold-out sensor matrix as a technician uses it: which cell a tap
// hits, what a tap and "Clear All" write, and the way back to the
// override page.
#include "pages/somatrixpg.h"

#include <gtest/gtest.h>

#include "cfgsetting.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "so.h"
#include "support/pageharness.h"

namespace {

somatrixpg& Page() { return *static_cast<somatrixpg*>(pages::GetPage(pageid::SOMATRIX)); }

// The override page's "Sold Out Sensors" leads here; the trail is that of
// the override page.
void Open(pageharness& m) {
  m.LogIn(pageuser::TECHNICIAN);
  navtrail::GoTo(pageid::SOLDOUT);
  pages::ShowPage(pageid::SOMATRIX);
  m.Frame();
}

// Cells are 50 x 50 on a 51-pixel pitch, columns from the right; a gap
// pixel counts to the cell on its left, the last row and column shown end
// the grid.
TEST(SoMatrixPage, ATapHitsTheCellUnderIt) {
  struct hitcase {
    int32_t x, y;
    int32_t iCell;  // row + (column << 16), -1 none
  } const CASES[] = {
      {712, 0, 0},
      {663, 49, 0},
      {662, 50, 1 << 16},
      {612, 51, 1 + (1 << 16)},
      {611, 101, 1 + (2 << 16)},
      {0, 0, 13 << 16},
      {713 - 51 * 11, 0, -1},       // column 11 of 11 shown
      {712, 51 * 10, -1},           // row 10 of 10
      {712, -1, -1},
      {714, 0, -1},
  };
  somatrix grid(nullptr, 3);
  grid.SetSize(14, 10);
  for (const hitcase& c : CASES) {
    if (c.x == 713 - 51 * 11) grid.SetSize(11, 10);
    EXPECT_EQ(grid.HitCell(c.x, c.y), c.iCell) << c.x << "," << c.y;
    grid.SetSize(14, 10);
  }
}

// The sample machine wires sensor 1 to valve B1, 2 to B2 and 10 to CO2:
// eleven columns (ten valves, CO2), no scroll bar; a tap wires and unwires,
// "Clear All" unwires everything.
TEST(SoMatrixPage, TapsWireSensorsToTargets) {
  pageharness m;
  Open(m);
  somatrix& grid = Page().GetGrid();
  EXPECT_EQ(grid.GetCols(), 11u);
  EXPECT_EQ(grid.GetRows(), 10u);
  EXPECT_FALSE(Page().GetTargetScroll().IsVisible());
  EXPECT_TRUE(grid.GetCell(2, 0));
  EXPECT_TRUE(grid.GetCell(3, 1));
  EXPECT_TRUE(grid.GetCell(10, 9));
  EXPECT_TRUE(m.Shows("pages/somatrix"));
  // Column 5 (valve B4), row 3 (sensor 4), at its centre on the screen.
  m.TapAt(140 + 663 - 51 * 5 + 25, 208 + 51 * 3 + 25);
  EXPECT_TRUE(vCfgSetting.IsSOTarget(3, 5));
  EXPECT_TRUE(grid.GetCell(5, 3));
  m.TapAt(140 + 663 - 51 * 5 + 25, 208 + 51 * 3 + 25);
  EXPECT_FALSE(vCfgSetting.IsSOTarget(3, 5));
  m.Tap(SOMATRIX_CLEAR_ID);
  for (uint32_t s = 0; s < 10; ++s) {
    EXPECT_FALSE(vCfgSetting.IsSOTarget(s, -1)) << s;
    for (int32_t v = 0; v < 10; ++v) EXPECT_FALSE(vCfgSetting.IsSOTarget(s, v)) << s << " " << v;
  }
  EXPECT_FALSE(grid.GetCell(2, 0));
  EXPECT_FALSE(grid.GetCell(10, 9));
}

// "Override" switches to the override page; the trail is left as it was.
TEST(SoMatrixPage, OverrideLeadsBack) {
  pageharness m;
  Open(m);
  EXPECT_EQ(Page().GetTabs().GetSelection(), 1u);
  m.Tap(Page().GetTabs().GetOption(0));
  m.Frame();
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::SOLDOUT));
  EXPECT_EQ(vNavTrail.GetDepth(), 1u);
}

}  // namespace
