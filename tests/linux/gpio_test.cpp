/*
 * Runs the gpio module against simulated sysfs files under a temporary root. A test creates the
 * line files, loads a board description and starts the module, whose worker thread then polls the
 * inputs. Tests change levels in the files and wait for the getters to follow, or call the setters
 * and read back the bytes written. Every test that starts the module stops it again, since the
 * fixture's teardown does not.
 */
#include "linux/gpio.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "base/os.h"
#include "base/osthread.h"
#include "linux/linuxsyscfg.h"
#include "support/tmproot.h"
#include "sysfs/fakesysfs.h"

namespace {

// Export ids of the board fixture: LCDEn 50, SO1..SO10 60..69, Button1..6 70..75.
const uint32_t LCDEN_ID = 50;
// Numbering starts at 1, so SoId(1) is 60 and SoId(10) is 69.
uint32_t SoId(int n) { return 59 + n; }
uint32_t ButtonId(int n) { return 69 + n; }

// The ids in board order with no separator, "506061" and so on up to 75, which is how successive
// writes to the export and unexport files read back.
std::string AllIds() {
  std::string s = "50";
  for (int i = 60; i <= 75; ++i) s += std::to_string(i);
  return s;
}

// SetUp makes the control files and lines before the module can open them. Starting is left to the
// test, so it can first set levels or replace the thread creation.
class Gpio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    ASSERT_TRUE(sysfssim::MakeGpioControl());
    ASSERT_TRUE(sysfssim::MakeGpioLine(LCDEN_ID, false));
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(sysfssim::MakeGpioLine(SoId(i), false));
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(sysfssim::MakeGpioLine(ButtonId(i), true));  // released
  }
  void TearDown() override {
    syscfg::Free();
    sysfssim::ReleaseGpioControl();
  }
  void Boot(const char* pszBoard = "board-dispenser.xml") {
    ASSERT_TRUE(m_root.InstallFixture(pszBoard, "/var/system.xml"));
    syscfg::Load();
  }
  // Waits (real time) until the worker has seen the line at the level: one
  // 50 ms period, with room for a loaded machine.
  static bool WaitFor(bool (*pfnGet)(int), int iIdx, bool bLevel) {
    uint32_t uStart = os::GetTimeMs();
    while (os::GetElapsedMs(uStart) < 30000) {
      if (pfnGet(iIdx) == bLevel) return true;
      usleep(5000);
    }
    return false;
  }
  // gpio::Stop reports the worker's fate on stdout; capturing it lets a test compare the message
  // and keeps it out of the test output.
  static std::string Stop() {
    testing::internal::CaptureStdout();
    gpio::Stop();
    return testing::internal::GetCapturedStdout();
  }

  tmproot m_root;
};

TEST_F(Gpio, ExportsPollsAndUnexports) {
  // Set before the start, so the very first read must already deliver it, without waiting for a
  // poll.
  sysfssim::SetGpioLevel(SoId(3), true);
  Boot();
  gpio::Start();
  EXPECT_EQ(sysfssim::Read("/sys/class/gpio/export"), AllIds());
  EXPECT_TRUE(gpio::GetInput(3));  // read at the start
  EXPECT_FALSE(gpio::GetInput(4));

  sysfssim::SetGpioLevel(SoId(4), true);
  sysfssim::SetGpioLevel(SoId(3), false);
  EXPECT_TRUE(WaitFor(gpio::GetInput, 4, true));
  EXPECT_TRUE(WaitFor(gpio::GetInput, 3, false));
  ASSERT_TRUE(m_root.WriteFile(sysfssim::GpioValuePath(SoId(4)), "x"));  // anything but "1" is low
  EXPECT_TRUE(WaitFor(gpio::GetInput, 4, false));

  EXPECT_EQ(gpio::GetButtons(), 0u);
  sysfssim::SetGpioLevel(ButtonId(4), false);
  uint32_t uStart = os::GetTimeMs();
  while (gpio::GetButtons() == 0 && os::GetElapsedMs(uStart) < 30000) usleep(5000);
  // Buttons are active low, and the mask has its own bit order: button 4 sets bit 1.
  // GetButtonInput instead takes a zero-based index and returns the raw level, so index 3 is false
  // while the button is held.
  EXPECT_EQ(gpio::GetButtons(), 0x02u);
  EXPECT_TRUE(gpio::GetButtonInput(0));
  EXPECT_FALSE(gpio::GetButtonInput(3));

  EXPECT_EQ(Stop(), "Waiting on gpio worker thread\n");
  EXPECT_EQ(sysfssim::Read("/sys/class/gpio/unexport"), AllIds());
  // Stopped: the mask stays as last read and nothing is written.
  gpio::SetOutput(0, true);
  EXPECT_EQ(sysfssim::Read(sysfssim::GpioValuePath(LCDEN_ID)), "0");
  EXPECT_TRUE(gpio::GetButtonInput(0));
}

// The worker runs with SIGINT and SIGTERM blocked, so they reach the main thread.
TEST_F(Gpio, WorkerBlocksSignals) {
  Boot();
  gpio::Start();
  bool bFound = false;
  DIR* pDir = opendir("/proc/self/task");
  ASSERT_NE(pDir, nullptr);
  while (struct dirent* pEnt = readdir(pDir)) {
    // The main thread's id equals the process id; it is skipped because its signals stay
    // unblocked.
    if (pEnt->d_name[0] == '.' || atoi(pEnt->d_name) == getpid()) continue;
    FILE* pFile = fopen((std::string("/proc/self/task/") + pEnt->d_name + "/status").c_str(), "r");
    if (!pFile) continue;
    char szLine[256];
    while (fgets(szLine, sizeof(szLine), pFile)) {
      unsigned long long uMask = 0;
      if (sscanf(szLine, "SigBlk: %llx", &uMask) == 1) {
        // SigBlk holds signal n in bit n - 1, so SIGINT (2) is 0x2 and SIGTERM (15) is 0x4000.
        EXPECT_TRUE(uMask & (1ull << (2 - 1))) << "SIGINT";
        EXPECT_TRUE(uMask & (1ull << (15 - 1))) << "SIGTERM";
        bFound = true;
      }
    }
    fclose(pFile);
  }
  closedir(pDir);
  // Without this the test would pass even if no worker thread had been found.
  EXPECT_TRUE(bFound);
  Stop();
}

