/*
 * Checks how a board description, copied to /var/system.xml under a temporary root, reaches its
 * readers: settings, component details and features, GPIO and PWM records, and the touch source.
 * Boot copies the chosen fixture and calls syscfg::Load; TearDown frees what was loaded. Two kinds
 * of input arrive after loading, by direct calls to the handlers: the system manager's report
 * through OnSystemInfo, and hot-plug events through DevAdd and DevRem. Opening and closing the
 * touch device is left to touch::Poll, so the tests poll before they look at its state.
 */
#include "linux/linuxsyscfg.h"

#include <gtest/gtest.h>

#include <string>

#include "linux/linuxtouch.h"
#include "support/tmproot.h"
#include "sysman/sysman.h"
#include "touch/injector.h"

namespace {

std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

std::string Setting(const wchar_t* pszKey) {
  widestr s;
  syscfg::GetSetting(s, pszKey);
  return Utf8(s);
}

// SetUp does not load anything, so a test can put device files in place first and then has to call
// Boot itself. TearDown runs before the members are destroyed, so Free still finds the temporary
// root in place.
class SysCfg : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    sysman::Init();
  }
  void TearDown() override { syscfg::Free(); }
  void Boot(const char* pszBoard) {
    // A null board skips the copy but still loads, which is how a missing file is tested.
    if (pszBoard) {
      ASSERT_TRUE(m_root.InstallFixture(pszBoard, "/var/system.xml"));
    }
    syscfg::Load();
  }
  tmproot m_root;
};

TEST_F(SysCfg, ReadsSettingsAndComponents) {
  Boot("board-dispenser.xml");
  EXPECT_EQ(Setting(L"name"), "QBoard Rev C");
  // The two device settings are expected under the temporary root, while the GPIO paths further
  // down come back without it.
  EXPECT_EQ(Setting(L"usbpart"), m_root.Path("/dev/sda1"));
  EXPECT_EQ(Setting(L"dispctl"), m_root.Path("/dev/ttymxc1"));
  EXPECT_EQ(Setting(L"nothing"), "");

  const struct {
    int iSystem;
    bool bPresent;
    const char *pszName, *pszUnid, *pszVersion;
  } rows[] = {
      {SYSCFG_OSIMG, true, "QOS", "OS-1", "3.2.1"},
      {SYSCFG_SYSMAN, false, "", "", ""},
      {SYSCFG_SYSMODULE, true, "PnP database", "PNP-7", "12"},
      {SYSCFG_PLATFORM, true, "Post-mix 8", "PM8", "1.0"},
  };
  for (const auto& r : rows) {
    widestr s;
    EXPECT_EQ(syscfg::IsPresent(r.iSystem), r.bPresent) << r.iSystem;
    syscfg::GetName(s, r.iSystem);
    EXPECT_EQ(Utf8(s), r.pszName);
    syscfg::GetUnid(s, r.iSystem);
    EXPECT_EQ(Utf8(s), r.pszUnid);
    syscfg::GetVersion(s, r.iSystem);
    EXPECT_EQ(Utf8(s), r.pszVersion);
  }
  EXPECT_TRUE(syscfg::HasFeature(SYSCFG_OSIMG, L"zoneinfo"));
  EXPECT_TRUE(syscfg::HasFeature(SYSCFG_OSIMG, L"ntpd"));
  // Feature names match by exact case, and each component has its own list: zoneinfo belongs to
  // the OS image and is not found under SYSCFG_SYSMODULE.
  EXPECT_FALSE(syscfg::HasFeature(SYSCFG_OSIMG, L"NTPD"));
  EXPECT_FALSE(syscfg::HasFeature(SYSCFG_OSIMG, L""));  // an empty feature element adds nothing
  EXPECT_TRUE(syscfg::HasFeature(SYSCFG_PLATFORM, L"RGBRibbon"));
  EXPECT_FALSE(syscfg::HasFeature(SYSCFG_PLATFORM, L"MonoRibbon"));
  EXPECT_FALSE(syscfg::HasFeature(SYSCFG_SYSMODULE, L"zoneinfo"));

  gpiorec rec;
  syscfg::GetGpio(L"SO3", rec);
  EXPECT_EQ(Utf8(rec.m_sExportId), "62");
  EXPECT_EQ(Utf8(rec.m_sExport), "/sys/class/gpio/export");
  EXPECT_EQ(Utf8(rec.m_sUnexport), "/sys/class/gpio/unexport");
  EXPECT_EQ(Utf8(rec.m_sDirection), "/sys/class/gpio/gpio62/direction");
  EXPECT_EQ(Utf8(rec.m_sValue), "/sys/class/gpio/gpio62/value");
  // The record still holds the values of SO3 here, so the empty value also proves that a failed
  // lookup clears the old contents.
  syscfg::GetGpio(L"SO3' or name='SO4", rec);  // a name is only ever a literal
  EXPECT_EQ(rec.m_sValue.GetLength(), 0u);
  // SYSCFG_CNT is one past the last component, so it is the first index that must be refused.
  EXPECT_DEATH(syscfg::IsPresent(SYSCFG_CNT), "");
}

