/*
 * Drives the backlight and LED channels against a temporary root whose brightness files stand in
 * for sysfs. A board description goes to /var/system.xml first, then syscfg::Load reads it and
 * pwm::Open picks up the channels, so that order matters. The simulated files keep each write
 * behind the one before, which lets a test check a whole sequence by a single string.
 */
#include "linux/pwm.h"

#include <gtest/gtest.h>

#include <string>

#include "linux/linuxsyscfg.h"
#include "support/tmproot.h"
#include "sysfs/fakesysfs.h"

namespace {

std::string Brightness(const char* pszChannel) {
  return sysfssim::Read(std::string("/sys/class/backlight/") + pszChannel + "/brightness");
}

class Pwm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    // Every channel of the board but "auxtsbacklight" has its file.
    for (const char* psz : {"backlight", "nozzle", "ribbon", "red", "green", "blue"})
      ASSERT_TRUE(sysfssim::MakeFile(std::string("/sys/class/backlight/") + psz + "/brightness"));
  }
  // Runs after an early ASSERT return too. A test may already have closed the channels itself, so
  // Close has to bear a second call.
  void TearDown() override {
    pwm::Close();
    syscfg::Free();
  }
  tmproot m_root;
};

TEST_F(Pwm, WritesBareDigitsScaledIntoTheRange) {
  ASSERT_TRUE(m_root.InstallFixture("board-dispenser.xml", "/var/system.xml"));
  syscfg::Load();
  pwm::Open();
  struct row {
    uint32_t uIdx;
    bool bLevel;
    uint32_t uValue;
    const char* pszChannel;
    const char* pszWritten;  // all writes so far, one after the other
  };
  const row rows[] = {
      {0, false, 37, "backlight", "37"},           // 0..100
      {1, false, 50, "nozzle", "132"},             // 10..255: 245 x 50 / 100 + 10
      {1, true, 128, "nozzle", "132132"},          // 245 x 128 / 255 + 10
      {2, false, 100, "ribbon", "255"},            // 0..255
      {2, false, 0, "ribbon", "2550"},
      {2, true, 255, "ribbon", "2550255"},
      {6, false, 50, "auxtsbacklight", ""},        // no file: nothing happens
  };
  // The rows depend on their order, since each expected string holds the earlier writes to that
  // channel. Divisions truncate: 245 x 50 / 100 is 122, plus 10 makes 132.
  for (const row& r : rows) {
    if (r.bLevel)
      pwm::SetLevel(r.uIdx, static_cast<uint8_t>(r.uValue));
    else
      pwm::SetPercent(r.uIdx, r.uValue);
    EXPECT_EQ(Brightness(r.pszChannel), r.pszWritten) << r.uIdx << " " << r.uValue;
  }
  pwm::Close();
  // After Close a valid call writes nothing, so the file still holds the first row's "37".
  pwm::SetPercent(0, 100);
  EXPECT_EQ(Brightness("backlight"), "37");
}

TEST_F(Pwm, FallingSubRangeFallsAsPercentRises) {
  ASSERT_TRUE(m_root.WriteFile("/var/system.xml",
                               "<system><pwmlist><pwm><name>nozzle</name>"
                               "<brightness>/sys/class/backlight/nozzle/brightness</brightness>"
                               "<min>100</min><max>150</max><minsp>1</minsp><maxsp>0</maxsp>"
                               "</pwm></pwmlist></system>"));
  syscfg::Load();
  pwm::Open();
  // With minsp 1 and maxsp 0 the percentage runs backwards over 100..150: 0 gives 150, 50 gives
  // 125, 100 gives 100. The channel's index comes from its name: nozzle is 1 though it stands
  // alone in the list.
  pwm::SetPercent(1, 0);
  pwm::SetPercent(1, 50);
  pwm::SetPercent(1, 100);
  EXPECT_EQ(Brightness("nozzle"), "150125100");
  pwm::SetPercent(0, 50);  // not in this board
  EXPECT_EQ(Brightness("backlight"), "");
}

TEST_F(Pwm, OutOfRangeArgumentsAreFatal) {
  // Each call runs in a child process, as it ends the program. Index 6 and 100 percent are the
  // last values accepted.
  EXPECT_EXIT(pwm::SetPercent(7, 0), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(pwm::SetPercent(0, 101), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(pwm::SetLevel(7, 0), testing::ExitedWithCode(255), "");
}

}  // namespace
