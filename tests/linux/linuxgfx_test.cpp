// The screen: GPU and framebuffer start-up and its refusals, the flip cycle
// of the three buffers, the pan thread and shut-down, on the simulated
// framebuffer device and the software GPU library.
#include <dirent.h>
#include <gtest/gtest.h>

#include "linux/linuxsyscfg.h"
#include "support/tmproot.h"
#include <stdlib.h>
#include <syslog.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/os.h"
#include "linux/fbsim.h"
#include "linux/galsim.h"
#include "linux/linuxgfx.h"

namespace {

// How long a wait for the pan thread may take before the test counts as hung.
constexpr uint32_t WAIT_MS = 30000;

bool WaitFlipDone(linuxgfx& screen) {
  for (uint32_t k = 0; k < WAIT_MS && !screen.IsFlipDone(); ++k) usleep(1000);
  return screen.IsFlipDone();
}

int OpenFds() {
  int n = 0;
  DIR* pDir = opendir("/proc/self/fd");
  if (!pDir) return -1;
  while (readdir(pDir)) ++n;
  closedir(pDir);
  return n;
}

// The descriptor the next open will get.
int NextFd() {
  int iFd = dup(0);
  close(iFd);
  return iFd;
}

class LinuxGfx : public testing::Test {
 protected:
  tmproot m_root;
  void SetUp() override {
    openlog("UI", LOG_PERROR, LOG_USER);
    galsim::Reset();
    fbsim::Reset();
    const char* pszTmp = getenv("TMPDIR");
    m_sDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/linuxgfx-XXXXXX";
    ASSERT_NE(mkdtemp(&m_sDir[0]), nullptr);
    m_sPath = m_sDir + "/fb0";
    // The board description names the framebuffer, as on the machine.
    ASSERT_TRUE(m_root.WriteBoard("<fb>" + m_sPath + "</fb>"));
    syscfg::Load();
  }
  void TearDown() override {
    gfx::Shutdown();
    syscfg::Free();
    fbsim::HoldPans(false);
    unlink(m_sPath.c_str());
    rmdir(m_sDir.c_str());
  }
  // Runs gfx::Init and returns what it logged.
  std::string Init(bool bWant) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    m_sFd = std::to_string(NextFd());  // after the captures took theirs
    bool bOk = gfx::Init();
    m_sOut = testing::internal::GetCapturedStdout();
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bOk, bWant) << sErr;
    return sErr;
  }

  std::string m_sDir, m_sPath, m_sOut, m_sFd;
};

}  // namespace

