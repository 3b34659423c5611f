// The message centre on the machine's own state: the touch screen of the
// touch layer, the controller link against the simulated controller, and
// the CO2 sold-out input through the GPIO lines.
#include "controls/msgcenter.h"

#include <gtest/gtest.h>
#include <syslog.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/os.h"
#include "cfgsetting.h"
#include "cfgtestenv.h"
#include "controls/scaleimg.h"
#include "dispctllib/ctl.h"
#include "images.h"
#include "linux/gpio.h"
#include "linux/linuxsyscfg.h"
#include "so.h"
#include "support/ctlharness.h"
#include "support/golden.h"
#include "support/touchdev.h"
#include "support/uiimages.h"
#include "sysfs/fakesysfs.h"
#include "winman/simplecontrols.h"

namespace {

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// The machine with its sold-out sensor 2 wired to the CO2 supply, the GPIO
// worker running, the controller link up against the simulator, the touch
// screen open and three 24 x 24 icons.
class MsgCenter : public ::testing::Test {
 protected:
  MsgCenter() : m_machine("conf-mixed.xml"), m_images(&m_machine.Root()) {}
  void SetUp() override {
    openlog("msgcenter_test", LOG_PERROR, LOG_USER);
    ASSERT_TRUE(sysfssim::MakeGpioControl());
    ASSERT_TRUE(sysfssim::MakeGpioLine(50, false));
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(sysfssim::MakeGpioLine(59 + i, true));
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(sysfssim::MakeGpioLine(69 + i, true));
    ASSERT_TRUE(m_machine.Root().InstallFixture("board-dispenser.xml", "/var/system.xml"));
    syscfg::Load();
    gpio::Start();
    m_machine.PutSettings("<settings><so><so2><co2/></so2></so></settings>");
    ASSERT_TRUE(m_machine.Load());
    so::Init();
    m_images.AddMenu(16, uiimages::Disc(24, 0xFFE02020));
    m_images.AddMenu(17, uiimages::Disc(24, 0xFFE0A020));
    m_images.AddMenu(18, uiimages::Disc(24, 0xFF2060E0));
    m_images.Start();
    ASSERT_TRUE(m_ctl.StartUp());
    ASSERT_EQ(ctl::GetSystemStatus(), 0u);
    m_pTouch.reset(new touchdev(m_machine.Root()));
  }
  void TearDown() override {
    m_pTouch.reset();
    testing::internal::CaptureStdout();
    gpio::Stop();
    testing::internal::GetCapturedStdout();
    syscfg::Free();
    sysfssim::ReleaseGpioControl();
  }
  // CO2 sensor active or not, once the GPIO worker has seen it (real time).
  static void CO2(bool bActive) {
    sysfssim::SetGpioLevel(61, !bActive);
    const uint32_t uStart = os::GetTimeMs();
    while (gpio::GetInput(2) != !bActive && os::GetElapsedMs(uStart) < 2000) usleep(5000);
    so::PollSoldOut();
    ASSERT_EQ(so::IsCO2SoldOut(), bActive);
  }
  void ControllerTrouble(bool bOn) {
    m_ctl.sim.knobs.uStatusSet = bOn ? 1u << 10 : 0;
    ASSERT_TRUE(m_ctl.RunUntil([bOn] { return (ctl::GetSystemStatus() != 0) == bOn; }, 2000));
  }
  // The shown icons' rects, in bit order.
  static std::vector<std::string> Shown(msgcenter& mc) {
    std::vector<std::string> v;
    for (uint32_t i = 0; i < 3; ++i)
      if (mc.GetIcon(i)->IsVisible()) v.push_back(std::to_string(i) + ":" + R(mc.GetIcon(i)->GetRect()));
    return v;
  }

