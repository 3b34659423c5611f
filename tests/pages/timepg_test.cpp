// The time and delays page on the sample machine against the simulated
// system manager: delays shown in the largest whole unit and written
// through the settings' clamps, the clock set with what the user typed,
// the current zone's label, and failed requests told to the user.
#include "pages/timepg.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>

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

// Local time is UTC while one lives, so the seconds are known.
class utczone {
 public:
  utczone() : m_bHad(getenv("TZ") != nullptr), m_sOld(m_bHad ? getenv("TZ") : "") {
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  ~utczone() {
    if (m_bHad)
      setenv("TZ", m_sOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool m_bHad;
  std::string m_sOld;
};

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

// The clock is set only to a date and time this system's time_t can hold:
// on the 32-bit target that ends in December 1901 and January 2038, and
// mktime's -1 for a failure is also the true answer for the last second of
// 1969. A date it cannot hold is refused like a clock the system manager
// refused, and the typed date and time stay.
TEST_F(TimePage, ClockIsSetOnlyToATimeTheSystemCanHold) {
  struct settime {
    const char* pszDate;  // as shown; typed without the separators
    const char* pszTime;
    int64_t iSeconds;  // in UTC
  };
  const settime CASES[] = {
      {"2026-03-14", "09:26:53", 1773480413},   {"1969-12-31", "23:59:59", -1},
      {"1970-01-01", "00:00:00", 0},            {"2038-01-19", "03:14:07", 2147483647},
      {"2038-01-19", "03:14:08", 2147483648},   {"2040-01-01", "00:00:00", 2208988800},
      {"9999-12-31", "23:59:59", 253402300799}, {"1901-12-13", "20:45:52", -2147483647 - 1},
      {"1901-12-13", "20:45:51", -2147483649},  {"1900-01-01", "00:00:00", -2208988800},
      {"0000-01-01", "00:00:00", -62167219200},
  };
  auto Keys = [](const char* psz) {
    std::string s = "#";
    for (; *psz; ++psz)
      if (*psz >= '0' && *psz <= '9') s += *psz;
    return s + "=";
  };
  utczone utc;
  Open();
  for (const settime& c : CASES) {
    SCOPED_TRACE(std::string(c.pszDate) + " " + c.pszTime);
    const bool bHeld = sizeof(time_t) == 8 || (c.iSeconds >= INT32_MIN && c.iSeconds <= INT32_MAX);
    m.Tap(&Page().GetDate());
    m.Type(Keys(c.pszDate).c_str());
    m.Type(Keys(c.pszTime).c_str());
    m_peer.ClearReceived();
    m.Tap(&Page().GetSet());
    Pump(3);
    const sysmansim::packet* pSet = nullptr;
    for (const sysmansim::packet& p : m_peer.Received())
      if (p.m_uType == sysman::SYSMAN_SETCLOCK) pSet = &p;
    if (bHeld) {
      ASSERT_NE(pSet, nullptr);
      ASSERT_EQ(pSet->m_fields.size(), 1u);
      ASSERT_EQ(pSet->m_fields[0].size(), 8u);
      uint64_t u = 0;
      for (size_t k = 8; k-- > 0;) u = u << 8 | pSet->m_fields[0][k];
      EXPECT_EQ(static_cast<int64_t>(u), c.iSeconds);
      EXPECT_FALSE(Page().GetMessage().IsVisible());
    } else {
      EXPECT_EQ(pSet, nullptr);
      ASSERT_TRUE(Page().GetMessage().IsVisible());
      EXPECT_EQ(Utf8(Page().GetMessage().GetText()), "Date & Time: Error writing files");
      EXPECT_EQ(Page().GetMessage().GetTextColour(), 0xFFFF0000u);
      EXPECT_EQ(Page().GetSet().GetState(), BTN_NORMAL);
      m.Wait(1100);
      EXPECT_EQ(Utf8(Page().GetDate().GetText()), c.pszDate);
      EXPECT_EQ(Utf8(Page().GetTime().GetText()), c.pszTime);
    }
  }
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

// The zone chooser converts the time of its Accept plus the seconds the
// switch took: seconds past 59 carry over, and the end of time_t is found
// there too.
TEST(TimeZones, LocalTimesCarryOverAndEndWithTheirTimeT) {
  struct conversion {
    int iYear, iMon, iDay, iHour, iMin, iSec;
    int64_t iSeconds;  // in UTC
  };
  const conversion CASES[] = {
      {2026, 3, 14, 23, 59, 75, 1773532815},  {1969, 12, 31, 23, 58, 119, -1},
      {2038, 1, 19, 3, 12, 127, 2147483647},  {2038, 1, 19, 3, 12, 128, 2147483648},
  };
  utczone utc;
  for (const conversion& c : CASES) {
    struct tm t = {};
    t.tm_year = c.iYear - 1900;
    t.tm_mon = c.iMon - 1;
    t.tm_mday = c.iDay;
    t.tm_hour = c.iHour;
    t.tm_min = c.iMin;
    t.tm_sec = c.iSec;
    t.tm_isdst = -1;
    const bool bHeld = sizeof(time_t) == 8 || (c.iSeconds >= INT32_MIN && c.iSeconds <= INT32_MAX);
    int64_t iGot = 12345;
    EXPECT_EQ(timezones::LocalToEpoch(t, iGot), bHeld) << c.iSeconds;
    if (bHeld) {
      EXPECT_EQ(iGot, c.iSeconds);
    }
  }
}

}  // namespace