// A missing or broken board description leaves every reader at its default.
TEST_F(SysCfg, DefaultsWithoutABoard) {
  // The cast gives both list entries the same type; a plain nullptr beside a string literal would
  // not compile in this loop.
  for (const char* pszBoard : {static_cast<const char*>(nullptr), "board-truncated.xml"}) {
    SCOPED_TRACE(pszBoard ? pszBoard : "missing");
    Boot(pszBoard);
    EXPECT_EQ(Setting(L"name"), "");
    EXPECT_EQ(Setting(L"usbpart"), "");
    for (int i = 0; i < SYSCFG_CNT; ++i) EXPECT_FALSE(syscfg::IsPresent(i));
    gpiorec rec;
    syscfg::GetGpio(L"LCDEn", rec);
    EXPECT_EQ(rec.m_sExportId.GetLength() + rec.m_sExport.GetLength() + rec.m_sValue.GetLength(), 0u);
    pwmrec pwm;
    syscfg::GetPwm(L"backlight", pwm);
    EXPECT_EQ(pwm.m_sBrightness.GetLength(), 0u);
    EXPECT_EQ(pwm.m_uMin, 0u);
    // Without a board the range is 0 to 100, not 0 to 0, so a caller that scales by it still has a
    // usable width.
    EXPECT_EQ(pwm.m_uMax, 100u);
    // Each round starts from an unloaded state. TearDown frees once more after the last round, so
    // Free has to accept a second call.
    syscfg::Free();
  }
}

// A maximum that does not exceed the minimum is handled in two ways. The rows min150 and
// min20max10 expect one above the minimum, 151 and 21, but falling expects its range to stay
// reversed, from 150 down to 100. The rows nofile and missing get the default 0 to 100 and no
// brightness path. The last name contains both kinds of quote, so a lookup that merely wraps the
// name in one kind would fail.
TEST_F(SysCfg, PwmRanges) {
  Boot("board-pwm-ranges.xml");
  const struct {
    const wchar_t* pszName;
    uint32_t uMin, uMax;
    bool bFile;
  } rows[] = {
      {L"min10", 10, 100, true},        {L"min150", 150, 151, true},   {L"min20max10", 20, 21, true},
      {L"sub", 51, 204, true},          {L"subequal", 126, 127, true}, {L"subclamped", 0, 255, true},
      {L"subbad", 0, 255, true},        {L"subblank", 51, 204, true},  {L"falling", 150, 100, true},
      {L"nofile", 0, 100, false},       {L"missing", 0, 100, false},   {L"it's \"quoted\"", 7, 100, true},
  };
  for (const auto& r : rows) {
    pwmrec rec;
    syscfg::GetPwm(r.pszName, rec);
    EXPECT_EQ(rec.m_uMin, r.uMin) << Utf8(r.pszName);
    EXPECT_EQ(rec.m_uMax, r.uMax) << Utf8(r.pszName);
    EXPECT_EQ(rec.m_sBrightness.GetLength() > 0, r.bFile) << Utf8(r.pszName);
  }
}

