// The data management page's screen-saver load holds the main thread while
// the controller goes on by itself. Against the simulated controller (in
// process, on the fake clock), with a pour running or just finished: the
// load runs, the main loop then stands still for as long as a large folder
// holds it, and afterwards the link answers again and the pour's record is
// the one it would have been without the load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/filesys.h"
#include "base/widestr.h"
#include "datalog.h"
#include "dispctllib/ctl.h"
#include "pages/datapg.h"
#include "pour.h"
#include "ssman.h"
#include "support/pourrig.h"
#include "usb/fakestick.h"

namespace {

constexpr uint32_t SCREENSAVER_ITEM = 3;
// Brand button B1 of the pour machine: water W1 and brand B1, 5:1.
constexpr uint32_t BTN_B1 = 0;
// Holds of the main loop: well over what a 200 MiB folder takes on the
// host, and one long enough for a slow stick, past the pour's end.
constexpr uint32_t HOST_HOLD_MS = 3000, STICK_HOLD_MS = 20000;
constexpr uint8_t CMD_REPEAT = 1, CMD_STATUS = 2;

// 300 ml as a timed portion take 5 seconds.
const char EXPECTED_DISPENSE[] =
    "<dispense><type>normal</type><size>1</size><pourtime>5000</pourtime><modules>"
    "<module><index>0</index><role>water</role><time from=\"pourtime\">5000</time>"
    "<volume from=\"time\">250.000</volume></module>"
    "<module><index>3</index><role>brand</role><time from=\"pourtime\">5000</time>"
    "<volume from=\"time\">50.000</volume></module></modules></dispense>";

std::string Body(const std::string& sDoc) {
  size_t u = sDoc.find("?>\n");
  std::string s = u == std::string::npos ? sDoc : sDoc.substr(u + 3);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// The pour machine with the controller and the data logger up, and a stick
// holding a small screen-saver folder.
class loadduringpour : public pourrig {
 public:
  loadduringpour() {
    EXPECT_TRUE(root.WriteFile("/etc/mtab", "proc /proc proc rw 0 0\n"));
    EXPECT_TRUE(root.MakeDir("/usb"));
    EXPECT_TRUE(root.MakeDir("/dev"));
    EXPECT_TRUE(root.WriteFile("/usb/images/ss/list.txt", "intro.mp4\n"));
    EXPECT_TRUE(root.WriteFile("/usb/images/ss/list1-day.txt", ":daypart 8:00 20:00\nday.mp4\n"));
    EXPECT_TRUE(root.WriteFile("/usb/images/ss/day.mp4", std::string(4096, 'v')));
    usbsim::Install();
    m_sNode = root.Path("/dev/sda1");
    filesys::SetUsbPartition(widestr::FromUtf8(m_sNode.c_str()));
    filesys::UsbInit();
    EXPECT_TRUE(usbsim::Insert(m_sNode));
    filesys::UsbPoll();
    EXPECT_TRUE(filesys::IsUsbMounted());
    h.sim.ClearLog();
  }
  ~loadduringpour() {
    filesys::UsbShutdown();
    filesys::SetUsbPartition(widestr());
    usbsim::Uninstall();
  }

  // The data page's frame: the item's run and the sync. Then the main loop
  // stands still for the time a large folder takes, while the controller
  // goes on.
  int LoadAndHold(uint32_t uHoldMs) {
    const int iRes = datapg::Run(SCREENSAVER_ITEM, false, nullptr);
    filesys::Sync();
    for (uint32_t ms = 0; ms < uHoldMs; ++ms) {
      h.clock.Advance(1);
      h.sim.Advance(h.clock.Now());
    }
    return iRes;
  }

  std::string m_sNode;
};

TEST(DataPagePour, ScreenSaverLoadKeepsThePourAndTheLink) {
  struct when {
    const char* pszCase;
    uint32_t uPouredMs;  // of the 5 s portion before the load; 5000: finished
    uint32_t uHoldMs;
  };
  const when CASES[] = {
      {"pour running", 1000, HOST_HOLD_MS},
      {"pour running, ending during the hold", 1000, STICK_HOLD_MS},
      {"pour just finished", 5000, HOST_HOLD_MS},
  };
  for (const when& c : CASES) {
    SCOPED_TRACE(c.pszCase);
    loadduringpour b;
    stdoutcapture out;
    pourportion portion = {300.0f, 0.0f, 0.0f};
    ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, &portion, 0));
    if (c.uPouredMs < 5000) {
      b.Until([] { return false; }, c.uPouredMs);
      ASSERT_FALSE(pour::IsIdle());
    } else {
      ASSERT_TRUE(b.Until([] { return pour::IsIdle(); }, 8000));
    }
    const size_t uPolls = b.h.sim.CountCommand(CMD_STATUS);
    const std::string sBefore = out.Text();

    ASSERT_EQ(b.LoadAndHold(c.uHoldMs), datares::OK);
    EXPECT_EQ(b.root.ReadFile("/var/quorlo/ss/day.mp4"), std::string(4096, 'v'));
    EXPECT_EQ(ssman::GetPlaylistCount(), 1u);

    // The link takes up its exchanges again: the reply that waited out the
    // hold in the port is taken, so no repeat request and no failed
    // exchange, only the trace of the long pass; status polls go on.
    ASSERT_TRUE(b.Until([] { return pour::IsIdle(); }, 8000));
    ASSERT_TRUE(b.Until([&b] { return !b.Dispenses().empty(); }, 1000));
    b.Until([] { return false; }, 1000);
    const std::string sAfter = out.Text().substr(sBefore.size());
    EXPECT_EQ(sAfter.find("Fail"), std::string::npos) << sAfter;
    EXPECT_EQ(b.h.sim.CountCommand(CMD_REPEAT), 0u);
    const std::string sGap =
        "comm::DataSM: unexpectedly long period between calls " + std::to_string(c.uHoldMs + 1) + "ms";
    const size_t uGap = sAfter.find(sGap);
    EXPECT_NE(uGap, std::string::npos) << sAfter;
    EXPECT_EQ(sAfter.find(sGap, uGap + 1), std::string::npos) << "once";
    EXPECT_GE(b.h.sim.CountCommand(CMD_STATUS), uPolls + 10);
    EXPECT_TRUE(pour::IsControllerReady());

    // The pour's record is whole: the portion's time and volumes, once.
    ASSERT_EQ(b.Dispenses().size(), 1u);
    EXPECT_EQ(Body(b.Dispenses()[0]), EXPECTED_DISPENSE);

    // And the next pour runs as any other.
    ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, &portion, 0));
    ASSERT_TRUE(b.Until([] { return pour::IsIdle(); }, 8000));
    ASSERT_TRUE(b.Until([&b] { return b.Dispenses().size() == 2; }, 1000));
    EXPECT_EQ(Body(b.Dispenses()[1]), EXPECTED_DISPENSE);
  }
}

}  // namespace
