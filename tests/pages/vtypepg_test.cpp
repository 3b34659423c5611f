// The valve type page as a technician uses it: what the machine model lets
// a valve be, and what reaches the valve record when the page is left.
#include "pages/vtypepg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cfgvalve.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"

namespace {

// Valves of tests/fixtures/pages/machine-mounts.
enum { W1, W2, M1, M2, F1 };

vtypepg& Type() {
  return *static_cast<vtypepg*>(static_cast<pagedefault*>(pages::GetPage(pageid::VTYPE))->GetScreen());
}

std::vector<int32_t> Functions() {
  std::vector<int32_t> v;
  for (uint32_t i = 0; i < Type().GetFunctionCount(); ++i) v.push_back(Type().GetOfferedFunction(i));
  return v;
}
std::vector<int32_t> Techs() {
  std::vector<int32_t> v;
  for (uint32_t i = 0; i < Type().GetTechCount(); ++i) v.push_back(Type().GetOfferedTech(i));
  return v;
}

struct valvetype {
  pageharness m;
  explicit valvetype(int32_t iValve, const char* pszMachine = "pages/machine-mounts")
      : m(pagemachine{nullptr, pszMachine, false}) {
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::CONFIG);
    m.Frame();
    pages::SetCurrentValve(iValve);
    navtrail::GoTo(pageid::VTYPE);
    m.Frame();
  }
  void Function(uint32_t i) { m.Tap(Type().GetFunction().GetOption(i)); }
  void Tech(uint32_t i) { m.Tap(Type().GetTech().GetOption(i)); }
  void Leave() {
    m.Tap(m.Crumb(1));
    m.Frame();
  }
  bool WaterShown() { return Type().GetWater().GetRect().x == 781; }
};

// M1 takes a brand or a water module of FCV: "Unused", "Water", "Brand".
// Nothing is written before the page is left.
TEST(ValveTypePage, UnusedHidesTheChoicesAndIsAppliedOnLeaving) {
  valvetype t(M1);
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"M1 Valve Type");
  EXPECT_EQ(Functions(), (std::vector<int32_t>{CFG_TYPE_NONE, CFG_TYPE_WATER, CFG_TYPE_BRAND}));
  EXPECT_EQ(Type().GetFunction().GetSelection(), 1u);
  EXPECT_EQ(Techs(), (std::vector<int32_t>{CFG_TECH_FCV}));
  EXPECT_TRUE(t.WaterShown());
  EXPECT_EQ(Type().GetWater().GetSelection(), static_cast<uint32_t>(CFG_WATER_MIDCARB));
  EXPECT_TRUE(t.m.Shows("pages/valve-type-water"));
  t.Function(0);
  EXPECT_EQ(Type().GetTech().GetRect().x, -200);
  EXPECT_FALSE(t.WaterShown());
  EXPECT_EQ(vCfgSetting.GetValve(M1).GetFunction(), cfgvalve::WATER);
  t.Leave();
  EXPECT_EQ(t.m.Current(), pages::GetPage(pageid::CONFIG));
  EXPECT_EQ(vCfgSetting.GetValve(M1).GetFunction(), cfgvalve::NONE);
  EXPECT_EQ(vCfgSetting.GetValve(M1).GetTech(), CFG_TECH_NONE);
}

TEST(ValveTypePage, WaterToBrandMovesTheWaterChoiceAwayAndWritesNoWaterKind) {
  valvetype t(M1);
  t.Function(2);
  EXPECT_FALSE(t.WaterShown());
  EXPECT_FALSE(Type().GetMessage().IsVisible());
  t.Leave();
  const cfgvalve& v = vCfgSetting.GetValve(M1);
  EXPECT_EQ(v.GetFunction(), cfgvalve::BRAND);
  EXPECT_EQ(v.GetTech(), CFG_TECH_FCV);
  EXPECT_NE(v.GetWater(), CFG_WATER_MIDCARB);  // the brand's own kind, not the water valve's
}

// A water kind chosen for a water valve is written on leaving, even with
// the function and technology unchanged.
TEST(ValveTypePage, AWaterValvesKindIsWrittenOnLeaving) {
  valvetype t(M1);
  t.m.Tap(Type().GetWater().GetOption(0));
  EXPECT_EQ(vCfgSetting.GetValve(M1).GetWater(), CFG_WATER_MIDCARB);
  t.Leave();
  EXPECT_EQ(vCfgSetting.GetValve(M1).GetFunction(), cfgvalve::WATER);
  EXPECT_EQ(vCfgSetting.GetValve(M1).GetWater(), CFG_WATER_NCARB);
}

// The machine has no QZK water: a QZK brand is flagged, not refused.
TEST(ValveTypePage, ABrandTechnologyWithoutWaterIsFlagged) {
  valvetype t(M2);
  EXPECT_EQ(Functions(), (std::vector<int32_t>{CFG_TYPE_NONE, CFG_TYPE_BRAND}));
  EXPECT_EQ(Techs(), (std::vector<int32_t>{CFG_TECH_FCV, CFG_TECH_QZK}));
  EXPECT_FALSE(Type().GetMessage().IsVisible());
  t.Tech(1);
  EXPECT_TRUE(Type().GetMessage().IsVisible());
  EXPECT_TRUE(t.m.Shows("pages/valve-type-no-water"));
  EXPECT_EQ(Type().GetMessage().GetText(), L"No compatible water modules found!");
  t.Tech(0);
  EXPECT_FALSE(Type().GetMessage().IsVisible());
  t.Tech(1);
  t.Leave();
  EXPECT_EQ(vCfgSetting.GetValve(M2).GetTech(), CFG_TECH_QZK);
}

// B3 of the mixed machine is a premix brand: the hidden water choice
// falls back to its first option.
TEST(ValveTypePage, APremixValveSelectsTheFirstWaterOption) {
  valvetype t(5, "pages/machine-mixed");
  EXPECT_EQ(vCfgSetting.GetValve(5).GetWater(), CFG_WATER_PREMIX);
  EXPECT_EQ(Type().GetWater().GetSelection(), 0u);
  EXPECT_FALSE(t.WaterShown());
}

TEST(ValveTypePage, NoCurrentValveGoesBack) {
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  navtrail::GoTo(pageid::CONFIG);
  m.Frame();
  pages::SetCurrentValve(-1);
  navtrail::GoTo(pageid::VTYPE);
  m.Frame();
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::CONFIG));
}

}  // namespace
