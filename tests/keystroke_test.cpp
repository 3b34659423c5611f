#include "keystroke.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "linux/gpio.h"
#include "linux/linuxsyscfg.h"
#include "support/fakeclock.h"
#include "support/tmproot.h"
#include "sysfs/fakesysfs.h"

namespace {

// Export ids of the board fixture: Button1..6 are 70..75. Bit i of the button
// mask is the line Button(map[i] + 1), active low.
const uint32_t BUTTON_MAP[6] = {0, 3, 5, 2, 4, 1};
uint32_t LineOfBit(int iBit) { return 70 + BUTTON_MAP[iBit]; }

struct keyevent {
  uint32_t uAtMs;  // since the start of the run
  uint32_t uKey;
  bool operator==(const keyevent& o) const { return uAtMs == o.uAtMs && uKey == o.uKey; }
};
std::ostream& operator<<(std::ostream& os, const keyevent& e) { return os << e.uKey << "@" << e.uAtMs; }

class Keystroke : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    ASSERT_TRUE(sysfssim::MakeGpioControl());
    for (uint32_t i = 70; i <= 75; ++i) ASSERT_TRUE(sysfssim::MakeGpioLine(i, true));
    ASSERT_TRUE(m_root.InstallFixture("board-dispenser.xml", "/var/system.xml"));
    syscfg::Load();
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    gpio::Stop();
    testing::internal::GetCapturedStdout();
    syscfg::Free();
    sysfssim::ReleaseGpioControl();
  }
  void Start() {
    gpio::Start();
    keystroke::Init();
  }
  // Sets the buttons of the mask pressed and the others released, then waits
  // (real time) until the GPIO worker has read the new mask.
  static void Buttons(uint32_t uMask) {
    for (int i = 0; i < 6; ++i) sysfssim::SetGpioLevel(LineOfBit(i), !(uMask >> i & 1u));
    for (int i = 0; i < 6000 && gpio::GetButtons() != uMask; ++i) usleep(5000);
    ASSERT_EQ(gpio::GetButtons(), uMask);
  }
  // Ticks every millisecond for uMs, taking keys after each tick as a page
  // would; returns the keys with their time since m_uRunStart.
  std::vector<keyevent> Run(uint32_t uMs) {
    std::vector<keyevent> keys;
    for (uint32_t i = 0; i < uMs; ++i) {
      keystroke::Tick();
      if (uint32_t uKey = keystroke::GetKey()) keys.push_back({m_clock.Now() - m_uRunStart, uKey});
      m_clock.Advance(1);
    }
    return keys;
  }
  // Brings the machine from start-up to idle with nothing pressed.
  void Settle() {
    Buttons(0);
    Run(30);
  }

  tmproot m_root;
  fakeclock m_clock{5000};
  uint32_t m_uRunStart = 5000;
};

TEST_F(Keystroke, FirstTickTracesTheInitialState) {
  Start();
  testing::internal::CaptureStdout();
  keystroke::Tick();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Keystroke 65535=>0\n");
}

TEST_F(Keystroke, PressIsDebouncedAndTakenOnce) {
  Start();
  Settle();
  // A 20 ms press is a bounce: no key.
  Buttons(0x04);
  EXPECT_TRUE(Run(20).empty());
  Buttons(0);
  EXPECT_TRUE(Run(40).empty());
  EXPECT_TRUE(keystroke::IsKeyHeld(0));

  testing::internal::CaptureStdout();
  Buttons(0x04);
  m_uRunStart = m_clock.Now();
  EXPECT_EQ(Run(100), (std::vector<keyevent>{{25, 3}}));
  EXPECT_TRUE(keystroke::IsKeyHeld(3));
  EXPECT_EQ(keystroke::GetLastActivity(), m_clock.Now());  // now while held
  // A bounce of under 25 ms during the release does not end the press.
  Buttons(0);
  Run(10);
  Buttons(0x04);
  Run(10);
  EXPECT_TRUE(keystroke::IsKeyHeld(3));
  Buttons(0);
  Run(40);
  const uint32_t uReleased = m_clock.Now() - 40 + 25;
  EXPECT_TRUE(keystroke::IsKeyHeld(0));
  EXPECT_EQ(keystroke::GetLastActivity(), uReleased);
  std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(sOut.find("key down 3\n"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("key up 3\n"), std::string::npos) << sOut;
  EXPECT_EQ(sOut.find("key down 3\n"), sOut.rfind("key down 3\n")) << sOut;  // one press only
}

// A key held for 6 s: once at the press, every 250 ms from 0.5 s, every
// 100 ms from 5 s (the press is at 25 ms, after the debounce).
TEST_F(Keystroke, HeldKeyRepeatsSlowThenFast) {
  Start();
  Settle();
  Buttons(0x01);
  m_uRunStart = m_clock.Now();
  std::vector<keyevent> expected = {{25, 1}};
  for (uint32_t t = 525; t <= 5025; t += 250) expected.push_back({t, 1});
  // At 5025 the fast mode begins; its first repeat is due 100 ms after that.
  for (uint32_t t = 5125; t < 6000; t += 100) expected.push_back({t, 1});
  EXPECT_EQ(Run(6000), expected);
}

TEST_F(Keystroke, TwoKeysAtOnceGiveTheLowerOnly) {
  Start();
  Settle();
  testing::internal::CaptureStdout();
  Buttons((1u << 1) | (1u << 4));  // keys 2 and 5
  m_uRunStart = m_clock.Now();
  EXPECT_EQ(Run(100), (std::vector<keyevent>{{25, 2}}));
  // Releasing key 2 while 5 stays down ends the press; key 5 counts only
  // after everything has been released for 25 ms.
  Buttons(1u << 4);
  EXPECT_TRUE(Run(100).empty());
  EXPECT_TRUE(keystroke::IsKeyHeld(0));
  Buttons(0);
  Run(20);
  Buttons(1u << 4);
  EXPECT_TRUE(Run(100).empty());
  Buttons(0);
  Run(30);
  Buttons(1u << 4);
  m_uRunStart = m_clock.Now();
  EXPECT_EQ(Run(100), (std::vector<keyevent>{{25, 5}}));
  std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sOut.find("key down 5\n"), sOut.rfind("key down 5\n")) << sOut;
}

TEST_F(Keystroke, KeyHeldAtStartUpCountsOnlyAfterARelease) {
  sysfssim::SetGpioLevel(LineOfBit(2), false);
  gpio::Start();  // reads the lines at once
  ASSERT_EQ(gpio::GetButtons(), 0x04u);
  keystroke::Init();
  EXPECT_TRUE(Run(2000).empty());
  Buttons(0);
  Run(30);
  Buttons(0x04);
  m_uRunStart = m_clock.Now();
  EXPECT_EQ(Run(100), (std::vector<keyevent>{{25, 3}}));
}

TEST_F(Keystroke, ResetForgetsTheHeldKey) {
  Start();
  Settle();
  Buttons(0x08);
  Run(600);
  ASSERT_TRUE(keystroke::IsKeyHeld(4));
  keystroke::Reset();
  EXPECT_TRUE(keystroke::IsKeyHeld(0));
  EXPECT_EQ(keystroke::GetLastActivity(), m_clock.Now());
  EXPECT_TRUE(Run(1000).empty());  // still held: no repeat, no new press
  Buttons(0);
  Run(30);
  Buttons(0x08);
  m_uRunStart = m_clock.Now();
  EXPECT_EQ(Run(30), (std::vector<keyevent>{{25, 4}}));
}

}  // namespace
