// The drink options page as a technician uses it: which cell a tap hits,
// what a tap and "Use Defaults" write to the valves.
#include "pages/matrixpg.h"

#include <gtest/gtest.h>

#include "cfgsetting.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"

namespace {

matrixpg& Page() { return *static_cast<matrixpg*>(pages::GetPage(pageid::MATRIX)); }

void Open(pageharness& m) {
  m.LogIn(pageuser::TECHNICIAN);
  navtrail::GoTo(pageid::MATRIX);
  m.Frame();
}

// Cells are 72 x 72 on a 73-pixel pitch, columns from the right; the last
// row and column shown end the grid.
TEST(DrinkOptionsPage, ATapHitsTheCellUnderIt) {
  struct hitcase {
    int32_t x, y;
    int32_t iCell;  // row + (column << 16), -1 none
  } const CASES[] = {
      {728, 0, 0},          {657, 72, 0},          {656, 73, 1 + (1 << 16)},
      {0, 0, 9 << 16},      {729 - 73 * 8, 0, -1}, {728, 73 * 4, -1},
      {728, -1, -1},        {730, 0, -1},
  };
  matrix grid(nullptr, 3);
  for (const hitcase& c : CASES) {
    grid.SetSize(c.x == 729 - 73 * 8 ? 8 : 10, 4);
    EXPECT_EQ(grid.HitCell(c.x, c.y), c.iCell) << c.x << "," << c.y;
  }
}

// The sample machine: six brand buttons, two water buttons, two flavours;
// no scroll bar. A tap on a cell switches the shot for that drink's valve,
// "Use Defaults" gives the syrups' own combinations back.
TEST(DrinkOptionsPage, TapsSwitchShots) {
  pageharness m;
  Open(m);
  matrix& grid = Page().GetGrid();
  EXPECT_EQ(grid.GetCols(), 8u);
  EXPECT_EQ(grid.GetRows(), 2u);
  EXPECT_FALSE(Page().GetDrinkScroll().IsVisible());
  EXPECT_FALSE(Page().GetFlavorScroll().IsVisible());
  const bool bBefore = vCfgSetting.BrandHasFlavor(1, 0);
  EXPECT_EQ(grid.GetCell(1, 0), bBefore);
  EXPECT_TRUE(m.Shows("pages/drink-options"));
  // Column 1 (brand button 1), row 0 (flavour 0), at its centre on the screen.
  m.TapAt(124 + 657 - 73 + 36, 208 + 36);
  EXPECT_EQ(vCfgSetting.BrandHasFlavor(1, 0), !bBefore);
  EXPECT_EQ(grid.GetCell(1, 0), !bBefore);
  // Column 7 (water button 1), row 1 (flavour 1): the water's valve takes
  // the shot or gives it up.
  const bool bWater = vCfgSetting.WaterHasFlavor(1, 1);
  const bool bOtherWater = vCfgSetting.WaterHasFlavor(0, 1);
  ASSERT_NE(vCfgSetting.GetWaterValve(0), vCfgSetting.GetWaterValve(1));
  EXPECT_EQ(grid.GetCell(7, 1), bWater);
  m.TapAt(124 + 657 - 73 * 7 + 36, 208 + 73 + 36);
  EXPECT_EQ(vCfgSetting.WaterHasFlavor(1, 1), !bWater);
  EXPECT_EQ(grid.GetCell(7, 1), !bWater);
  EXPECT_EQ(vCfgSetting.WaterHasFlavor(0, 1), bOtherWater);  // water button 0 is another valve
  m.Tap(MATRIX_DEFAULTS_ID);
  const bool bDefault = vCfgSetting.BrandHasFlavor(1, 0);
  EXPECT_EQ(grid.GetCell(1, 0), bDefault);
  m.TapAt(124 + 657 - 73 + 36, 208 + 36);
  EXPECT_EQ(grid.GetCell(1, 0), !bDefault);
  m.Tap(MATRIX_DEFAULTS_ID);  // the manual change is replaced
  EXPECT_EQ(vCfgSetting.BrandHasFlavor(1, 0), bDefault);
  EXPECT_EQ(grid.GetCell(1, 0), bDefault);
}

// "Use Defaults" allows the syrups' own shots: each allowed cell shows the
// flavour's picture inside its own square.
TEST(DrinkOptionsPage, AllowedShotsShowTheFlavourInTheirCells) {
  pageharness m;
  Open(m);
  m.Tap(MATRIX_DEFAULTS_ID);
  const matrix& grid = Page().GetGrid();
  uint32_t uAllowed = 0;
  for (uint32_t c = 0; c < grid.GetCols(); ++c)
    for (uint32_t r = 0; r < grid.GetRows(); ++r) uAllowed += grid.GetCell(c, r) ? 1 : 0;
  EXPECT_GT(uAllowed, 0u);
  EXPECT_TRUE(m.Shows("pages/drink-options-defaults"));
}

}  // namespace
