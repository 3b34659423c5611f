// The sleep screen over the sample machine's customer page: the lights go
// off on the frame after it is shown (not without a touch screen), any
// press or hardware button wakes the machine to the page it covered, and
// what woke it goes no further.
#include "pages/sleeppg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cfgsetting.h"
#include "dloglink.h"
#include "lighting.h"
#include "pages.h"
#include "pages/page.h"
#include "pages/xmlmainpg.h"
#include "support/boardio.h"
#include "support/pageharness.h"
#include "support/probectl.h"
#include "support/touchdev.h"
#include "winman/refresh.h"

namespace {

const char* const IDLE = "backlight=70 nozzle=20 ribbon=40";
const char* const OFF = "backlight=0 nozzle=0 ribbon=0";

control* SleepRoot() { return pages::GetPage(pages::TABLE_SLEEP)->GetControl(0); }
control* MainRoot() { return pages::GetPage(pageid::MAIN)->GetControl(0); }

// The customer page on show with a working touch screen (optionally none),
// the board's lights at idle levels of 70 % screen, 20 % nozzle and 40 %
// ribbon, and a probe over the whole customer page that takes every press
// that reaches it.
class sleepingmachine {
 public:
  explicit sleepingmachine(bool bTouch = true)
      : io(m), m_pTouch(bTouch ? new touchdev(m.Root()) : nullptr), probe(MainRoot(), {0, 0, 1024, 768}, 3) {
    probe.SetZ(0x7ffffff0);
    vCfgSetting.SetLightLevel(0, 0, 70);
    vCfgSetting.SetLightLevel(1, 0, 20);
    vCfgSetting.SetLightLevel(2, 0, 40);
    vCfgSetting.SetSSEnabled(false);
    lighting::SetState(lighting::LIGHTING_IDLE);
    m.Frame();
    io.Lights();
  }
  // Asleep over the customer page, the lights' writes so far forgotten.
  void Sleep() {
    pages::SetSleep(true);
    EXPECT_EQ(winman::GetRoot(0), SleepRoot());
    EXPECT_EQ(io.Lights(), "") << "already at the idle levels";
    m.Frame();
    io.Lights();
  }
  // Awake again on the customer page, and the page saw nothing of it.
  void ExpectAwake(const char* pszWhat) {
    EXPECT_FALSE(pages::IsSleepOn()) << pszWhat;
    EXPECT_FALSE(pages::IsScreenSaverOn()) << pszWhat;
    EXPECT_EQ(m.Current(), pages::GetPage(pageid::MAIN)) << pszWhat;
    EXPECT_EQ(winman::GetRoot(0), MainRoot()) << pszWhat;
    EXPECT_TRUE(probe.vEvents.empty()) << pszWhat;
    auto* pMain = static_cast<xmlmainpg*>(pages::GetPage(pageid::MAIN));
    EXPECT_FALSE(pMain->IsCursorOn()) << pszWhat << ": a button would have shown the cursor";
  }

  pageharness m;
  boardio io;
  std::unique_ptr<touchdev> m_pTouch;
  gestureprobe probe;
};

TEST(SleepScreen, LightsGoOffOnTheNextFrameAndAPressWakes) {
  sleepingmachine s;
  pages::SetSleep(true);
  EXPECT_EQ(s.io.Lights(), "");
  s.m.Frame();
  EXPECT_EQ(s.io.Lights(), OFF);
  s.m.Wait(5000);
  EXPECT_EQ(s.io.Lights(), "");
  EXPECT_TRUE(pages::IsSleepOn());

  s.m.Ui().Press(500, 400);
  EXPECT_EQ(s.io.Lights(), IDLE);
  EXPECT_FALSE(pages::IsSleepOn());
  s.m.Ui().Lift();  // the rest of the touch stays with the sleep screen
  s.m.Frame(3);
  s.ExpectAwake("press");
}

// A sleep that began in the screen saver ends both: the press returns to
// the page below the saver.
TEST(SleepScreen, WakingFromASleepInTheScreenSaverReturnsToThePageBelow) {
  sleepingmachine s;
  pages::SetScreenSaver(true);
  s.m.Frame();
  pages::SetSleep(true);
  s.m.Frame();
  EXPECT_EQ(s.io.Lights(), OFF);
  s.m.TapAt(100, 700);
  s.m.Frame();
  EXPECT_EQ(s.io.Lights(), IDLE);
  s.ExpectAwake("press in a sleep over the saver");
}

// The button's first key wakes the machine and is consumed: held on, it
// gives the customer page no key (a key there would show its cursor).
TEST(SleepScreen, AHardwareButtonWakesAndIsConsumed) {
  sleepingmachine s;
  s.Sleep();
  s.m.Wait(100);
  s.io.Press(3);
  s.m.Wait(50);
  EXPECT_FALSE(pages::IsSleepOn());
  EXPECT_EQ(s.io.Lights(), IDLE);
  s.m.Wait(1500);  // held past the start of the repeats
  s.ExpectAwake("held button");
  s.io.Release();
  s.m.Wait(100);
  s.ExpectAwake("released button");
}

TEST(SleepScreen, WithoutATouchScreenTheLightsStayOn) {
  sleepingmachine s(false);
  pages::SetSleep(true);
  s.m.Wait(3000);
  EXPECT_EQ(s.io.Lights(), "");
  EXPECT_TRUE(pages::IsSleepOn());
}

TEST(SleepScreen, ReportsTheSleepModeToTheDataLogger) {
  pageharness m;
  dloglink link(m.Ui().Clock().Now());  // closes the socket before the machine goes
  ASSERT_TRUE(link.Listen());
  ASSERT_TRUE(link.RunUntil([&] { return LastStatusMode(link.logger) == "special boot"; }, 1000));
  pages::SetSleep(true);
  EXPECT_TRUE(link.RunUntil([&] { return LastStatusMode(link.logger) == "idle sleep"; }, 1000))
      << LastStatusMode(link.logger);
}

}  // namespace
