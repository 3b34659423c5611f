#include "so.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/os.h"
#include "cfgsetting.h"
#include "cfgtestenv.h"
#include "linux/gpio.h"
#include "linux/linuxsyscfg.h"
#include "pages.h"
#include "support/pagesrec.h"
#include "sysfs/fakesysfs.h"
#include "winman/notifycode.h"

using cfgtest::Valve;

namespace {

// Export ids of the board fixture: LCDEn 50, SO1..SO10 60..69, buttons 70..75.
uint32_t SoId(int n) { return 59 + n; }

// The mixed machine with its sensor lines all released (high, inactive),
// the GPIO worker running and the settings loaded.
class SoldOut : public ::testing::Test {
 protected:
  SoldOut() : m_machine("conf-mixed.xml") {}
  void SetUp() override {
    ASSERT_TRUE(sysfssim::MakeGpioControl());
    ASSERT_TRUE(sysfssim::MakeGpioLine(50, false));
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(sysfssim::MakeGpioLine(SoId(i), true));
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(sysfssim::MakeGpioLine(69 + i, true));
    ASSERT_TRUE(m_machine.Root().InstallFixture("board-dispenser.xml", "/var/system.xml"));
    syscfg::Load();
    gpio::Start();
    m_machine.PutSettings(
        "<settings><so><so2><co2/><valve>B1</valve></so2><so3><valve>B1</valve></so3><so4><valve>F2</valve>"
        "</so4></so><valves><valve><physical>F1</physical><flavor>cherry</flavor></valve>"
        "<valve><physical>F2</physical><flavor>vanilla</flavor></valve>"
        "<valve><physical>B1</physical><brand>cola</brand></valve></valves></settings>");
    ASSERT_TRUE(m_machine.Load());
    so::Init();
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    gpio::Stop();
    testing::internal::GetCapturedStdout();
    syscfg::Free();
    sysfssim::ReleaseGpioControl();
  }
  // Drives sensor n (1 to 10) and waits (real time) until the worker saw it.
  static bool Sensor(int n, bool bActive) {
    sysfssim::SetGpioLevel(SoId(n), !bActive);
    uint32_t uStart = os::GetTimeMs();
    while (os::GetElapsedMs(uStart) < 30000) {
      if (gpio::GetInput(n) == !bActive) return true;
      usleep(5000);
    }
    return false;
  }

  cfgtest::machine m_machine;
};

TEST_F(SoldOut, SensorsTargetsAndFlavourButtons) {
  const uint32_t uB1 = static_cast<uint32_t>(Valve(L"B1"));
  const uint32_t uF2 = static_cast<uint32_t>(Valve(L"F2"));
  pagesrec::Clear();
  so::PollSoldOut();  // nothing active: no recomputation
  EXPECT_EQ(pagesrec::CountEvents(notifycode::SOLDOUT), 0u);

  ASSERT_TRUE(Sensor(2, true));
  so::PollSoldOut();
  EXPECT_EQ(pagesrec::CountEvents(notifycode::SOLDOUT), 1u);
  EXPECT_TRUE(so::GetSensorState(1));
  EXPECT_TRUE(so::IsValveSoldOut(uB1));
  EXPECT_TRUE(so::IsCO2SoldOut());
  EXPECT_TRUE(so::IsTargetActive(-1));
  EXPECT_TRUE(so::IsBrandSoldOut(0));
  EXPECT_FALSE(so::IsValveSoldOut(uF2));
  EXPECT_TRUE(so::IsTargetMonitored(static_cast<int32_t>(uF2)));
  EXPECT_FALSE(so::IsTargetActive(static_cast<int32_t>(uF2)));

  // Two sensors on one valve: sold out while either is active.
  ASSERT_TRUE(Sensor(3, true));
  ASSERT_TRUE(Sensor(2, false));
  so::PollSoldOut();
  EXPECT_TRUE(so::IsValveSoldOut(uB1));
  EXPECT_FALSE(so::IsCO2SoldOut());
  ASSERT_TRUE(Sensor(3, false));
  ASSERT_TRUE(Sensor(4, true));
  so::PollSoldOut();
  EXPECT_FALSE(so::IsValveSoldOut(uB1));
  // The flavour button of a sold-out flavour valve is sold out.
  EXPECT_EQ(vCfgSetting.GetFlavorValve(1), static_cast<int32_t>(uF2));
  EXPECT_TRUE(so::IsFlavorSoldOut(1));
  EXPECT_FALSE(so::IsFlavorSoldOut(0));
}

TEST_F(SoldOut, ManualStateOverridesSensors) {
  const uint32_t uB1 = static_cast<uint32_t>(Valve(L"B1"));
  const uint32_t uW1 = static_cast<uint32_t>(Valve(L"W1"));
  vCfgSetting.GetValve(uW1).SetManagerSO(cfgvalve::SO_OUT);
  vCfgSetting.GetValve(uB1).SetManagerSO(cfgvalve::SO_READY);
  ASSERT_TRUE(Sensor(3, true));
  so::PollSoldOut();
  EXPECT_TRUE(so::IsValveSoldOut(uW1));   // out with no sensor wired
  EXPECT_FALSE(so::IsValveSoldOut(uB1));  // ready while its sensor is active
  EXPECT_TRUE(so::IsTargetActive(static_cast<int32_t>(uB1)));
  vCfgSetting.GetValve(uB1).SetManagerSO(cfgvalve::SO_AUTO);
  so::UpdateSoldOut();  // manual changes count from the next recomputation
  EXPECT_TRUE(so::IsValveSoldOut(uB1));
}

// A machine with sensors wired in its settings but no board description
// (like the sample machine of host runs): the lines nobody described read
// inactive, so nothing is sold out and every valve pours.
TEST(SoldOutWithoutBoard, NothingIsSoldOut) {
  cfgtest::machine machine("conf-mixed.xml");
  syscfg::Load();  // there is no system.xml
  testing::internal::CaptureStderr();
  gpio::Start();
  machine.PutSettings("<settings><so><so1><valve>B1</valve></so1><so2><valve>F1</valve></so2><so10><co2/></so10>"
                      "</so><valves><valve><physical>B1</physical><brand>cola</brand></valve></valves></settings>");
  ASSERT_TRUE(machine.Load());
  so::Init();
  pagesrec::Clear();
  so::PollSoldOut();
  for (uint32_t i = 0; i < SO_COUNT; ++i) EXPECT_FALSE(so::GetSensorState(i)) << i;
  for (const wchar_t* psz : {L"B1", L"F1"}) EXPECT_FALSE(so::IsValveSoldOut(static_cast<uint32_t>(Valve(psz))));
  EXPECT_FALSE(so::IsCO2SoldOut());
  EXPECT_EQ(pagesrec::CountEvents(notifycode::SOLDOUT), 0u);
  testing::internal::CaptureStdout();
  gpio::Stop();
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  syscfg::Free();
}

}  // namespace
