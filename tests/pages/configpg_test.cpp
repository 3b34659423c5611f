// The valve matrix as a technician uses it on a machine of thirteen valves:
// the ways into the valve configuration and valve type pages, the soda and
// water badges dragged onto water valves (and what reaches the settings),
// and the switch between the ice and no-ice ratios.
#include "pages/configpg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cfgvalve.h"
#include "controls/drag.h"
#include "controls/token.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"
#include "winman/notifycode.h"

namespace {

// Valves of tests/fixtures/pages/machine-mixed.
enum { W1, W2, W3, B1, B2, B3, F1, B4, X1, B5, F2, W4, B6 };

constexpr uint32_t N = BTN_NORMAL, D = BTN_DISABLED, H = BTN_HIDDEN;

configpg& Matrix() {
  return *static_cast<configpg*>(static_cast<pagedefault*>(pages::GetPage(pageid::CONFIG))->GetScreen());
}

std::string Text(const cmnctl::txtlabel& l) { return l.GetText().ToUtf8().c_str(); }

struct valvematrix {
  pageharness m;
  explicit valvematrix(const char* pszMachine = "pages/machine-mixed") : m({nullptr, pszMachine, true}) {
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::CONFIG);
    m.Frame();
  }
  void Task(uint32_t uTask) { m.Tap(Matrix().GetTask().GetOption(uTask)); }
  void TapTile(uint32_t t) { m.Tap(&Matrix().GetTile(t).GetButton()); }
  void Scroll(uint32_t uRow) {
    Matrix().GetScroll().SetPos(uRow);
    m.Frame();
  }
  // Badge k picked up near its corner and let go with its corner at (x, y).
  void DragBadge(uint32_t k, int32_t x, int32_t y) {
    const rect r = Matrix().GetDrag(k).GetScreenRect();
    m.Ui().Drag(r.x + 10, r.y + 10, x + 10, y + 10);
  }
  // A point of tile t in the water-button layout (rows 215 apart).
  static int32_t TileX(uint32_t t) { return 716 - 215 * static_cast<int32_t>(t / 4) + 60; }
  static int32_t TileY(uint32_t t) { return 37 + 160 * static_cast<int32_t>(t % 4) + 40; }
  std::vector<uint32_t> Buttons() {
    std::vector<uint32_t> v;
    for (uint32_t t = 0; t < CONFIG_TILE_COUNT; ++t) v.push_back(Matrix().GetTile(t).GetButton().GetState());
    return v;
  }
  bool AtHome(uint32_t k) {
    const rect r = Matrix().GetDrag(k).GetRect();
    return r.x == 182 && r.y == 330 + 160 * static_cast<int32_t>(k) && Matrix().GetDrag(k).GetSelected() == 0;
  }
};

TEST(ValveMatrixPage, ConfigureOpensBrandAndFlavourValvesAndValveTypeOpensAny) {
  valvematrix t;
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"Valve Configuration");
  EXPECT_TRUE(Matrix().GetScroll().IsVisible());
  EXPECT_EQ(Matrix().GetTile(B1).GetButton().GetText(), L"Configure");
  EXPECT_EQ(Text(Matrix().GetTile(B1).GetValveLabel()), "B1");
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{D, D, D, N, N, N, N, N, D, N, N, D}));
  EXPECT_TRUE(t.m.Shows("pages/valve-matrix-configure"));  // the badges on their valves' tiles
  t.TapTile(W1);
  EXPECT_EQ(t.m.Current(), pages::GetPage(pageid::CONFIG));
  t.TapTile(F1);
  EXPECT_EQ(t.m.Current(), pages::GetPage(pageid::VCONF));
  EXPECT_EQ(pages::GetCurrentValve(), F1);
  navtrail::BackTo(1);
  t.m.Frame();
  // At row 1 tile 0 is valve 4 (a QZK brand with QZK water): configurable.
  t.Scroll(1);
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{N, N, N, N, D, N, N, D, N, H, H, H}));
  t.TapTile(0);
  EXPECT_EQ(t.m.Current(), pages::GetPage(pageid::VCONF));
  EXPECT_EQ(pages::GetCurrentValve(), B2);
  navtrail::BackTo(1);
  t.m.Frame();
  t.Task(CONFIG_VALVE_TYPE);
  EXPECT_EQ(Matrix().GetTile(4).GetButton().GetText(), L"Valve Type");
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{N, N, N, N, N, N, N, N, N, H, H, H}));
  t.TapTile(4);  // X1, unused: its type can still be set
  EXPECT_EQ(t.m.Current(), pages::GetPage(pageid::VTYPE));
  EXPECT_EQ(pages::GetCurrentValve(), X1);
}

// The badges sit on their valves' tiles; a drop on another water valve
// reaches the settings on the second tick after it.
TEST(ValveMatrixPage, ABadgeDroppedOnAWaterValveAssignsItTwoTicksLater) {
  valvematrix t;
  EXPECT_EQ(Matrix().GetPageBadge(CONFIG_SODA).GetRect().x, 774);
  EXPECT_EQ(Matrix().GetPageBadge(CONFIG_WATER).GetRect().y, 64 + 160);
  t.Task(CONFIG_WATER_BTNS);
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{D, D, D, D, D, D, D, D, D, D, D, D}));
  EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetSelected(), W1 + 1);
  EXPECT_EQ(Matrix().GetDrag(CONFIG_WATER).GetSelected(), W2 + 1);
  EXPECT_EQ(Text(Matrix().GetWaterName(CONFIG_WATER)), "W2");
  EXPECT_TRUE(t.m.Shows("pages/valve-matrix-badges"));
  t.DragBadge(CONFIG_WATER, t.TileX(W3), t.TileY(W3));
  EXPECT_EQ(Matrix().GetDrag(CONFIG_WATER).GetRect().x, 774);
  EXPECT_EQ(Matrix().GetDrag(CONFIG_WATER).GetRect().y, 64 + 320);
  EXPECT_EQ(Text(Matrix().GetWaterName(CONFIG_WATER)), "W3");
  EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_WATER), W2);  // one tick after the drop
  t.m.Frame();
  EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_WATER), W3);
  EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_SODA), W1);
}