// Every refusal is logged with its own line and leaves nothing behind: no
// GPU object, no video memory, no descriptor, no mapping.
TEST_F(LinuxGfx, EveryStartUpRefusalLogsItsLineAndLeavesNothingOpen) {
  struct refusalcase {
    const char* pszName;
    std::function<void()> setup;
    std::string sLine;  // "@" stands for the device's descriptor
  };
  const std::vector<refusalcase> cases = {
      {"os", [] { galsim::FailCall("gcoOS_Construct", -3); }, "UI: linuxgfx: gcoOS_Construct -3\n"},
      {"hal", [] { galsim::FailCall("gcoHAL_Construct", -3); }, "UI: linuxgfx: gcoHAL_Construct -3\n"},
      {"hw", [] { galsim::FailCall("gcoHAL_SetHardwareType", -13); }, "UI: linuxgfx: gcoHAL_SetHardwareType -13\n"},
      {"2d", [] { galsim::FailCall("gcoHAL_Get2DEngine", -2); }, "UI: linuxgfx: gcoHAL_Get2DEngine -2\n"},
      {"open", [] { fbsim::Refuse(fbsim::STEP_OPEN, 1, ENOENT); }, "UI: linuxgfx: Couldn't open $\n"},
      {"fix1", [] { fbsim::Refuse(fbsim::STEP_GET_FIX); },
       "UI: linuxgfx(@): Input/output error getting fixed info 1\n"},
      {"var1", [] { fbsim::Refuse(fbsim::STEP_GET_VAR); },
       "UI: linuxgfx(@): Input/output error getting variable info 1\n"},
      {"nopan",
       [] {
         fbsim::config c;
         c.uYPanStep = 0;
         fbsim::Configure(c);
       },
       "UI: linuxgfx(@): Frame buffer does not support vertical pan\n"},
      {"put", [] { fbsim::Refuse(fbsim::STEP_PUT_VAR, 1, EINVAL); },
       "UI: linuxgfx(@): Invalid argument setting variable info\n"},
      {"fix2", [] { fbsim::Refuse(fbsim::STEP_GET_FIX, 2); },
       "UI: linuxgfx(@): Input/output error getting fixed info 2\n"},
      {"var2", [] { fbsim::Refuse(fbsim::STEP_GET_VAR, 2); },
       "UI: linuxgfx(@): Input/output error getting variable info 2\n"},
      {"multi",
       [] {
         fbsim::config c;
         c.uMaxBuffers = 2;
         fbsim::Configure(c);
       },
       "UI: linuxgfx(@): Cannot multi buffer\n"},
      {"depth",
       [] {
         fbsim::config c;
         c.bKeepDepth = true;
         fbsim::Configure(c);
       },
       "UI: linuxgfx(@): Wrong depth\n"},
      {"map", [] { fbsim::Refuse(fbsim::STEP_MAP, 1, ENOMEM); },
       "UI: linuxgfx(@): Cannot allocate memory mapping framebuffer mmap(00000000,9437184,3,1,@,0)\n"},
  };
  for (const refusalcase& c : cases) {
    SCOPED_TRACE(c.pszName);
    galsim::Reset();
    fbsim::Reset();
    c.setup();
    int iFds = OpenFds();
    std::string sLog = Init(false);
    std::string sWant = c.sLine;
    for (size_t i; (i = sWant.find('@')) != std::string::npos;) sWant.replace(i, 1, m_sFd);
    if (sWant.find('$') != std::string::npos) sWant.replace(sWant.find('$'), 1, m_sPath);
    EXPECT_NE(sLog.find(sWant), std::string::npos) << sLog;
    EXPECT_EQ(gfx::GetScreen(0), nullptr);
    EXPECT_EQ(galsim::LiveObjects(), 0u);
    EXPECT_EQ(galsim::LiveBytes(), 0u);
    EXPECT_EQ(fbsim::OpenCount(), 0u);
    EXPECT_EQ(fbsim::MapCount(), 0u);
    EXPECT_EQ(OpenFds(), iFds);
    EXPECT_EQ(vLinuxGfx.GetFd(), -1);
  }
}

TEST_F(LinuxGfx, FailuresAfterTheMappingAreLoggedAndStartUpGoesOn) {
  galsim::FailCall("gco2D_SetKernelSize", -1);
  galsim::FailCall("gco2D_SetFilterType", -13);
  fbsim::Refuse(fbsim::STEP_LOCAL_ALPHA);
  std::string sLog = Init(true);
  const std::string& sFd = m_sFd;
  EXPECT_NE(sLog.find("UI: linuxgfx: gco2D_SetKernelSize -1\n"), std::string::npos);
  EXPECT_NE(sLog.find("UI: linuxgfx: gco2D_SetFilterType -13\n"), std::string::npos);
  EXPECT_NE(sLog.find("UI: linuxgfx(" + sFd + "): Input/output error enabling local alpha\n"), std::string::npos);
  EXPECT_NE(gfx::GetScreen(0), nullptr);
}

