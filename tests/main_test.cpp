// The program as the machine runs it: started below a test root with the
// simulated controller and peers, its exit statuses and what it writes on
// the keep-alive pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bytewatch.h"
#include "support/uimachine.h"
#include "touch/injector.h"

namespace {

// Nothing of the sanitizers' reports: no crash, no leak, no use after free.
void ExpectNoSanitizerReport(const std::string& sErr) {
  for (const char* psz : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
    EXPECT_EQ(sErr.find(psz), std::string::npos) << sErr;
}

// Starts ui, lets it run past "Ready" for a while and stops it with the
// signal; its exit status.
int RunAndStop(childprocess& ui, int iSignal, unsigned uRunMs) {
  if (!ui.WaitFor("Ready\n", 60000, true)) return -2;
  ui.Pump(uRunMs);
  ui.Signal(iSignal);
  return ui.Wait(30000);
}

TEST(Main, ASignalEndsTheRunCleanlyAndVIsTheLastByte) {
  for (int iSignal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(iSignal);
    uimachine machine;
    ASSERT_TRUE(machine.IsValid());
    ASSERT_TRUE(machine.StartController());
    bytewatch keepalive;
    ASSERT_TRUE(keepalive.IsValid());
    std::unique_ptr<childprocess> ui = machine.StartUi({"3"}, {{3, keepalive.ChildEnd()}});
    keepalive.Start();
    EXPECT_EQ(RunAndStop(*ui, iSignal, 1500), 0) << ui->Err();
    keepalive.Join();
    EXPECT_NE(ui->Err().find("Clean shutdown\n"), std::string::npos) << ui->Err();
    ExpectNoSanitizerReport(ui->Err());

    // "k" from the first pass on, then one "V" at the very end.
    const std::string& sBytes = keepalive.Bytes();
    ASSERT_GE(sBytes.size(), 6u) << sBytes;
    EXPECT_EQ(sBytes.find_first_not_of('k'), sBytes.size() - 1) << sBytes;
    EXPECT_EQ(sBytes.back(), 'V');

    // Consecutive "k" 100 ms apart. The times are taken where the bytes are
    // read, so a busy machine shifts single ones; the median is the period.
    std::vector<double> vGaps;
    for (size_t i = 1; i + 1 < sBytes.size(); ++i) vGaps.push_back(keepalive.Times()[i] - keepalive.Times()[i - 1]);
    std::sort(vGaps.begin(), vGaps.end());
    const double dMedian = vGaps[vGaps.size() / 2];
#ifdef QUORLO_EMULATOR
    // Under the emulator a pass may take longer than the period's slack.
    EXPECT_GE(dMedian, 90.0);
    EXPECT_LE(dMedian, 200.0);
#else
    EXPECT_GE(dMedian, 97.0);
    EXPECT_LE(dMedian, 106.0);
#endif
  }
}

// The argument names the keep-alive pipe only as a plain decimal number;
// without one, or with anything else, no byte goes to any descriptor (the
// inherited pipe 3 and standard input watched).
TEST(Main, KeepAliveOnlyOnTheDescriptorTheArgumentNames) {
  struct row {
    std::vector<std::string> vArgs;
    bool bKeepAlive;
    bool bComplaint;  // "Invalid keep-alive descriptor" at error level
  };
  const row ROWS[] = {
      {{}, false, false},     {{"3"}, true, false},   {{"abc"}, false, true},
      {{"7x"}, false, true},  {{"-1"}, false, true},  {{""}, false, true},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(r.vArgs.empty() ? "(none)" : "\"" + r.vArgs[0] + "\"");
    uimachine machine;
    ASSERT_TRUE(machine.IsValid());
    ASSERT_TRUE(machine.StartController());
    bytewatch pipe3, stdin0(true);
    ASSERT_TRUE(pipe3.IsValid() && stdin0.IsValid());
    std::unique_ptr<childprocess> ui = machine.StartUi(r.vArgs, {{3, pipe3.ChildEnd()}, {0, stdin0.ChildEnd()}});
    pipe3.Start();
    stdin0.Start();
    EXPECT_EQ(RunAndStop(*ui, SIGTERM, 300), 0) << ui->Err();
    pipe3.Join();
    stdin0.Join();
    EXPECT_EQ(stdin0.Bytes(), "");
    if (r.bKeepAlive) {
      EXPECT_EQ(pipe3.Bytes().substr(0, 1), "k");
      EXPECT_EQ(pipe3.Bytes().back(), 'V');
    } else {
      EXPECT_EQ(pipe3.Bytes(), "");
    }
    EXPECT_EQ(ui->Err().find("Invalid keep-alive descriptor") != std::string::npos, r.bComplaint) << ui->Err();
  }
}

// Each start-up failure ends with its status and message, releases what was
// started, and never reaches "Ready".
TEST(Main, StartUpFailuresEndWithTheirStatus) {
  enum failure { NO_CONTROLLER, NO_MODEL, NO_FRAMEBUFFER };
  struct row {
    failure eCase;
    int iStatus;
    const char* pszMessage;    // the serial one ends in the board's device path
    const char* pszKeepAlive;  // bytes on the pipe: "V" once the run returned
  };
  const row ROWS[] = {
      {NO_CONTROLLER, 1, "Error opening serial ", "V"},
      {NO_MODEL, 1, "Error reading model configuration\n", "V"},
      {NO_FRAMEBUFFER, 255, "Error opening framebuffers\n", ""},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(r.eCase);
    uimachine machine;
    ASSERT_TRUE(machine.IsValid());
    const tmproot& root = machine.Root();
    std::string sMessage = r.pszMessage;
    if (r.eCase == NO_CONTROLLER) {
      sMessage += root.Path("/dev/ttymxc1") + "\n";
    } else {
      ASSERT_TRUE(machine.StartController());
    }
    if (r.eCase == NO_MODEL) {
      ASSERT_EQ(unlink(root.Path("/etc/quorlo/conf.xml").c_str()), 0);
    } else if (r.eCase == NO_FRAMEBUFFER) {
      std::string sBoard = root.ReadFile("/var/system.xml");
      const std::string sFb = root.Path("/dev/fb0");
      ASSERT_NE(sBoard.find(sFb), std::string::npos);
      sBoard.replace(sBoard.find(sFb), sFb.size(), root.Path("/nodir/fb0"));
      ASSERT_TRUE(root.WriteFile("/var/system.xml", sBoard));
    }
    bytewatch keepalive;
    std::unique_ptr<childprocess> ui = machine.StartUi({"3"}, {{3, keepalive.ChildEnd()}});
    keepalive.Start();
    EXPECT_EQ(ui->Wait(60000), r.iStatus) << ui->Err();
    keepalive.Join();
    const std::string& sErr = ui->Err();
    EXPECT_NE(sErr.find(sMessage), std::string::npos) << sErr;
    EXPECT_EQ(sErr.find("Ready\n"), std::string::npos) << sErr;
    EXPECT_EQ(sErr.find("Clean shutdown"), std::string::npos) << sErr;
    EXPECT_EQ(keepalive.Bytes(), r.pszKeepAlive);
    ExpectNoSanitizerReport(sErr);
    if (r.iStatus == 1) {
      // The GPIO thread was stopped on the way out.
      EXPECT_NE(ui->Out().find("Waiting on gpio worker thread"), std::string::npos) << ui->Out();
    } else {
      EXPECT_EQ(sErr.find("Startup:"), std::string::npos) << sErr;
    }
  }
}

// Milliseconds of the monotonic clock, as the keep-alive watch stamps bytes.
double MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A technician opens the passcode keypad on the customer screen by the
// hidden gesture (a finger drawn along the top edge of the portrait screen
// from the right corner to the left one and rested there, then taps in the
// four corners) and types the level-6 passcode of the sample machine: the
// keep-alive says "k" until then, exactly one "V" at the login, and nothing
// more until the "V" of the exit.
TEST(Main, AServiceLoginSendsOneVAndTheExitTheOther) {
  uimachine machine;
  ASSERT_TRUE(machine.IsValid());
  ASSERT_TRUE(machine.StartController());
  touchsim::injector touch;
  ASSERT_TRUE(touch.Open(machine.Root().Path("/dev/input/event0")));
  bytewatch keepalive;
  ASSERT_TRUE(keepalive.IsValid());
  std::unique_ptr<childprocess> ui = machine.StartUi({"3"}, {{3, keepalive.ChildEnd()}});
  keepalive.Start();
  ASSERT_TRUE(ui->WaitFor("Ready\n", 60000, true)) << ui->Err();
  // The start-up's long passes are over once the controller has its delays.
  ASSERT_TRUE(ui->WaitFor("Sending delays\r\n", 30000)) << ui->Out();
  ui->Pump(1000);

  // Raw positions are the 1024 x 768 control coordinates: x 876 and up is
  // the top edge of the portrait screen (column 6 of the gesture cells), y
  // 616 and up its right side (row 4), y below 154 its left side (row 0).
  ASSERT_TRUE(touch.Press(950, 700));
  ui->Pump(300);
  for (int y : {550, 400, 250, 80}) {  // rows 3 to 0, each seen by a frame or more
    ASSERT_TRUE(touch.Move(950, y));
    ui->Pump(600);
  }
  ui->Pump(1800);  // rested at the top-left corner
  ASSERT_TRUE(touch.Release());
  ui->Pump(300);
  for (const auto& p : {std::pair<int, int>{950, 700}, {950, 80}, {40, 40}, {40, 740}}) {
    ASSERT_TRUE(touch.Tap(p.first, p.second));
    ui->Pump(250);
  }
  ASSERT_TRUE(ui->WaitFor("gest 15\n", 10000)) << ui->Out();

  // The keypad, centred on the screen: keys 9, 0, 8, 4 and Enter.
  const double dBeforeLogin = MonotonicMs();
  for (const auto& p : {std::pair<int, int>{615, 438}, {291, 276}, {615, 330}, {507, 222}, {345, 546}}) {
    ASSERT_TRUE(touch.Tap(p.first, p.second));
    ui->Pump(250);
  }
  ui->Pump(1500);
  const double dBeforeExit = MonotonicMs();
  ui->Signal(SIGTERM);
  EXPECT_EQ(ui->Wait(30000), 0) << ui->Err();
  keepalive.Join();
  ExpectNoSanitizerReport(ui->Err());

  const std::string& sBytes = keepalive.Bytes();
  const size_t uV = sBytes.find('V');
  ASSERT_NE(uV, std::string::npos) << sBytes;
  EXPECT_GE(uV, 20u) << sBytes;  // "k" all along the gesture
  EXPECT_EQ(sBytes.find_first_not_of('k'), uV) << sBytes;
  EXPECT_EQ(sBytes.substr(uV), "VV") << sBytes;
  EXPECT_GT(keepalive.Times()[uV], dBeforeLogin);
  EXPECT_LT(keepalive.Times()[uV], dBeforeExit);
  EXPECT_GT(keepalive.Times().back(), dBeforeExit);
}

}  // namespace