// Every drop that cannot assign sends the badge home and clears its button.
TEST(ValveMatrixPage, ABadgeDroppedWhereNoFreeWaterValveIsGoesHomeAndClearsItsButton) {
  struct dropcase {
    const char* pszWhere;
    int32_t x, y;
  } const CASES[] = {
      {"the soda badge's tile", valvematrix::TileX(W1), valvematrix::TileY(W1)},
      {"a brand valve's tile", valvematrix::TileX(B1), valvematrix::TileY(B1)},
      {"off the tiles", 60, 600},
  };
  for (const dropcase& c : CASES) {
    valvematrix t;
    t.Task(CONFIG_WATER_BTNS);
    t.DragBadge(CONFIG_WATER, c.x, c.y);
    t.m.Frame();
    EXPECT_TRUE(t.AtHome(CONFIG_WATER)) << c.pszWhere;
    EXPECT_EQ(Text(Matrix().GetWaterName(CONFIG_WATER)), "") << c.pszWhere;
    EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_WATER), -1) << c.pszWhere;
    EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_SODA), W1) << c.pszWhere;
    EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetSelected(), W1 + 1) << c.pszWhere;
  }
}

// Scrolled one row down, tiles 9 to 11 are hidden; the drop box tile 11
// had for W4 at row 0 must go with it, or a drop there would name valve 15
// of a machine of 13.
TEST(ValveMatrixPage, ADropWhereATileWasHiddenByScrollingGoesHome) {
  valvematrix t;
  t.Task(CONFIG_WATER_BTNS);
  t.DragBadge(CONFIG_WATER, t.TileX(W4), t.TileY(W4));
  t.m.Frame();
  EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_WATER), W4);
  t.Scroll(1);
  EXPECT_FALSE(Matrix().GetTile(11).IsShown());
  EXPECT_EQ(Matrix().GetDrag(CONFIG_WATER).GetSelected(), W4 - 4 + 1);
  EXPECT_EQ(Matrix().GetDrag(CONFIG_WATER).BoxAt(t.TileX(11), t.TileY(11)), -1);
  t.DragBadge(CONFIG_WATER, t.TileX(11), t.TileY(11));
  t.m.Frame();
  EXPECT_TRUE(t.AtHome(CONFIG_WATER));
  EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_WATER), -1);
  // The soda valve W1 lies above the rows shown: its badge is off the page.
  EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetSelected(), -1);
  EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_SODA), W1);
}

// Valve 3 holds the soda button; at row 1 it is the row just above the
// view. Its badge is neither at home nor cleared, and comes back with it.
TEST(ValveMatrixPage, AWaterValveScrolledAboveTheViewKeepsItsBadge) {
  valvematrix t("pages/machine-water-above");
  t.Task(CONFIG_WATER_BTNS);
  EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetSelected(), 4);
  t.Scroll(1);
  EXPECT_FALSE(t.AtHome(CONFIG_SODA));
  EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetSelected(), -1);
  EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetRect().x, -100);
  EXPECT_EQ(Text(Matrix().GetWaterName(CONFIG_SODA)), "W5");
  t.Task(CONFIG_CONFIGURE);
  EXPECT_EQ(Matrix().GetPageBadge(CONFIG_SODA).GetRect().x, -100);
  t.Task(CONFIG_WATER_BTNS);
  t.m.Wait(100);
  EXPECT_EQ(vCfgSetting.GetWaterBtnValve(CONFIG_SODA), 3);
  t.Scroll(0);
  EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetSelected(), 4);
  EXPECT_EQ(Matrix().GetDrag(CONFIG_SODA).GetRect().x, 774);
}

// The sample machine's ten valves fit the three rows shown.
TEST(ValveMatrixPage, AMachineOfThreeRowsHasNoScrollBar) {
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  navtrail::GoTo(pageid::CONFIG);
  m.Frame();
  EXPECT_FALSE(Matrix().GetScroll().IsVisible());
  for (uint32_t t = 0; t < CONFIG_TILE_COUNT; ++t) EXPECT_EQ(Matrix().GetTile(t).IsShown(), t < 10) << t;
  EXPECT_EQ(Matrix().GetTile(11).GetButton().GetState(), H);
}

TEST(ValveMatrixPage, TheIceRatioSetResetsEveryValvesRatio) {
  valvematrix t;
  EXPECT_EQ(vCfgSetting.GetRatioMode(), 0);
  EXPECT_EQ(Text(Matrix().GetTile(B1).GetRatio()), "5.00:1");
  // The current option changes nothing: B1 keeps its own 5:1.
  t.m.Tap(CONFIG_RATIO_ID);
  t.m.Tap(Matrix().GetRatioMode().GetRadio().GetOption(0));
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(B1).GetRatio(), 5.0f);
  t.m.Tap(CONFIG_RATIO_ID);
  t.m.Tap(Matrix().GetRatioMode().GetRadio().GetOption(1));
  EXPECT_EQ(vCfgSetting.GetRatioMode(), 1);
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(B1).GetRatio(), 4.6f);  // cola's ice ratio
  EXPECT_EQ(Text(Matrix().GetTile(B1).GetRatio()), "4.60:1");
}

}  // namespace
