// The locked screen over the sample machine: a press outside the passcode
// keypad opens it and the next one closes it (one change per press), ten
// seconds without a touch or a button close it, a machine started locked
// or without a touch screen offers it at once, and a correct passcode
// unlocks the machine; the lights follow the keypad.
#include "pages/offpg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cfgsetting.h"
#include "dloglink.h"
#include "lighting.h"
#include "pages.h"
#include "pages/page.h"
#include "secure.h"
#include "support/boardio.h"
#include "support/pageharness.h"
#include "support/touchdev.h"
#include "support/tmproot.h"
#include "winman/refresh.h"

namespace {

// The lights at the levels set below, and all off.
const char* const IDLE = "backlight=70 nozzle=20 ribbon=40";
const char* const OFF = "backlight=0 nozzle=0 ribbon=0";

offpg& Page() {
  return *static_cast<offpg*>(static_cast<pagedefault*>(pages::GetPage(pageid::OFF))->GetScreen());
}
bool OnShow() { return winman::GetRoot(0) == &Page(); }

// Places on the screen outside the keypad's panel, and inside it off the keys.
constexpr int OUT_X = 60, OUT_Y = 60;
void PanelSpot(int& x, int& y) {
  const rect& r = Page().GetKeypad().GetPanel();
  x = r.x + 3;
  y = r.y + 3;
}

// The sample machine with a working touch screen (its device in a root of
// its own, opened before the program starts), the lights and buttons of its
// board at idle levels of 70 % screen, 20 % nozzle and 40 % ribbon.
class lockedmachine {
 public:
  explicit lockedmachine(bool bLocked = false, bool bTouch = true)
      : m_pTouch(bTouch ? new touchdev(m_devroot) : nullptr), m(Machine(bLocked)), io(m) {
    vCfgSetting.SetLightLevel(0, 0, 70);
    vCfgSetting.SetLightLevel(1, 0, 20);
    vCfgSetting.SetLightLevel(2, 0, 40);
    lighting::SetState(lighting::LIGHTING_IDLE);
    io.Lights();
  }
  static pagemachine Machine(bool bLocked) {
    pagemachine pm;
    pm.bLocked = bLocked;
    return pm;
  }
  // The locked screen shown, the lights' writes so far forgotten.
  void Show() {
    pages::ShowPage(pageid::OFF);
    m.Frame();
    io.Lights();
  }

