// The system settings page on the sample machine: each choice reaches the
// settings at once, and rows the machine cannot change are not shown.
#include "pages/systempg.h"

#include <gtest/gtest.h>

#include "base/phrasetable.h"
#include "cfgsetting.h"
#include "pages.h"
#include "support/pageharness.h"

namespace {

constexpr int32_t MENU_SYSTEM = 0;

systempg& Page() { return *static_cast<systempg*>(pages::GetPage(pageid::SYSTEM)); }

// How far down the page (in the page's own turned axes) a selector starts.
int32_t LogicalTop(const cmnctl::radio& r) {
  point tl;
  geom::AnchorPoint(&tl, r.GetOrientation(), &r.GetRect(), anchor::TOPLEFT);
  const point origin = {0, 0};
  return geom::DistanceY(&tl, r.GetOrientation(), &origin);
}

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

// Rows the machine cannot change are hidden and the rows below move up by
// the hidden row's pitch: the UI definition's interface lock (1 self-serve
// only, 2 crew only) hides "Portions", a machine without a custom background
// hides that row, a language without a 12-hour clock (French) the time
// format. "Interface" is never shown.
TEST(SystemPage, RowsThatCannotChangeAreHidden) {
  enum { PORTIONS, NUTRITION, BACKGROUND, UNIT, TIME, ROWS };
  const int32_t IDS[ROWS] = {systemid::PORTIONS, systemid::NUTRITION, systemid::BACKGROUND, systemid::UNIT,
                             systemid::TIME_FORMAT};
  // The nutrition selector sits below its note: the note 6 above the row's
  // start and 23 high, the selector 2 below the note's last pixel row.
  const int32_t OFFSET[ROWS] = {0, -6 + 22 + 2, 0, 0, 0};
  struct rowcase {
    uint32_t uLock;
    bool bCustBg;
    const wchar_t* pszLang;
    bool abShown[ROWS];
  } const CASES[] = {
      {0, true, L"en", {true, true, true, true, true}},
      {1, true, L"en", {false, true, true, true, true}},
      {2, true, L"en", {false, true, true, true, true}},
      {0, false, L"en", {true, true, false, true, true}},
      {2, false, L"en", {false, true, false, true, true}},
      {0, true, L"fr", {true, true, true, true, false}},
  };
  int32_t aiFull[ROWS] = {};  // each selector's y with every row shown
  for (const rowcase& c : CASES) {
    SCOPED_TRACE(testing::Message() << "lock " << c.uLock << " background " << c.bCustBg);
    pageharness m;
    vCfgSetting.SetInterfaceLock(c.uLock);
    vCfgSetting.SetCustBgAvailable(c.bCustBg);
    vPhraseTable.SetLanguage(vPhraseTable.FindLanguage(c.pszLang));
    m.LogIn(pageuser::TECHNICIAN);
    m.Tap(MENU_SYSTEM);
    m.Frame();
    ASSERT_EQ(m.Current(), pages::GetPage(pageid::SYSTEM));
    EXPECT_FALSE(Page().GetOption(systemid::INTERFACE).IsVisible());
    int32_t iUp = 0;  // how far the rows below the hidden ones moved up
    for (int i = 0; i < ROWS; ++i) {
      cmnctl::radio& r = Page().GetOption(IDS[i]);
      EXPECT_EQ(r.IsVisible(), c.abShown[i]) << "row " << i;
      if (&c == &CASES[0]) {
        aiFull[i] = LogicalTop(r);
        if (i) {
          EXPECT_GT(aiFull[i], aiFull[i - 1]) << "row " << i;
        }
        continue;
      }
      if (!c.abShown[i]) {
        if (i + 1 < ROWS) iUp += (aiFull[i + 1] - OFFSET[i + 1]) - (aiFull[i] - OFFSET[i]);
        continue;
      }
      EXPECT_EQ(LogicalTop(r), aiFull[i] - iUp) << "row " << i;
    }
    vPhraseTable.SetLanguage(vPhraseTable.FindLanguage(L"en"));
  }
}

}  // namespace