TEST_F(Gpio, WritesCarryTheirTerminator) {
  Boot();
  gpio::Start();
  gpio::SetOutput(0, true);
  gpio::SetOutput(0, false);
  // The explicit length keeps the embedded NULs, at which the string would otherwise end. The
  // literal is split because \0 followed directly by 0 would be read as a single octal escape.
  EXPECT_EQ(sysfssim::Read(sysfssim::GpioValuePath(LCDEN_ID)), std::string("1\0" "0\0", 4));
  gpio::SetDirection(1, false);
  gpio::SetDirection(1, true);
  EXPECT_EQ(sysfssim::Read(sysfssim::GpioDirectionPath(SoId(1))), std::string("in\0" "out\0", 7));
  gpio::SetButtonsAsInputs();
  // Index 5 is button 6, so its direction file receives "in" from the call before and then "out".
  gpio::SetButtonOutput(5, true);
  gpio::SetButtonDirection(5, true);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(sysfssim::Read(sysfssim::GpioDirectionPath(ButtonId(i))), std::string("in", 3));
  EXPECT_EQ(sysfssim::Read(sysfssim::GpioDirectionPath(ButtonId(6))), std::string("in\0out\0", 7));
  EXPECT_EQ(sysfssim::Read(sysfssim::GpioValuePath(ButtonId(6))), std::string("1", 2));

  // Indexes past the range are ignored or read as false.
  gpio::SetOutput(11, true);
  gpio::SetDirection(11, true);
  gpio::SetButtonOutput(6, false);
  EXPECT_EQ(sysfssim::Read(sysfssim::GpioValuePath(ButtonId(1))), "1");
  EXPECT_EQ(sysfssim::Read(sysfssim::GpioDirectionPath(ButtonId(1))), std::string("in", 3));
  EXPECT_FALSE(gpio::GetInput(11));
  EXPECT_FALSE(gpio::GetButtonInput(6));
  Stop();
  // Checked after the stop because a death test forks, which is unreliable while another thread
  // runs.
  EXPECT_DEATH(gpio::SetOutput(-1, true), "");
  EXPECT_DEATH(gpio::GetButtonInput(-1), "");
}

TEST_F(Gpio, StopAfterWorkerNeverRan) {
  Boot();
  // Makes thread creation fail as if the system were out of resources. The hook is global, so it
  // is put back right after the start or later tests would get no worker either.
  osthread::vpfnCreate = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  gpio::Start();
  osthread::vpfnCreate = pthread_create;
  EXPECT_EQ(Stop(), "!!! GPIO WORKER THREAD ALREADY DEAD !!!\n");
  // The lines were exported before the thread failed, so stopping must still release them.
  EXPECT_EQ(sysfssim::Read("/sys/class/gpio/unexport"), AllIds());
}

// Lines the board does not describe read inactive (high: buttons released,
// sensors not sold out), each logged once by name; a described line reads
// as it is, and one named without a value file counts as not described.
TEST_F(Gpio, LinesMissingFromTheBoardReadInactive) {
  ASSERT_TRUE(m_root.WriteFile("/var/system.xml",
                               "<system><gpiolist><gpio><name>SO1</name><exportid></exportid>"
                               "<export>/sys/class/gpio/export</export></gpio>"
                               "<gpio><name>SO2</name><exportid>61</exportid>"
                               "<direction>/sys/class/gpio/gpio61/direction</direction>"
                               "<value>/sys/class/gpio/gpio61/value</value></gpio></gpiolist></system>"));
  // Boot is not used here, as it would install a fixture over the file just written.
  syscfg::Load();
  // LOG_PERROR also sends syslog messages to stderr, where the capture can see them.
  openlog("UI", LOG_PERROR, LOG_USER);
  testing::internal::CaptureStderr();
  gpio::Start();
  std::string sLog = testing::internal::GetCapturedStderr();
  closelog();
  // SO1 has an export file but an empty id, and SO2 has an id but no export file, so neither is
  // exported.
  EXPECT_EQ(sysfssim::Read("/sys/class/gpio/export"), "");
  EXPECT_EQ(gpio::GetButtons(), 0u);
  EXPECT_TRUE(gpio::GetInput(1));   // named, but no value file
  EXPECT_FALSE(gpio::GetInput(2));  // described and low: sold out
  for (int i = 3; i <= 10; ++i) EXPECT_TRUE(gpio::GetInput(i)) << i;
  for (const char* psz : {"LCDEn", "SO1", "SO3", "SO10", "Button1", "Button6"}) {
    const std::string sLine = std::string("GPIO ") + psz + " not configured, read as inactive\n";
    // Matching the text up to the newline keeps SO1 from being found in the line for SO10.
    size_t uAt = sLog.find(sLine);
    EXPECT_NE(uAt, std::string::npos) << psz << " in:\n" << sLog;
    if (uAt != std::string::npos) {
      EXPECT_EQ(sLog.find(sLine, uAt + 1), std::string::npos) << psz;
    }
  }
  EXPECT_EQ(sLog.find("GPIO SO2 "), std::string::npos) << sLog;
  Stop();
}

}  // namespace
