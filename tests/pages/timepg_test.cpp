// The time and delays page on the sample machine against the simulated
// system manager: delays shown in the largest whole unit and written
// through the settings' clamps, the clock set with what the user typed,
// the current zone's label, and failed requests told to the user.
#include "pages/timepg.h"

#include <gtest/gtest.h>

#include <string>

#include "cfgsetting.h"
#include "controls/arrowbtn.h"
#include "pages.h"
#include "sysman/sysman.h"
#include "pages/sysmanpage.h"

namespace {


constexpr int32_t MENU_TIME = 4;
constexpr uint32_t BRAND = 0, SCREENSAVER = 1;

timepg& Page() { return *static_cast<timepg*>(pages::GetPage(pageid::TIME)); }
std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

class TimePage : public SysmanPage {
 protected:
  void Open() {
    m.LogIn(pageuser::TECHNICIAN);
    m.Tap(MENU_TIME);
    Pump(6);
  }
};

TEST_F(TimePage, DelayShowsInTheLargestWholeUnit) {
  struct shown {
    uint32_t uMs;
    uint32_t uValue;
    uint32_t uUnit;
  };
  const shown CASES[] = {
      {90000, 90, 0},     {120000, 2, 1},   {5400000, 90, 1}, {3600000, 1, 2},
      {86400000, 24, 2},  {10001000, 167, 1},
  };
  Open();
  for (const shown& c : CASES) {
    Page().ShowDelay(BRAND, c.uMs);
    EXPECT_EQ(Utf8(Page().GetValue(BRAND).GetText()), std::to_string(c.uValue)) << c.uMs;
    EXPECT_EQ(Page().GetUnit(BRAND).GetSelection(), c.uUnit) << c.uMs;
  }
}

TEST_F(TimePage, TypedDelaysAreClampedAndOnlyChangedOnesWrittenOnLeaving) {
  vCfgSetting.SetSSEnabled(true);
  vCfgSetting.SetBrandToEnabled(true);
  vCfgSetting.SetBrandToTime(10001000);
  Open();
  ASSERT_TRUE(Page().GetValue(SCREENSAVER).IsVisible());
  m.Tap(&Page().GetValue(SCREENSAVER));
  m.Type("#0=");
  EXPECT_EQ(vCfgSetting.GetSSTime(), 10000u);
  EXPECT_FLOAT_EQ(Page().GetValue(SCREENSAVER).GetValue(), 10.0f);
  EXPECT_EQ(Page().GetUnit(SCREENSAVER).GetSelection(), 0u);
  m.Tap(&Page().GetValue(SCREENSAVER));
  m.Type("#9999=");
  EXPECT_EQ(vCfgSetting.GetSSTime(), 9999000u);
  m.Tap(m.Crumb(0));
  Pump();
  EXPECT_EQ(vCfgSetting.GetBrandToTime(), 10001000u) << "167 minutes as shown, never rounded";
}

TEST_F(TimePage, ZoneLabelAndClockRequests) {
  Open();
  EXPECT_TRUE(Asked(sysman::SYSMAN_ZONELIST));
  EXPECT_TRUE(Asked(sysman::SYSMAN_GETZONE));
  EXPECT_NE(timezones::GetTable(), nullptr);
  EXPECT_EQ(Utf8(timezones::GetCurrentZone()), "Europe/Berlin");
  EXPECT_EQ(Page().GetZoneButton().GetState(), BTN_NORMAL);
  EXPECT_EQ(Utf8(Page().GetZoneLabel().GetText()), "CET -- Berlin (UTC+1)");
  // A fixed date and time, as if typed, for the picture.
  m.Tap(&Page().GetDate());
  m.Type("|");
  Page().GetDate().SetYear(2026);
  Page().GetDate().SetMonth(3);
  Page().GetDate().SetDay(14);
  Page().GetTime().SetSeconds(9 * 3600 + 26 * 60 + 53);
  Pump();
  EXPECT_TRUE(m.Shows("pages/time"));

  EXPECT_EQ(Page().GetSet().GetState(), BTN_NORMAL);
  m_peer.ClearReceived();
  m.Tap(&Page().GetSet());
  Pump(3);
  EXPECT_TRUE(Asked(sysman::SYSMAN_SETCLOCK));
  EXPECT_EQ(Page().GetSet().GetState(), BTN_DISABLED);
  EXPECT_FALSE(Page().GetMessage().IsVisible());
}

TEST_F(TimePage, RefusedClockIsToldAndTheTypedTimeKept) {
  m_peer.SetReply(sysman::SYSMAN_SETCLOCK, {sysman::SYSMAN_SETCLOCK, 4, {}, {}});
  Open();
  m.Tap(&Page().GetTime());
  m.Type("|");
  const uint32_t uTyped = Page().GetTime().GetSeconds();
  m.Tap(&Page().GetSet());
  Pump(3);
  ASSERT_TRUE(Page().GetMessage().IsVisible());
  EXPECT_EQ(Utf8(Page().GetMessage().GetText()), "Date & Time: Error writing files");
  EXPECT_EQ(Page().GetMessage().GetTextColour(), 0xFFFF0000u);
  EXPECT_EQ(Page().GetSet().GetState(), BTN_NORMAL);
  m.Wait(2000);
  EXPECT_EQ(Page().GetTime().GetSeconds(), uTyped);
}

TEST_F(TimePage, ZoneListWithoutReplyIsTold) {
  m_peer.ClearReply(sysman::SYSMAN_ZONELIST);
  Open();
  m.Wait(sysman::SYSMAN_ZONELIST_TIMEOUT_MS + 100);
  Pump(3);
  EXPECT_EQ(timezones::GetTable(), nullptr);
  EXPECT_EQ(Utf8(Page().GetZoneLabel().GetText()), "Time zone: --");
  EXPECT_EQ(Page().GetZoneLabel().GetTextColour(), 0xFFFF0000u);
  EXPECT_EQ(Page().GetZoneButton().GetState(), BTN_DISABLED);
}

TEST(TimeZones, OffsetTextsAndAbbreviations) {
  const std::pair<int32_t, const char*> OFFSETS[] = {
      {3600, "UTC+1"}, {-28800, "UTC-8"}, {19800, "UTC+5.50"}, {20700, "UTC+5.75"},
      {0, "UTC+0"},    {86401, ""},        {-2147483647 - 1, ""},
  };
  for (const auto& c : OFFSETS) EXPECT_EQ(Utf8(timezones::OffsetText(c.first)), c.second) << c.first;
  EXPECT_TRUE(timezones::IsNumericAbbreviation(L"+0530"));
  EXPECT_TRUE(timezones::IsNumericAbbreviation(L"-03"));
  EXPECT_FALSE(timezones::IsNumericAbbreviation(L"IST"));
  EXPECT_FALSE(timezones::IsNumericAbbreviation(L"+"));
  EXPECT_FALSE(timezones::IsNumericAbbreviation(L"+5a"));
}

}  // namespace