  cfgtest::machine m_machine;
  uiimages m_images;
  ctlharness m_ctl;
  std::unique_ptr<touchdev> m_pTouch;
};

TEST_F(MsgCenter, FollowsTouchControllerAndCO2WithLogLines) {
  msgcenter mc(nullptr, 3, 0, 8);
  testing::internal::CaptureStderr();
  mc.Tick();
  EXPECT_TRUE(Shown(mc).empty());
  m_pTouch->Unplug();
  mc.Tick();
  EXPECT_EQ(Shown(mc), (std::vector<std::string>{"0:0,-12 24x24"}));
  ControllerTrouble(true);
  mc.Tick();
  EXPECT_EQ(Shown(mc), (std::vector<std::string>{"0:0,-50 24x24", "1:0,26 24x24"}));
  CO2(true);  // no log line, the others move
  mc.Tick();
  EXPECT_EQ(Shown(mc), (std::vector<std::string>{"0:0,-88 24x24", "1:0,-12 24x24", "2:0,64 24x24"}));
  m_pTouch->Plug();
  mc.Tick();
  EXPECT_EQ(Shown(mc), (std::vector<std::string>{"1:0,-50 24x24", "2:0,26 24x24"}));
  ControllerTrouble(false);
  CO2(false);
  mc.Tick();
  EXPECT_TRUE(Shown(mc).empty());
  const std::string sLog = testing::internal::GetCapturedStderr();
  const std::string sExpected =
      "msgcenter_test: msgcenter: Touch Error ON\n"
      "msgcenter_test: msgcenter: dispctl Error ON\n"
      "msgcenter_test: msgcenter: Touch Error off\n"
      "msgcenter_test: msgcenter: dispctl Error off\n";
  EXPECT_EQ(sLog, sExpected);
}

TEST_F(MsgCenter, NothingIsPlacedAgainWhileTheConditionsStay) {
  msgcenter mc(nullptr, 3, 0, 8);
  m_pTouch->Unplug();
  mc.Tick();
  mc.GetIcon(0)->SetPos(5, 5);
  mc.Tick();
  EXPECT_EQ(R(mc.GetIcon(0)->GetRect()), "5,5 24x24");
}

TEST_F(MsgCenter, RowsAndTurnedScreens) {
  m_pTouch->Unplug();
  ControllerTrouble(true);
  CO2(true);
  struct layoutcase {
    int32_t iAnchor;
    uint32_t uOrient, uPerRow;
    std::vector<std::string> vShown;
  } const CASES[] = {
      // Two a row, anchor 0: the rows 26 apart along x, icons 76 apart along y.
      {0, 0, 2, {"0:0,0 24x24", "1:0,76 24x24", "2:26,0 24x24"}},
      // Anchor 8 runs the other way.
      {8, 0, 2, {"0:-24,-24 24x24", "1:-24,-100 24x24", "2:-50,-24 24x24"}},
      // Turned (anchor 3 becomes 1): pitches exchanged, rows and columns too.
      {3, 5, 8, {"0:0,-12 24x24", "1:26,-12 24x24", "2:52,-12 24x24"}},
      // One a row, middle anchor on a turned screen: anchor 4 stays 4.
      {4, 5, 1, {"0:-12,-12 24x24", "1:-12,64 24x24", "2:-12,140 24x24"}},
  };
  for (const layoutcase& c : CASES) {
    msgcenter mc(nullptr, c.iAnchor, c.uOrient, c.uPerRow);
    mc.Tick();
    EXPECT_EQ(Shown(mc), c.vShown) << c.iAnchor << " " << c.uOrient << " " << c.uPerRow;
  }
}

TEST_F(MsgCenter, AllIconsDrawn) {
  m_pTouch->Unplug();
  ControllerTrouble(true);
  CO2(true);
  controlstack root(nullptr, false, rect{0, 0, 60, 260});
  controlfill back(&root, 0xFF303030);
  msgcenter mc(&root, 3, 0, 8);
  mc.SetPos(18, 130);
  mc.Tick();
  EXPECT_TRUE(TreeMatchesGolden("controls/msgcenter-all", &root, 60, 260));
}

}  // namespace
