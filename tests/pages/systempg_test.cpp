// The system settings page on the sample machine: each choice reaches the
// settings at once, and rows the machine cannot change are not shown.
#include "pages/systempg.h"

#include <gtest/gtest.h>

#include "cfgsetting.h"
#include "pages.h"
#include "support/pageharness.h"

namespace {

constexpr int32_t MENU_SYSTEM = 0;

systempg& Page() { return *static_cast<systempg*>(pages::GetPage(pageid::SYSTEM)); }

TEST(SystemPage, EachChoiceIsWrittenAtOnce) {
  struct choice {
    int32_t iId;
    uint32_t uOption;
    bool (*pfnHolds)();
  };
  const choice CHOICES[] = {
      {systemid::NUTRITION, 1, [] { return vCfgSetting.GetNutritionEnabled(); }},
      {systemid::NUTRITION, 0, [] { return !vCfgSetting.GetNutritionEnabled(); }},
      {systemid::UNIT, 1, [] { return vCfgSetting.GetVolumeUnit() == 1; }},
      {systemid::UNIT, 0, [] { return vCfgSetting.GetVolumeUnit() == 0; }},
      {systemid::TIME_FORMAT, 1, [] { return vCfgSetting.GetUse12HourSetting(); }},
      {systemid::TIME_FORMAT, 0, [] { return !vCfgSetting.GetUse12HourSetting(); }},
  };
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  m.Tap(MENU_SYSTEM);
  m.Frame();
  ASSERT_EQ(m.Current(), pages::GetPage(pageid::SYSTEM));
  EXPECT_TRUE(m.Shows("pages/system"));
  for (const choice& c : CHOICES) {
    cmnctl::radio& r = Page().GetOption(c.iId);
    ASSERT_TRUE(r.IsVisible()) << c.iId;
    m.Tap(r.GetOption(c.uOption));
    EXPECT_TRUE(c.pfnHolds()) << "option " << c.uOption << " of " << c.iId;
    EXPECT_EQ(r.GetSelection(), c.uOption);
  }
}

TEST(SystemPage, RowsThatCannotChangeAreHidden) {
  pageharness m;
  vCfgSetting.SetCustBgAvailable(false);
  m.LogIn(pageuser::TECHNICIAN);
  m.Tap(MENU_SYSTEM);
  m.Frame();
  EXPECT_FALSE(Page().GetOption(systemid::INTERFACE).IsVisible());
  EXPECT_FALSE(Page().GetOption(systemid::BACKGROUND).IsVisible());
  EXPECT_EQ(Page().GetOption(systemid::PORTIONS).IsVisible(),
            vCfgSetting.CanSelectCrew() && vCfgSetting.CanSelectSelf());
}

}  // namespace