  tmproot m_devroot;
  std::unique_ptr<touchdev> m_pTouch;
  pageharness m;
  boardio io;
};

// The press outside an open keypad closes it inside the keypad and then
// reaches the page's touch area too: it must not open the keypad again.
TEST(LockedScreen, EachPressOutsideTheKeypadMakesOneChange) {
  lockedmachine l;
  l.Show();
  ASSERT_TRUE(OnShow());
  EXPECT_FALSE(Page().IsKeypadShown());
  EXPECT_FALSE(Page().GetKeypad().IsVisible());

  int px = 0, py = 0;
  struct tapcase {
    const char* pszWhat;
    bool bInPanel;
    bool bShown;
    const char* pszLights;
  } const TAPS[] = {
      {"outside, closed: opens", false, true, IDLE},
      {"on the panel, off the keys: stays open", true, true, ""},
      {"outside, open: closes and stays closed", false, false, OFF},
      {"outside, closed: opens again", false, true, IDLE},
      {"outside, open: closes again", false, false, OFF},
  };
  for (const tapcase& t : TAPS) {
    if (t.bInPanel) PanelSpot(px, py);
    l.m.TapAt(t.bInPanel ? px : OUT_X, t.bInPanel ? py : OUT_Y);
    l.m.Frame();
    EXPECT_EQ(Page().IsKeypadShown(), t.bShown) << t.pszWhat;
    EXPECT_EQ(Page().GetKeypad().IsVisible(), t.bShown) << t.pszWhat;
    EXPECT_EQ(Page().GetKeypad().GetMode(), t.bShown ? secmode::WAKE : 0u) << t.pszWhat;
    EXPECT_EQ(l.io.Lights(), t.pszLights) << t.pszWhat;
  }
  EXPECT_EQ(l.m.Events(), (std::vector<std::string>{"security keypad WAKE ", "security keypad WAKE "}));
  EXPECT_TRUE(OnShow());
}

// The keypad closes once the idle time is past 10 s, not at 10 s itself.
TEST(LockedScreen, AnOpenKeypadClosesJustAfterTenIdleSeconds) {
  for (const uint32_t uLate : {0u, 1u}) {
    lockedmachine l;
    l.Show();
    l.m.TapAt(OUT_X, OUT_Y);
    l.m.Frame(3);  // the touch is over
    ASSERT_TRUE(Page().IsKeypadShown());
    l.io.Lights();
    l.m.Ui().Clock().Advance(uLate);
    while (pages::GetIdleTime() < 9990 + uLate) l.m.Frame();
    ASSERT_EQ(pages::GetIdleTime(), 9990 + uLate);
    EXPECT_TRUE(Page().IsKeypadShown());
    l.m.Frame();
    ASSERT_EQ(pages::GetIdleTime(), 10000 + uLate);
    EXPECT_EQ(Page().IsKeypadShown(), uLate == 0) << uLate;
    EXPECT_EQ(Page().GetKeypad().IsVisible(), uLate == 0) << uLate;
    EXPECT_EQ(l.io.Lights(), uLate ? OFF : "") << uLate;
  }
}

TEST(LockedScreen, AHardwareButtonKeepsTheKeypadOpen) {
  lockedmachine l;
  l.Show();
  l.m.TapAt(OUT_X, OUT_Y);
  EXPECT_EQ(l.io.Lights(), IDLE);
  l.m.Wait(8000);
  l.io.Press(2);
  l.m.Wait(500);
  l.io.Release();
  l.m.Wait(100);
  // 8.6 s since the touch, almost none since the button.
  l.m.Wait(9000);
  EXPECT_TRUE(Page().IsKeypadShown()) << "17.6 s after the touch, 9 s after the button";
  l.m.Wait(1100);
  EXPECT_FALSE(Page().IsKeypadShown());
  EXPECT_EQ(l.io.Lights(), OFF);
}

// Started locked, the customer page hands over to the locked screen, which
// gets STARTED and opens the keypad before the first frame.
TEST(LockedScreen, AMachineStartedLockedShowsTheKeypadFromTheFirstFrame) {
  lockedmachine l(true);
  ASSERT_EQ(secure::GetAccessState(), 0u);
  EXPECT_EQ(l.m.Current(), pages::GetPage(pageid::OFF));
  EXPECT_TRUE(OnShow());
  EXPECT_TRUE(Page().IsKeypadShown());
  EXPECT_TRUE(Page().GetKeypad().IsVisible());
  EXPECT_EQ(Page().GetKeypad().GetMode(), secmode::WAKE);
  EXPECT_TRUE(l.m.Shows("pages/locked-keypad"));
}

void Enter(lockedmachine& l, const std::string& sCode) {
  for (const char c : sCode) l.m.Tap(Page().GetKeypad().GetKey(c == '.' ? 10 : c - '0'));
  EXPECT_EQ(Page().GetKeypad().GetEntryLength(), sCode.size());
  l.m.Tap(Page().GetKeypad().GetKey(12));  // Enter
}

// A wrong passcode shows the failure look for 3 s (a press outside changes
// nothing meanwhile) and then closes the keypad, lights off; any login
// passcode unlocks, and the keypad itself moves on to the customer page.
TEST(LockedScreen, AWrongPasscodeClosesTheKeypadAndALoginPasscodeUnlocks) {
  lockedmachine l(true);
  Enter(l, "1111");
  EXPECT_TRUE(Page().GetKeypad().IsFailed());
  l.m.TapAt(OUT_X, OUT_Y);
  l.m.Wait(2900);
  EXPECT_TRUE(Page().IsKeypadShown()) << "the failure look takes every press";
  EXPECT_EQ(l.io.Lights(), "");
  l.m.Wait(200);
  EXPECT_FALSE(Page().IsKeypadShown());
  EXPECT_FALSE(Page().GetKeypad().IsVisible());
  EXPECT_EQ(l.io.Lights(), OFF);
  EXPECT_EQ(secure::GetAccessState(), 0u);

  l.m.TapAt(OUT_X, OUT_Y);
  ASSERT_TRUE(Page().IsKeypadShown());
  l.m.ClearEvents();
  Enter(l, "528.");
  l.m.Frame();
  EXPECT_NE(secure::GetAccessState(), 0u);
  EXPECT_EQ(l.m.Current(), pages::GetPage(pageid::MAIN));
  EXPECT_FALSE(OnShow());
  EXPECT_EQ(l.m.Events(), (std::vector<std::string>{"security wake as level1"}));
}

// Without a touch screen the keypad is there for the hardware buttons at
// once, and no idle time closes it.
TEST(LockedScreen, WithoutATouchScreenTheKeypadOpensAndStaysOpen) {
  lockedmachine l(false, false);
  pages::ShowPage(pageid::OFF);
  EXPECT_FALSE(Page().IsKeypadShown()) << "SHOWN closes it";
  EXPECT_EQ(l.io.Lights(), OFF);
  l.m.Frame();
  EXPECT_TRUE(Page().IsKeypadShown());
  EXPECT_EQ(l.io.Lights(), IDLE);
  l.m.Wait(60000);
  EXPECT_TRUE(Page().IsKeypadShown());
  EXPECT_TRUE(Page().GetKeypad().IsVisible());
  EXPECT_EQ(l.io.Lights(), "");
}

// The data logger hears "locked" when the locked screen is shown.
TEST(LockedScreen, ReportsTheLockedModeToTheDataLogger) {
  pageharness m;
  dloglink link(m.Ui().Clock().Now());  // closes the socket before the machine goes
  ASSERT_TRUE(link.Listen());
  ASSERT_TRUE(link.RunUntil([&] { return LastStatusMode(link.logger) == "special boot"; }, 1000));
  pages::ShowPage(pageid::OFF);
  EXPECT_TRUE(link.RunUntil([&] { return LastStatusMode(link.logger) == "locked locked"; }, 1000))
      << LastStatusMode(link.logger);
}

}  // namespace