// A visible height of 600 with a pan step of 16 gives spans of 608 rows.
// Open shows buffer 0 and draws into buffer 1; each flip moves both on.
TEST_F(LinuxGfx, TheThreeBuffersCycleOneFlipAtATime) {
  fbsim::config c;
  c.uYres = 600;
  c.uYPanStep = 16;
  fbsim::Configure(c);
  galsim::EnableLog(true);
  std::string sLog = Init(true);
  const std::string& sFd = m_sFd;
  for (const char* psz : {"): Opened ", "): Frame buffer resolution= 1024,600 (1024,1824)\n", "): Buffer span =608\n",
                          "): line length=4096\n", "): Frame buffer phy=80000000\n"})
    EXPECT_NE(sLog.find("UI: linuxgfx(" + sFd + psz), std::string::npos) << psz << sLog;
  std::vector<galsim::galcall> log = galsim::GetLog();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[2].args, (std::vector<int64_t>{2}));  // the 2D core
  EXPECT_EQ(log[4].sName, "gco2D_SetKernelSize");
  EXPECT_EQ(log[4].args, (std::vector<int64_t>{9, 9}));
  EXPECT_EQ(log[5].args, (std::vector<int64_t>{0}));

  linuxgfx* pScreen = gfx::GetScreen(0);
  ASSERT_EQ(pScreen, &vLinuxGfx);
  EXPECT_EQ(gfx::GetScreen(1), nullptr);
  EXPECT_EQ(pScreen->GetSpan(), 608u);
  EXPECT_EQ(pScreen->GetFrameBytes(), 608u * 4096u);
  EXPECT_EQ(pScreen->GetFlags(), GFXDC_GPU);
  EXPECT_EQ(pScreen->GetWidth(), 1024u);
  EXPECT_EQ(pScreen->GetHeight(), 600u);
  EXPECT_EQ(pScreen->GetStride(), 1024);
  char szBuffers[64];
  snprintf(szBuffers, sizeof(szBuffers), "Buffers %08X %08X %08X\r\n",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(pScreen->GetBuffer(0))),
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(pScreen->GetBuffer(1))),
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(pScreen->GetBuffer(2))));
  EXPECT_EQ(m_sOut, szBuffers);
  uint32_t uEnable = 0, uInPixel = 0;
  ASSERT_TRUE(fbsim::GetLocalAlpha(&uEnable, &uInPixel));
  EXPECT_EQ(uEnable, 1u);
  EXPECT_EQ(uInPixel, 1u);

  ASSERT_TRUE(fbsim::WaitPansDone(1, WAIT_MS));
  std::vector<uint32_t> want = {0};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    uint32_t uShown = i % 3, uDraw = (i + 1) % 3;
    EXPECT_TRUE(WaitFlipDone(*pScreen));
    EXPECT_EQ(fbsim::PanOffsets(), want);
    EXPECT_EQ(pScreen->GetShown(), uShown);
    EXPECT_EQ(pScreen->GetPixels(), pScreen->GetBuffer(uDraw));
    EXPECT_EQ(pScreen->GetGpuAddr(), 0x80000000u + uDraw * 608u * 4096u);
    // The GPU draws into the drawing buffer through the mapping.
    pScreen->SetBgColorOp(0xFF000000u | (i + 1), GFXMOV);
    rect r{0, 0, 1024, 600};
    pScreen->FillRect(r);
    EXPECT_EQ(pScreen->GetBuffer(uDraw)[600 * 1024 - 1], 0xFF000000u | (i + 1));
    pScreen->BeginFrame(0);
    pScreen->Flip();
    want.push_back(((i + 1) % 3) * 608u);
    ASSERT_TRUE(fbsim::WaitPansDone(static_cast<uint32_t>(want.size()), WAIT_MS));
  }
}

// A long run keeps counting pans without keeping every offset: the
// simulated device's memory stays bounded at 100 flips a second.
TEST_F(LinuxGfx, ALongRunOfPansKeepsOnlyTheFirstOffsets) {
  Init(true);
  linuxgfx* pScreen = gfx::GetScreen(0);
  ASSERT_NE(pScreen, nullptr);
  ASSERT_TRUE(WaitFlipDone(*pScreen));
  for (uint32_t i = 0; i < 300; ++i) {
    pScreen->Flip();
    ASSERT_TRUE(WaitFlipDone(*pScreen)) << i;
  }
  EXPECT_TRUE(fbsim::WaitPansDone(301, WAIT_MS));
  EXPECT_EQ(fbsim::PanOffsets().size(), 256u);
}

TEST_F(LinuxGfx, FlipsPostedBeforeThePanThreadWakesBecomeOnePan) {
  fbsim::HoldPans(true);
  Init(true);
  linuxgfx* pScreen = gfx::GetScreen(0);
  ASSERT_NE(pScreen, nullptr);
  ASSERT_TRUE(fbsim::WaitPansStarted(1, WAIT_MS));  // the thread is busy with the first pan
  pScreen->Flip();
  pScreen->Flip();
  fbsim::HoldPans(false);
  ASSERT_TRUE(fbsim::WaitPansDone(2, WAIT_MS));
  EXPECT_TRUE(WaitFlipDone(*pScreen));  // the thread counts the pan just after it returns
  // One more flip marks the end: had the two flips made two pans, the
  // third pan would go to buffer 2 again instead of buffer 0.
  pScreen->Flip();
  ASSERT_TRUE(fbsim::WaitPansDone(3, WAIT_MS));
  EXPECT_EQ(fbsim::PanOffsets(), (std::vector<uint32_t>{0, 2 * 768u, 0}));
  EXPECT_EQ(fbsim::PansStarted(), 3u);
}