TEST_F(SysCfg, SystemManagerInformation) {
  Boot("board-dispenser.xml");
  // A report whose status is not OK is dropped whole, even though it carries a version and a
  // feature.
  syscfg::OnSystemInfo(nullptr, sysman::SYSMAN_ST_TIMEOUT, 0x01240003, L"time");
  EXPECT_FALSE(syscfg::IsPresent(SYSCFG_SYSMAN));
  // The version word splits into the top byte, the next byte and the low 16 bits: 0x0124000A gives
  // 1, 36 and 10, printed as 1.36.010. The padding to two and three digits is only a minimum
  // width, as 255.00.65535 shows below.
  syscfg::OnSystemInfo(nullptr, sysman::SYSMAN_ST_OK, 0x0124000A, L"time,,zones,");
  EXPECT_TRUE(syscfg::IsPresent(SYSCFG_SYSMAN));
  widestr s;
  syscfg::GetVersion(s, SYSCFG_SYSMAN);
  EXPECT_EQ(Utf8(s), "1.36.010");
  EXPECT_TRUE(syscfg::HasFeature(SYSCFG_SYSMAN, L"time"));
  EXPECT_TRUE(syscfg::HasFeature(SYSCFG_SYSMAN, L"zones"));
  EXPECT_TRUE(syscfg::HasFeature(SYSCFG_SYSMAN, L""));
  syscfg::OnSystemInfo(nullptr, sysman::SYSMAN_ST_OK, 0xFF00FFFF, L"");
  syscfg::GetVersion(s, SYSCFG_SYSMAN);
  EXPECT_EQ(Utf8(s), "255.00.65535");
  // A new report replaces the feature list instead of adding to it, so time from the earlier
  // report is gone.
  EXPECT_FALSE(syscfg::HasFeature(SYSCFG_SYSMAN, L"time"));
}

// The touch screen from the board, and its hot-plug events.
TEST_F(SysCfg, TouchFromBoardAndEvents) {
  touchsim::injector feed;
  ASSERT_TRUE(m_root.MakeDir("/dev/input"));
  // The injector provides the device file, so it must be open before the poll that opens the touch
  // screen.
  ASSERT_TRUE(feed.Open(m_root.Path("/dev/input/event0")));
  Boot("board-dispenser.xml");
  gesttouchsrc* pSrc = touch::GetSource(0);
  touch::Poll();
  ASSERT_TRUE(pSrc->IsOpen());
  feed.Press(4095, 4095);
  touch::Poll();
  int x = 0, y = 0;
  EXPECT_TRUE(pSrc->GetTouch(&x, &y));
  EXPECT_EQ(x, 800);  // the "MainLCD" size, not the other display's
  EXPECT_EQ(y, 480);

  testing::internal::CaptureStdout();
  syscfg::DevRem(nullptr, L"input", L"Keyboard");
  syscfg::DevRem(nullptr, L"input", L"MainTouch");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "DevRem(x,input,Keyboard)\nDevRem(x,input,MainTouch)\n");
  touch::Poll();
  EXPECT_FALSE(pSrc->IsOpen());

  touchsim::injector other;
  ASSERT_TRUE(other.Open(m_root.Path("/dev/input/event3")));
  widestr sPath = widestr::FromUtf8(m_root.Path("/dev/input/event3").c_str());
  // The x limits are reversed to mirror that axis, ymin is left out, and color is an extra
  // parameter that must do no harm.
  const sysman::messageparam params[] = {{L"xmin", L"4095"}, {L"xmax", L"0"}, {L"ymax", L"4095"}, {L"color", L"7"}};
  testing::internal::CaptureStdout();
  // OtherTouch is not the name the board gives its touch screen, so this event is printed but
  // opens nothing; the same path under MainTouch does.
  syscfg::DevAdd(nullptr, L"input", L"OtherTouch", sPath.c_str(), 4, params);
  touch::Poll();
  EXPECT_FALSE(pSrc->IsOpen());
  syscfg::DevAdd(nullptr, L"input", L"MainTouch", sPath.c_str(), 4, params);
  std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sOut, "DevAdd(x,input,OtherTouch," + m_root.Path("/dev/input/event3") + ",4,x)\nDevAdd(x,input,MainTouch," +
                      m_root.Path("/dev/input/event3") + ",4,x)\n");
  touch::Poll();
  ASSERT_TRUE(pSrc->IsOpen());
  other.Press(4095, 0);  // x mirrored by the event's calibration
  touch::Poll();
  pSrc->GetTouch(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
