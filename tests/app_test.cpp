// The application's start-up, tick and shut-down as the running program
// shows them, with the simulated controller on the board's pseudo-terminal
// and the data logger, system manager and video player on their sockets.
#include <gtest/gtest.h>
#include <signal.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "screenshot/fbshot.h"
#include "support/golden.h"
#include "support/uimachine.h"
#include "touch/injector.h"

namespace {

TEST(App, StartsInOrderServesThePeersAndStopsInOrder) {
  uimachine machine;
  ASSERT_TRUE(machine.IsValid());
  ASSERT_TRUE(machine.StartController());
  ASSERT_TRUE(machine.StartPeers());
  std::unique_ptr<childprocess> ui = machine.StartUi();
  ASSERT_TRUE(ui->WaitFor("Ready\n", 60000, true)) << ui->Err();
  // The controller's start-up handshake and information read, over the
  // pseudo-terminal, run from the tick.
  ASSERT_TRUE(ui->WaitFor("Information read\r\n", 30000)) << ui->Out();
  ASSERT_TRUE(machine.DataLogger().WaitFor("connected", 30000)) << machine.DataLogger().Out();
  ASSERT_TRUE(machine.VideoPlayer().WaitFor("mode ", 30000)) << machine.VideoPlayer().Out();
  machine.VideoPlayer().Pump(100);
  const size_t uVideoBefore = machine.VideoPlayer().Out().size();

  ui->Signal(SIGTERM);
  ASSERT_EQ(ui->Wait(30000), 0) << ui->Err();

  const std::string& sErr = ui->Err();
  const size_t uStartup = sErr.find("Startup: QrQ 1.36.001 \n");
  const size_t uReady = sErr.find("Ready\n");
  const size_t uClean = sErr.find("Clean shutdown\n");
  ASSERT_NE(uStartup, std::string::npos) << sErr;
  EXPECT_LT(uStartup, uReady);
  EXPECT_LT(uReady, uClean);
  EXPECT_EQ(uClean + 15, sErr.size()) << sErr;  // the last line
  for (const char* psz : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
    EXPECT_EQ(sErr.find(psz), std::string::npos) << sErr;

  const std::string& sOut = ui->Out();
  const size_t uSuccess = sOut.find("Success!\r\n");
  ASSERT_NE(uSuccess, std::string::npos) << sOut;
  EXPECT_LT(uSuccess, sOut.find("System ready\r\n"));
  EXPECT_LT(sOut.find("System ready\r\n"), sOut.find("Information read\r\n"));
  // The simulated controller has the sample machine's board.
  EXPECT_NE(sOut.find("Board 0: v3.04.112 0041C7E29D05B3F1\r\nInformation read\r\n"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("Waiting on gpio worker thread"), std::string::npos);
  machine.Controller().Pump(100);
  EXPECT_NE(machine.Controller().Err().find("rx cmd=00 "), std::string::npos) << machine.Controller().Err();

  // The video player was told to stop before the sockets closed.
  machine.VideoPlayer().Pump(300);
  EXPECT_NE(machine.VideoPlayer().Out().find("mode 0", uVideoBefore), std::string::npos)
      << machine.VideoPlayer().Out().substr(uVideoBefore);

  // The first two sold-out lines and the six buttons were made inputs.
  const tmproot& root = machine.Root();
  for (int iId : {60, 61, 70, 71, 72, 73, 74, 75}) {
    SCOPED_TRACE(iId);
    EXPECT_EQ(root.ReadFile("/sys/class/gpio/gpio" + std::to_string(iId) + "/direction"), std::string("in", 3));
  }
  EXPECT_EQ(root.ReadFile("/sys/class/gpio/gpio62/direction"), "");
}

// SIGINT and SIGTERM blocked in the set of a thread, from its status file.
bool BlocksQuitSignals(const std::string& sStatus) {
  std::ifstream in(sStatus);
  std::string sLine;
  while (std::getline(in, sLine)) {
    if (sLine.rfind("SigBlk:", 0) != 0) continue;
    const unsigned long long uMask = std::stoull(sLine.substr(7), nullptr, 16);
    const unsigned long long uQuit = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
    return (uMask & uQuit) == uQuit;
  }
  return false;
}

// The framebuffer pan thread, the GPIO thread and the image loader all run
// with the signals blocked, so a stop request always reaches the main loop.
TEST(App, OnlyTheMainThreadTakesTheQuitSignals) {
#ifdef QUORLO_EMULATOR
  GTEST_SKIP() << "the emulator runs threads of its own in the program's process";
#endif
  uimachine machine;
  ASSERT_TRUE(machine.IsValid());
  ASSERT_TRUE(machine.StartController());
  std::unique_ptr<childprocess> ui = machine.StartUi();
  ASSERT_TRUE(ui->WaitFor("Ready\n", 60000, true)) << ui->Err();
  const std::string sTasks = "/proc/" + std::to_string(ui->Pid()) + "/task";
  DIR* pDir = opendir(sTasks.c_str());
  ASSERT_NE(pDir, nullptr);
  unsigned uWorkers = 0;
  while (struct dirent* pEnt = readdir(pDir)) {
    const std::string sTid = pEnt->d_name;
    if (sTid == "." || sTid == "..") continue;
    SCOPED_TRACE(sTid);
    const bool bMain = sTid == std::to_string(ui->Pid());
    EXPECT_EQ(BlocksQuitSignals(sTasks + "/" + sTid + "/status"), !bMain);
    if (!bMain) ++uWorkers;
  }
  closedir(pDir);
  EXPECT_GE(uWorkers, 2u);  // at least the pan and GPIO threads
  ui->Signal(SIGTERM);
  EXPECT_EQ(ui->Wait(30000), 0);
}

// The splash is the first picture on the display and stays there through
// the start-up: a run that stops at the controller's serial port (after the
// splash, long before the window manager) leaves it in every buffer. Once
// the main page is current the window manager's frames replace it.
// Until each of the three buffers holds something other than the splash,
// or 10 s have passed: on a loaded test machine the first three frames of
// the customer page can take longer than the usual few hundred ms.
void WaitForTheSplashToGo(uimachine& machine, childprocess& ui) {
  fbshot::image splash;
  std::string sErr;
  if (!fbshot::ReadPng(QUORLO_FIXTURES "/pages/splash.png", true, splash, sErr)) return;
  for (int i = 0; i < 100; ++i) {
    bool bSplash = false;
    for (int iBuffer = 0; iBuffer < 3 && !bSplash; ++iBuffer) {
      fbshot::image shot;
      bSplash = fbshot::Capture(machine.Root().Path("/dev/fb0"), iBuffer, shot, sErr) && shot.pixels == splash.pixels;
    }
    if (!bSplash) return;
    ui.Pump(100);
  }
}

TEST(App, TheSplashShowsUntilTheFirstFrame) {
  for (bool bController : {false, true}) {
    SCOPED_TRACE(bController);
    uimachine machine;
    ASSERT_TRUE(machine.IsValid());
    if (bController) {
      ASSERT_TRUE(machine.StartController());
    }
    std::unique_ptr<childprocess> ui = machine.StartUi();
    if (bController) {
      ASSERT_TRUE(ui->WaitFor("Ready\n", 60000, true)) << ui->Err();
      ui->Pump(300);
      WaitForTheSplashToGo(machine, *ui);
    } else {
      ASSERT_EQ(ui->Wait(60000), 1) << ui->Err();
    }
    for (int iBuffer = 0; iBuffer < 3; ++iBuffer) {
      SCOPED_TRACE(iBuffer);
      fbshot::image shot;
      std::string sErr;
      ASSERT_TRUE(fbshot::Capture(machine.Root().Path("/dev/fb0"), iBuffer, shot, sErr)) << sErr;
      if (!bController) {
        EXPECT_TRUE(MatchesGolden("pages/splash", shot.pixels, shot.uWidth, shot.uHeight));
      } else {
        // The customer page has replaced the splash in every buffer.
        EXPECT_FALSE(MatchesGolden("pages/splash", shot.pixels, shot.uWidth, shot.uHeight));
        EXPECT_LT(std::count(shot.pixels.begin(), shot.pixels.end(), 0xFF000000u),
                  static_cast<long>(shot.pixels.size()));
      }
    }
    if (bController) {
      ui->Signal(SIGTERM);
      EXPECT_EQ(ui->Wait(30000), 0) << ui->Err();
    }
  }
}

// The background image loader has gone quiet: no new "Loading" line for a
// second, so the screen no longer changes as pictures arrive.
void WaitForImages(childprocess& ui) {
  size_t uSeen = std::string::npos;
  for (int i = 0; i < 120; ++i) {
    const size_t uNow = ui.Out().rfind("Loading ");
    if (uNow == uSeen && ui.Out().find('\n', uNow) != std::string::npos) return;
    uSeen = uNow;
    ui.Pump(1000);
  }
}

::testing::AssertionResult ScreenIs(uimachine& machine, childprocess& ui, const std::string& sGolden) {
  WaitForImages(ui);
  fbshot::image shot;
  std::string sErr;
  if (!fbshot::Capture(machine.Root().Path("/dev/fb0"), -1, shot, sErr)) return ::testing::AssertionFailure() << sErr;
  return MatchesGolden(sGolden, shot.pixels, shot.uWidth, shot.uHeight);
}

// A customer taps a brand and then a size on the screen: the controller is
// told to dispense on slot 0 with the brand's valve and its water, the screen
// shows the pour, and when the portion is done the data logger receives the
// dispense and the screen returns to the choice.
TEST(App, ABrandAndASizeTappedOnTheScreenPourAndAreLogged) {
  uimachine machine;
  ASSERT_TRUE(machine.IsValid());
  ASSERT_TRUE(machine.StartController());
  ASSERT_TRUE(machine.StartPeers());
  touchsim::injector touch;
  ASSERT_TRUE(touch.Open(machine.Root().Path("/dev/input/event0")));
  std::unique_ptr<childprocess> ui = machine.StartUi();
  ASSERT_TRUE(ui->WaitFor("Ready\n", 60000, true)) << ui->Err();
  ASSERT_TRUE(ui->WaitFor("Sending delays\r\n", 30000)) << ui->Out();
  ASSERT_TRUE(machine.DataLogger().WaitFor("<dispstatus>", 30000)) << machine.DataLogger().Out();
  EXPECT_TRUE(ScreenIs(machine, *ui, "app/pour-before"));

  // Panel pixels of the portrait screen: the first brand, then the third size.
  ASSERT_TRUE(touch.Tap(723, 150));
  // The brand is chosen when the keyboard cursor moves on to the size bar.
  // The page is then drawn anew into each of the three buffers, a quarter
  // of a second a frame under emulation; a tap that came and went within
  // one of those frames would never be seen, as on a real panel.
  ASSERT_TRUE(ui->WaitFor("UpdateCursor 2,", 10000)) << ui->Out();
  ui->Pump(1000);
  ASSERT_TRUE(touch.Tap(123, 328));
  ASSERT_TRUE(ui->WaitFor("Starting dispense 0\r\n", 10000)) << ui->Out();
  machine.Controller().Pump(200);
  const std::string& sFrames = machine.Controller().Err();
  const size_t uDispense = sFrames.find("rx cmd=05 ");
  ASSERT_NE(uDispense, std::string::npos) << sFrames;
  // Slot 0 with the water valve 0 and the brand's valve 2, the other five unused.
  EXPECT_NE(sFrames.find(": B1 FB 05 14 ", uDispense), std::string::npos) << sFrames.substr(uDispense, 120);
  EXPECT_NE(sFrames.find(" 00 02 FF FF FF FF FF ", uDispense), std::string::npos) << sFrames.substr(uDispense, 120);
  EXPECT_TRUE(ScreenIs(machine, *ui, "app/pour-during"));

  ASSERT_TRUE(machine.DataLogger().WaitFor("<dispense>", 60000)) << machine.DataLogger().Out();
  const std::string& sLog = machine.DataLogger().Out();
  const size_t uDoc = sLog.find("<dispense>");
  const std::string sDoc = sLog.substr(uDoc, sLog.find("</dispense>", uDoc) - uDoc);
  EXPECT_NE(sDoc.find("<type>normal</type><size>3</size>"), std::string::npos) << sDoc;
  EXPECT_NE(sDoc.find("<index>0</index><role>water</role>"), std::string::npos) << sDoc;
  EXPECT_NE(sDoc.find("<index>2</index><role>brand</role>"), std::string::npos) << sDoc;
  ui->Pump(500);
  EXPECT_TRUE(ScreenIs(machine, *ui, "app/pour-after"));

  ui->Signal(SIGTERM);
  EXPECT_EQ(ui->Wait(30000), 0) << ui->Err();
}

}  // namespace