TEST_F(LinuxGfx, CopyToBackBuffersFillsTheOtherTwo) {
  Init(true);
  linuxgfx* pScreen = gfx::GetScreen(0);
  ASSERT_NE(pScreen, nullptr);
  pScreen->SetBgColorOp(0xFF123456, GFXMOV);
  rect r{0, 0, 1024, 768};
  pScreen->FillRect(r);
  pScreen->CopyToBackBuffers();
  for (uint32_t b = 0; b < 3; ++b) {
    EXPECT_EQ(pScreen->GetBuffer(b)[0], 0xFF123456u) << b;
    EXPECT_EQ(pScreen->GetBuffer(b)[768 * 1024 - 1], 0xFF123456u) << b;
  }
}

// Shut-down lets a pending pan finish before it unmaps and closes, and does
// not wait for ever on one that never ends.
TEST_F(LinuxGfx, ShutdownWaitsABoundedTimeForAPendingPan) {
  fbsim::SetPanDelayMs(100);
  Init(true);
  ASSERT_TRUE(fbsim::WaitPansDone(1, WAIT_MS));
  gfx::GetScreen(0)->Flip();
  testing::internal::CaptureStderr();
  gfx::Shutdown();
  std::string sLog = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fbsim::PanOffsets(), (std::vector<uint32_t>{0, 768}));
  EXPECT_EQ(sLog.find("panning framebuffer"), std::string::npos) << sLog;
  EXPECT_EQ(gfx::GetScreen(0), nullptr);
  EXPECT_EQ(galsim::LiveObjects(), 0u);
  EXPECT_EQ(fbsim::OpenCount(), 0u);
  EXPECT_EQ(fbsim::MapCount(), 0u);

  fbsim::HoldPans(true);
  Init(true);
  uint32_t t0 = os::GetTimeMs();
  gfx::Shutdown();
  EXPECT_LT(os::GetElapsedMs(t0), 2000u);
  EXPECT_EQ(fbsim::OpenCount(), 0u);
}

TEST_F(LinuxGfx, NoScreenBeforeInitOrAfterShutdown) {
  EXPECT_EQ(gfx::GetScreen(0), nullptr);
  Init(true);
  EXPECT_NE(gfx::GetScreen(0), nullptr);
  gfx::Shutdown();
  EXPECT_EQ(gfx::GetScreen(0), nullptr);
  EXPECT_EQ(vLinuxGfx.GetPixels(), nullptr);
  // A second start-up after a shut-down works the same.
  Init(true);
  EXPECT_NE(gfx::GetScreen(0), nullptr);
}

// A host run whose path names an ordinary file of other content refuses
// the device and leaves the file as it was.
TEST_F(LinuxGfx, AFileThatIsNoFramebufferIsLeftAlone) {
  FILE* pFile = fopen(m_sPath.c_str(), "w");
  ASSERT_NE(pFile, nullptr);
  fputs("<system/>", pFile);
  fclose(pFile);
  std::string sLog = Init(false);
  EXPECT_NE(sLog.find("UI: linuxgfx: Couldn't open " + m_sPath + "\n"), std::string::npos) << sLog;
  pFile = fopen(m_sPath.c_str(), "r");
  ASSERT_NE(pFile, nullptr);
  char sz[32] = {};
  EXPECT_NE(fgets(sz, sizeof(sz), pFile), nullptr);
  fclose(pFile);
  EXPECT_STREQ(sz, "<system/>");
}

TEST_F(LinuxGfx, AFailedPanIsLoggedAndStillCountsAsDone) {
  fbsim::Refuse(fbsim::STEP_PAN);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  std::string sFd = std::to_string(NextFd());
  ASSERT_TRUE(gfx::Init());
  bool bDone = WaitFlipDone(vLinuxGfx);
  testing::internal::GetCapturedStdout();
  std::string sLog = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(bDone);
  EXPECT_NE(sLog.find("UI: linuxgfx(" + sFd + "): Input/output error panning framebuffer\n"), std::string::npos)
      << sLog;
  EXPECT_TRUE(fbsim::PanOffsets().empty());
}
