// The controller command layer against the in-process simulated controller.
#include "dispctllib/ctl.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ctlsim/frame.h"
#include "support/ctlharness.h"

namespace {

// Module 0 in the first of the seven places and -1 in the unused ones. On the wire a -1 becomes
// 0xFF, as the start payload in TimedDispenseRunsToItsEnd shows.
const int32_t kModules0[7] = {0, -1, -1, -1, -1, -1, -1};

size_t Count(const std::string& sText, const std::string& sWhat) {
  size_t n = 0;
  for (size_t at = sText.find(sWhat); at != std::string::npos; at = sText.find(sWhat, at + 1)) ++n;
  return n;
}

// The commands other than status polls, in order.
std::vector<uint8_t> NonPolls(const ctlharness& h) {
  // Repeat requests (1) and synchronisations (0) stay in the result, so a test that silences the
  // controller has to strip them before it compares an order.
  std::vector<uint8_t> out;
  for (uint8_t c : h.Commands())
    if (c != 2) out.push_back(c);
  return out;
}

// Brings the layer through start-up and the initial module, delay and fault
// information transfers, so that only status polls remain.
void Settle(ctlharness& h) {
  // An ASSERT in a helper returns from the helper only: after a failure here the calling test runs
  // on with a layer that is not settled.
  ASSERT_TRUE(h.StartUp());
  // The delays (command 3) are the last of the initial transfers, after the fault information (17)
  // and the 64 module records (4), so one of them means that the rest have gone out.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(3) == 1; }, 10000));
  // The passes let the delay exchange and the poll after it finish, so that they don't land in the
  // cleared log and upset a test's counts.
  h.Run(50);
  h.sim.ClearLog();
}

TEST(CtlStartUp, HandshakeOrderAndTraces) {
  ctlharness h;
  // Present, conflicted, the three version parts, then the low and the high half of the identity.
  // This board is traced as v2.05.017 0123456789ABCDEF, so the second half is printed first.
  h.sim.aBoards[0] = {true, false, 2, 5, 17, 0x89ABCDEF, 0x01234567};
  h.sim.aBoards[3] = {true, true, 1, 0, 7, 0x2, 0x1};
  h.sim.uCaps1 = 0x00000003;
  h.sim.uCaps2 = 0x0000ABCD;
  h.sim.nSysInfoByte = 0x07;
  h.sim.sysInfo = {0x10, 0x2F};
  stdoutcapture out;
  ASSERT_TRUE(h.StartUp());

  std::vector<uint8_t> cmds = h.Commands();
  // Synchronisation, command 20, a first status poll, the system information, one request for each
  // of 16 board addresses and a closing poll.
  std::vector<uint8_t> expect = {0, 20, 2, 21};
  expect.insert(expect.end(), 16, 16);
  expect.push_back(2);
  ASSERT_GE(cmds.size(), expect.size());
  // Only the beginning is compared, since further polls may already have gone out by the time
  // StartUp returns.
  EXPECT_EQ(std::vector<uint8_t>(cmds.begin(), cmds.begin() + expect.size()), expect);

  std::vector<ctlsim::rxframe> boards = h.FramesOf(16);
  // Absent boards are asked for too: all 16 addresses are scanned in ascending order, whatever the
  // earlier ones answered.
  for (unsigned b = 0; b < 16; ++b) EXPECT_EQ(boards[b].payload, std::vector<uint8_t>{static_cast<uint8_t>(b)});

  // The status poll after command 20 waits 100 ms.
  std::vector<ctlsim::rxframe> f20 = h.FramesOf(20), f2 = h.FramesOf(2);
  EXPECT_GE(f2[0].uTimeMs - f20[0].uTimeMs, 100u);

  // The capability words print high word first, ABCD before 3, followed by the information bytes
  // in hex. The 14 absent boards leave no line.
  EXPECT_EQ(out.Text(),
            "Success!\r\n"
            "System ready\r\n"
            "System 0000ABCD00000003 102F\r\n"
            "Board 0: v2.05.017 0123456789ABCDEF\r\n"
            "Board 3: v1.00.007 0000000100000002 Conflicted!\r\n"
            "Information read\r\n");
  EXPECT_TRUE(ctl::IsBoardPresent(0));
  EXPECT_FALSE(ctl::IsBoardPresent(1));
  EXPECT_TRUE(ctl::IsBoardConflicted(3));
  EXPECT_EQ(ctl::GetBoardInfo(0)->uBuild, 17);
  EXPECT_TRUE(ctl::HasCapabilities(0x3, 0xABCD));
  // A bit that the controller lacks makes the answer false, here bit 2 against the capabilities
  // 0x3. Zero masks ask for nothing and are met.
  EXPECT_FALSE(ctl::HasCapabilities(0x4, 0));
  EXPECT_TRUE(ctl::HasCapabilities(0, 0));
}

TEST(CtlStartUp, NotReadyControllerIsPolledEvery100ms) {
  ctlharness h;
  h.sim.knobs.uNotReadyPolls = 3;
  h.sim.knobs.bWrongBoard = true;
  stdoutcapture out;
  ASSERT_TRUE(h.StartUp());
  std::vector<ctlsim::rxframe> polls = h.FramesOf(2);
  // Three polls find the controller not ready and the fourth finds it ready, which gives the three
  // gaps measured below.
  ASSERT_GE(polls.size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_GE(polls[i].uTimeMs - polls[i - 1].uTimeMs, 100u);
  // One line for each of the three polls that were answered with not ready.
  EXPECT_EQ(Count(out.Text(), "Wrong board\r\n"), 3u);
  // The wrong-board knob is still set, so the status stays 5 and does not become 0, although the
  // start-up has finished.
  EXPECT_EQ(ctl::GetSystemStatus(), 5u);
}

TEST(CtlStartUp, SystemInformationLongerThanItsArea) {
  ctlharness h;
  // The bytes themselves are not checked: what matters is that an oversized reply does not keep
  // the start-up from finishing.
  h.sim.sysInfo.assign(60, 0xEE);
  EXPECT_TRUE(h.StartUp());
}

TEST(CtlStartUp, StatusIsStartingUntilTheScanEnds) {
  ctlharness h;
  // No pass has run yet, so 3 is the value from the very beginning. The recovery tests see the
  // same 3 while a lost link is being brought back.
  EXPECT_EQ(ctl::GetSystemStatus(), 3u);
  ASSERT_TRUE(h.StartUp());
  h.Run(5);
  EXPECT_EQ(ctl::GetSystemStatus(), 0u);
}

TEST(CtlRun, InitialTransfersGoOutByPriorityEachFollowedByAPoll) {
  ctlharness h;
  // Set before the link is up: the value is held and leaves with the initial delay transfer, not
  // in an exchange of its own.
  ctl::SetDelay(7, 0x1234);
  ASSERT_TRUE(h.StartUp());
  // The handshake has polls and other commands of its own, which would break the exact order
  // expected below.
  h.sim.ClearLog();
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(3) == 1; }, 10000));
  h.Run(20);
  std::vector<uint8_t> cmds = h.Commands();
  // Fault information first, then the 64 module records, then all delays in a single exchange.
  std::vector<uint8_t> expect = {17};
  expect.insert(expect.end(), 64, 4);
  expect.push_back(3);
  EXPECT_EQ(NonPolls(h), expect);
  // The last logged command has no successor to look at, hence the i + 1.
  for (size_t i = 0; i + 1 < cmds.size(); ++i) {
    if (cmds[i] != 2) {
      EXPECT_EQ(cmds[i + 1], 2) << "exchange " << i << " not followed by a poll";
    }
  }

  std::vector<ctlsim::rxframe> mods = h.FramesOf(4);
  // Nobody set module 5, so this is its default: type 1 on the channel with the module's own
  // number.
  EXPECT_EQ(mods[5].payload, (std::vector<uint8_t>{1, 5, 0x01, 5}));
  // Twelve 16-bit delays, low byte first, delay n at bytes 2n and 2n + 1. Delay 7 therefore fills
  // bytes 14 and 15 with 34 12, while delays 2 and 4 show the defaults 50 and 75.
  std::vector<uint8_t> delays(24, 0);
  delays[4] = 50;
  delays[8] = 75;
  delays[14] = 0x34;
  delays[15] = 0x12;
  EXPECT_EQ(h.FramesOf(3)[0].payload, delays);
  EXPECT_EQ(h.sim.Delays()[7], 0x1234);
}

TEST(CtlRun, PollsEvery100msWhenNothingIsDue) {
  ctlharness h;
  Settle(h);
  h.Run(1000);
  std::vector<ctlsim::rxframe> polls = h.FramesOf(2);
  ASSERT_GE(polls.size(), 9u);
  ASSERT_LE(polls.size(), 11u);
  // Equal counts prove that nothing but polls was on the line during the second.
  EXPECT_EQ(polls.size(), h.sim.Received().size());
  for (size_t i = 1; i < polls.size(); ++i) {
    EXPECT_GE(polls[i].uTimeMs - polls[i - 1].uTimeMs, 100u);
    // The 2 ms above the period leave room for the passes that a poll needs to be noticed as due
    // and sent.
    EXPECT_LE(polls[i].uTimeMs - polls[i - 1].uTimeMs, 102u);
  }
}

TEST(CtlRun, RequestsGoOutByTheirPriorities) {
  ctlharness h;
  Settle(h);
  // Hold everything back behind a silent controller, then let it all go.
  ctlmodule m{};
  m.nType = MODTYPE::FCV;
  m.nChan1 = 40;
  h.sim.knobs.bSilent = true;
  h.Run(1);
  // The requests are made in another order than they must leave in: nothing asks for the 17, which
  // the probe brings about, and it still overtakes the parameters and the start.
  ctl::SetModule(40, &m);
  ctl::SetDelay(1, 9);
  ctl::ProbeFaults();
  uint32_t auParams[7] = {7, 0, 0, 0, 0, 0, 0};
  ctl::SetModParams(1, 0x01, auParams);
  ctl::StartDispense(2, kModules0, 0, 1.0f, 0.0f);
  h.sim.knobs.bSilent = false;
  // The start has the lowest priority of these requests, so once it is seen the others have gone.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(5) == 1; }, 10000));
  std::vector<uint8_t> order = NonPolls(h);
  order.erase(std::remove(order.begin(), order.end(), uint8_t{1}), order.end());  // repeats
  order.erase(std::remove(order.begin(), order.end(), uint8_t{0}), order.end());  // recovery syncs
  // The probe's end flags the fault information, which is read before the
  // parameters and the start.
  EXPECT_EQ(order, (std::vector<uint8_t>{4, 3, 19, 17, 9, 5}));
  // The mask 0x01 picks the first of the seven parameters, so a single 32-bit value follows, 7
  // with its low byte first. The six others are not sent.
  EXPECT_EQ(h.FramesOf(9)[0].payload, (std::vector<uint8_t>{1, 0x01, 0, 0, 7, 0, 0, 0}));
}

TEST(CtlRun, StatusBitsHoldBackTheirTransfers) {
  struct row {
    uint32_t uClear;
    uint8_t nHeld;
  };
  // Status bit 2 lets module records through, bit 1 delays and bit 3 dispense starts.
  const row rows[] = {{1u << 2, 4}, {1u << 1, 3}, {1u << 3, 5}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.nHeld);
    ctlharness h;
    Settle(h);
    ctlmodule m{};
    m.nType = MODTYPE::FCV;
    m.nChan1 = 9;
    h.sim.knobs.uStatusClear = r.uClear;
    // Longer than the 100 ms poll period, so the layer has read the cleared bit before the
    // requests are made. Without this wait it could still act on the old status and send at once.
    h.Run(150);
    ctl::SetModule(9, &m);
    ctl::SetDelay(0, 3);
    ctl::StartDispense(0, kModules0, 0, 1.0f, 0.0f);
    h.Run(1000);
    EXPECT_EQ(h.sim.CountCommand(r.nHeld), 0u);
    h.sim.knobs.uStatusClear = 0;
    h.Run(500);
    // The held request was neither lost nor doubled while it waited: it goes out exactly once when
    // the bit returns.
    EXPECT_EQ(h.sim.CountCommand(r.nHeld), 1u);
  }
}

TEST(CtlRecovery, FailedExchangeWaitsSynchronisesAndSendsAgain) {
  ctlharness h;
  Settle(h);
  h.sim.knobs.bSilent = true;
  ctl::SetDelay(3, 77);
  stdoutcapture out;
  // The unanswered delay transfer has to run through its repeats first, which takes about a
  // second.
  ASSERT_TRUE(h.RunUntil([&] { return out.Text().find("Fail\r\n") != std::string::npos; }, 3000));
  uint32_t uFailedAt = h.clock.Now();
  h.sim.knobs.bSilent = false;
  EXPECT_EQ(ctl::GetSystemStatus(), 3u);
  // The first transfer is the one that failed, the second its resend after the recovery.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(3) == 2; }, 5000));
  std::vector<ctlsim::rxframe> syncs = h.FramesOf(0);
  ASSERT_EQ(syncs.size(), 1u);
  // The layer lets a second pass after a failure before it synchronises.
  EXPECT_GE(syncs[0].uTimeMs - uFailedAt, 1000u);
  std::vector<ctlsim::rxframe> delays = h.FramesOf(3);
  // The failed request is sent again with the same content and the caller need not repeat it.
  EXPECT_EQ(delays[0].payload, delays[1].payload);
  EXPECT_EQ(h.sim.CountCommand(16), 0u) << "recovery during the run keeps the run-time state";
  h.Run(10);
  EXPECT_EQ(ctl::GetSystemStatus(), 0u);
}

TEST(CtlRecovery, RepeatedFailuresRestartTheWholeStartUp) {
  ctlharness h;
  Settle(h);
  h.sim.knobs.bSilent = true;
  stdoutcapture out;
  // The poll fails, then both recovery synchronisations.
  ASSERT_TRUE(h.RunUntil([&] { return Count(out.Text(), "Fail\r\n") == 3; }, 10000));
  h.sim.knobs.bSilent = false;
  // A board scan belongs to the full start-up only: the short recovery after a single failure
  // sends no command 16.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(16) == 16; }, 10000));
  h.Run(20);
  EXPECT_NE(out.Text().find("Information read\r\n"), std::string::npos);
  // The full start-up also makes every module record due again, even though none was changed.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(4) == 64; }, 10000));
}

TEST(CtlRecovery, ControllerResetMidRunResendsEverything) {
  ctlharness h;
  Settle(h);
  ctl::SetDelay(5, 500);
  // Time for the delay to reach the controller, so that the reset below really takes it away.
  h.Run(200);
  h.sim.ClearLog();
  stdoutcapture out;
  h.sim.Reset();
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(3) == 1; }, 10000));
  std::string sOut = out.Text();
  size_t uReset = sOut.find("System was reset\r\n");
  ASSERT_NE(uReset, std::string::npos);
  // The search begins at the reset trace, so the line found belongs to the new start-up.
  EXPECT_NE(sOut.find("System ready\r\n", uReset), std::string::npos);
  EXPECT_EQ(h.sim.CountCommand(4), 64u);
  EXPECT_EQ(h.sim.CountCommand(16), 16u);
  // The layer keeps its own copy of the delays and restores this one after the reset without being
  // asked.
  EXPECT_EQ(h.sim.Delays()[5], 500);
  EXPECT_TRUE(h.sim.IsReady());
}

// Records every state that GetDispenseState reports, collapsing repeats.
struct statetrace {
  std::vector<int32_t> v;
  // Reading is not passive: a state such as BUSY or ERROR is handed out once and the next read
  // returns what follows it. A second reader of the same slot would take such states away from the
  // trace.
  void Read(unsigned s) {
    int32_t i = ctl::GetDispenseState(s);
    if (v.empty() || v.back() != i) v.push_back(i);
  }
};

TEST(CtlSlots, TimedDispenseRunsToItsEnd) {
  ctlharness h;
  Settle(h);
  stdoutcapture out;
  statetrace t;
  t.Read(0);
  // The fourth argument is the limit in this test. It travels as a float in the last four bytes of
  // the payload, and the amount read back at the end must be close to it.
  ctl::StartDispense(0, kModules0, 0, 2.0f, 0.0f);
  for (int i = 0; i < 3000; ++i) {
    h.Run(1);
    t.Read(0);
  }
  // STARTING appears before the controller has answered. ENDING covers the time between the end of
  // the pour and the arrival of its amount.
  EXPECT_EQ(t.v, (std::vector<int32_t>{DISPSTATE::IDLE, DISPSTATE::STARTING, DISPSTATE::RUNNING, DISPSTATE::ENDING,
                                       DISPSTATE::IDLE}));
  EXPECT_NEAR(ctl::GetDispensedAmount(0), 2.0f, 0.15f);
  std::string sOut = out.Text();
  EXPECT_NE(sOut.find("Starting dispense 0\r\nResponse 0\r\n"), std::string::npos);
  EXPECT_NE(sOut.find("Checking amount for 0\r\n"), std::string::npos);

  std::vector<ctlsim::rxframe> starts = h.FramesOf(5);
  ASSERT_EQ(starts.size(), 1u);
  const std::vector<uint8_t>& p = starts[0].payload;
  ASSERT_EQ(p.size(), 20u);
  // Seven module bytes come first, with 0xFF for each unused place. Bytes 12 to 15 are left out of
  // both comparisons.
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 12),
            (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 16, p.end()), (std::vector<uint8_t>{0, 0, 0, 0x40}));  // 2.0f
}

// A dispense the controller loses (it was reset, or the link was given up
// and the whole start-up follows) reads as an error once, never as a
// dispense that ended normally.
TEST(CtlSlots, LostDispenseReadsAsAnErrorOnce) {
  const char* const CUTS[] = {"reset", "link"};
  for (const char* pszCut : CUTS) {
    SCOPED_TRACE(pszCut);
    ctlharness h;
    Settle(h);
    // With 0 for both limits the dispense has no end of its own, so whatever ends it below was
    // caused by the cut.
    ctl::StartDispense(0, kModules0, 0, 0.0f, 0.0f);
    ASSERT_TRUE(h.RunUntil([&] { return h.sim.Slot(0).bBusy; }, 1000));
    h.Run(300);
    statetrace t;
    t.Read(0);
    if (pszCut[0] == 'r') h.sim.Reset();
    else h.sim.knobs.bSilent = true;
    // Eight seconds are enough for the link case, where the failed poll and the failed
    // synchronisations each take about a second. The read before the loop guarantees that back()
    // has an element.
    for (int i = 0; i < 8000 && t.v.back() != DISPSTATE::IDLE; ++i) {
      h.Run(1);
      t.Read(0);
    }
    h.sim.knobs.bSilent = false;
    // Guards the access to the last but one element below.
    ASSERT_GE(t.v.size(), 3u);
    EXPECT_EQ(t.v.front(), DISPSTATE::RUNNING);
    EXPECT_EQ(t.v[t.v.size() - 2], DISPSTATE::ERROR);
    EXPECT_EQ(t.v.back(), DISPSTATE::IDLE);
    EXPECT_EQ(h.FramesOf(7).size(), 0u) << "no amount of the lost dispense is asked for";
  }
}

// A dispense outlives a 6 s silence of the controller, long enough for the
// layer to give the link up and lose its slots. Once the controller answers
// again, the lost dispense is stopped, and a start made after the link came
// back is a dispense of its own: it is sent, never taken as the lost one,
// and nothing stops it.
TEST(CtlSlots, DispenseLostInAnOutageIsStoppedOnceTheLinkIsBack) {
  // The moment of the new start: right after the board scan, when the stop for the lost dispense
  // may still be waiting, or after that stop has worked.
  enum when { AFTER_THE_SCAN, AFTER_THE_STOP };
  struct row {
    const char* pszName;
    when eWhen;
    unsigned nSlot;       // of the start after the outage
    bool bCalibration;
  };
  const row rows[] = {
      {"pour once the scan has ended", AFTER_THE_SCAN, 0, false},
      {"pour after the stop", AFTER_THE_STOP, 0, false},
      {"calibration on another slot", AFTER_THE_SCAN, 1, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszName);
    ctlharness h;
    Settle(h);
    ctl::StartDispense(0, kModules0, 0, 0.0f, 0.0f);
    ASSERT_TRUE(h.RunUntil([&] { return h.sim.Slot(0).bBusy; }, 1000));
    h.Run(300);
    h.sim.knobs.bSilent = true;
    statetrace lost;
    for (int i = 0; i < 6000; ++i) {
      h.Run(1);
      lost.Read(0);
    }
    // The layer has given the slot up and reads idle while the controller still pours. Both sides
    // disagree from here until the stop arrives.
    ASSERT_EQ(lost.v, (std::vector<int32_t>{DISPSTATE::RUNNING, DISPSTATE::ERROR, DISPSTATE::IDLE}));
    ASSERT_TRUE(h.sim.Slot(0).bBusy) << "the silent controller pours on";
    // Removes the first start from the log, so that the single start counted at the end can only
    // be the new one.
    h.sim.ClearLog();
    h.sim.knobs.bSilent = false;
    const uint32_t uBack = h.clock.Now();

    ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(16) == 16; }, 3000));
    if (r.eWhen == AFTER_THE_STOP) {
      ASSERT_TRUE(h.RunUntil([&] { return !h.sim.Slot(0).bBusy; }, 3000));
      // A few poll periods, so the layer too has seen the slot idle before the new start is made.
      h.Run(300);
    }
    if (r.bCalibration)
      ctl::StartCalibration(r.nSlot, 0, 0, 0.0f, 0.0f);
    else
      ctl::StartDispense(r.nSlot, kModules0, 0, 0.0f, 0.0f);
    statetrace t;
    for (int i = 0; i < 3000; ++i) {
      h.Run(1);
      // On slot 0 both traces read the same slot. The new one reads first, so a state that is
      // reported once lands where it is checked.
      t.Read(r.nSlot);
      lost.Read(0);
    }

    std::vector<ctlsim::rxframe> stops = h.FramesOf(6);
    ASSERT_EQ(stops.size(), 1u) << "the lost dispense is stopped, the new one is not";
    EXPECT_EQ(stops[0].payload, std::vector<uint8_t>{0});
    EXPECT_LE(stops[0].uTimeMs - uBack, 3000u);
    std::vector<ctlsim::rxframe> starts = h.FramesOf(r.bCalibration ? 8 : 5);
    ASSERT_EQ(starts.size(), 1u) << "the start goes out as its own";
    // This also holds for the rows that ask for the start right after the scan: the start waits
    // until the stop has gone. In the other order the stop would end the new dispense.
    EXPECT_GT(starts[0].uTimeMs, stops[0].uTimeMs);
    // No BUSY and no ERROR: the new start is not confused with the dispense that still occupied
    // the slot.
    EXPECT_EQ(t.v, (std::vector<int32_t>{DISPSTATE::STARTING, DISPSTATE::RUNNING}));
    EXPECT_TRUE(h.sim.Slot(r.nSlot).bBusy);
    EXPECT_EQ(h.sim.Slot(r.nSlot).nCmd, r.bCalibration ? 8 : 5);
    if (r.nSlot != 0) {
      EXPECT_FALSE(h.sim.Slot(0).bBusy);
      // Slot 0 was reported lost and then idle already, so its real end must not appear as another
      // ENDING.
      EXPECT_EQ(lost.v.back(), DISPSTATE::IDLE) << "the lost dispense's end is no event of the slot's";
    }
  }
}

// A dispense that the controller runs when the process starts is nobody's:
// it is stopped at start-up, and the slot's first start is sent.
TEST(CtlSlots, DispenseRunningAtStartUpIsStopped) {
  ctlharness h;
  // Byte 8 carries the slot in its low bits, here slot 2. The limits are all zero, so this
  // dispense would run on by itself.
  const std::vector<uint8_t> start = {0, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> frame = ctlsim::BuildFrame(5, 9, start);
  // The frame goes straight into the simulated controller, past the layer, which therefore knows
  // nothing of this dispense.
  h.sim.Receive(frame.data(), frame.size(), h.clock.Now());
  uint8_t aDrop[64];
  // Empties the controller's output. The reply to this frame would otherwise be the first thing
  // the layer receives, an answer to a request it never made.
  while (h.sim.Read(aDrop, sizeof(aDrop), h.clock.Now()) > 0) {
  }
  ASSERT_TRUE(h.sim.Slot(2).bBusy);
  h.sim.ClearLog();
  Settle(h);
  EXPECT_FALSE(h.sim.Slot(2).bBusy);
  EXPECT_TRUE(h.sim.Slot(2).bStopped);
  ctl::StartDispense(2, kModules0, 0, 0.0f, 0.0f);
  // Read before another pass runs: the start is accepted at once and not reported as busy because
  // of the stopped dispense.
  EXPECT_EQ(ctl::GetDispenseState(2), DISPSTATE::STARTING);
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(5) == 1; }, 1000));
  h.Run(500);
  EXPECT_TRUE(h.sim.Slot(2).bBusy);
  EXPECT_EQ(ctl::GetDispenseState(2), DISPSTATE::RUNNING);
}

TEST(CtlSlots, StopEndsARunningDispense) {
  ctlharness h;
  Settle(h);
  // Neither limit is set, so only the stop can end this dispense.
  ctl::StartDispense(1, kModules0, 0x100, 0.0f, 0.0f);
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.Slot(1).bBusy; }, 1000));
  h.Run(300);
  stdoutcapture out;
  statetrace t;
  t.Read(1);
  ctl::StopDispense(1);
  for (int i = 0; i < 1000; ++i) {
    h.Run(1);
    t.Read(1);
  }
  EXPECT_EQ(t.v, (std::vector<int32_t>{DISPSTATE::RUNNING, DISPSTATE::STOPPING, DISPSTATE::ENDING, DISPSTATE::IDLE}));
  EXPECT_NE(out.Text().find("Stopping dispense 1\r\n"), std::string::npos);
  // The payload of a stop is nothing but the slot number.
  EXPECT_EQ(h.FramesOf(6)[0].payload, std::vector<uint8_t>{1});
}

TEST(CtlSlots, StopForAnIdleSlotIsDropped) {
  ctlharness h;
  Settle(h);
  ctl::StopDispense(2);
  h.Run(500);
  // Half a second holds several polls, so a stop that was merely waiting would have gone out by
  // now.
  EXPECT_EQ(h.sim.CountCommand(6), 0u);
  EXPECT_EQ(ctl::GetDispenseState(2), DISPSTATE::IDLE);
}

TEST(CtlSlots, StopBeforeTheStartLeftWaitsForIt) {
  ctlharness h;
  Settle(h);
  h.sim.knobs.uStatusClear = 1u << 3;  // starts held back
  // The layer has to read the cleared bit in a poll before the start is requested, or the start
  // would leave at once.
  h.Run(150);
  ctl::StartDispense(0, kModules0, 0, 0.0f, 0.0f);
  ctl::StopDispense(0);
  h.Run(300);
  h.sim.knobs.uStatusClear = 0;
  h.Run(1000);
  std::vector<uint8_t> order = NonPolls(h);
  // The stop does not cancel the waiting start: both go out in the order they were asked for, and
  // the amount (7) is then read as after any other dispense.
  EXPECT_EQ(order, (std::vector<uint8_t>{5, 6, 7}));
  EXPECT_EQ(ctl::GetDispenseState(0), DISPSTATE::IDLE);
}

TEST(CtlSlots, EachTransientStateIsReadOnce) {
  struct row {
    int iRefuse;  // reply code to the start, -1 none
    std::vector<int32_t> states;
  };
  const row rows[] = {
      {4, {DISPSTATE::STARTING, DISPSTATE::REFUSED4, DISPSTATE::IDLE}},
      {6, {DISPSTATE::STARTING, DISPSTATE::REFUSED6, DISPSTATE::IDLE}},
      {9, {DISPSTATE::STARTING, DISPSTATE::ERROR, DISPSTATE::IDLE}},
      // The controller said busy but never ran it: the next poll ends it.
      {5, {DISPSTATE::STARTING, DISPSTATE::BUSY, DISPSTATE::RUNNING, DISPSTATE::ENDING, DISPSTATE::IDLE}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.iRefuse);
    ctlharness h;
    Settle(h);
    // The index is the command number and the value the reply code, so every start is answered
    // with this code. The knob stays set, and no trace shows a second STARTING: these codes end
    // the attempt.
    h.sim.knobs.aiRefuse[5] = r.iRefuse;
    ctl::StartDispense(0, kModules0, 0, 1.0f, 0.0f);
    std::vector<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
      h.Run(1);
      int32_t iState = ctl::GetDispenseState(0);
      if (seen.empty() || seen.back() != iState) seen.push_back(iState);
    }
    EXPECT_EQ(seen, r.states);
  }
}

TEST(CtlSlots, StartOnABusySlotReadsBusyOnceThenRunning) {
  ctlharness h;
  Settle(h);
  ctl::StartDispense(0, kModules0, 0, 0.0f, 0.0f);
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.Slot(0).bBusy; }, 1000));
  h.Run(200);
  ctl::StartDispense(0, kModules0, 0, 0.0f, 0.0f);
  // Two reads with no pass between them: the first one uses BUSY up and the second shows the
  // dispense that was running all along.
  EXPECT_EQ(ctl::GetDispenseState(0), DISPSTATE::BUSY);
  EXPECT_EQ(ctl::GetDispenseState(0), DISPSTATE::RUNNING);
  h.Run(300);
  EXPECT_EQ(h.sim.CountCommand(5), 1u) << "nothing recorded for the busy slot";
}

TEST(CtlSlots, NotNowIsSentAgainLater) {
  ctlharness h;
  Settle(h);
  // Code 1 means not now, unlike the codes that end a start: the slot stays in STARTING and the
  // request remains due.
  h.sim.knobs.aiRefuse[5] = 1;
  ctl::StartDispense(0, kModules0, 0, 0.5f, 0.0f);
  h.Run(300);
  EXPECT_EQ(ctl::GetDispenseState(0), DISPSTATE::STARTING);
  // At least one resend within 300 ms, without any call from the test.
  EXPECT_GE(h.sim.CountCommand(5), 2u);
  h.sim.knobs.aiRefuse[5] = -1;
  EXPECT_TRUE(h.RunUntil([&] { return h.sim.Slot(0).bBusy; }, 1000));
}

TEST(CtlSlots, DispenseNeverSeenBusyStillEnds) {
  ctlharness h;
  Settle(h);
  h.sim.knobs.uStatusClear = 1u << 7;  // slot 3 never reads busy
  ctl::StartDispense(3, kModules0, 0, 0.0f, 0.0f);
  statetrace t;
  for (int i = 0; i < 600; ++i) {
    h.Run(1);
    t.Read(3);
  }
  // The start was accepted, so RUNNING is reported. The next polls show the slot idle, and that is
  // taken as the end, so the slot can't hang in RUNNING.
  EXPECT_EQ(t.v, (std::vector<int32_t>{DISPSTATE::STARTING, DISPSTATE::RUNNING, DISPSTATE::ENDING, DISPSTATE::IDLE}));
}

TEST(CtlSlots, CalibrationDispenseOnTheWire) {
  ctlharness h;
  Settle(h);
  stdoutcapture out;
  // Only the low byte of the flags is sent and its bits 0-1 are replaced by the slot: 0x1C3 gives
  // 0xC3, which becomes 0xC2 for slot 2.
  ctl::StartCalibration(2, 9, 0x1C3, 1.5f, 2.0f);
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(8) == 1; }, 1000));
  h.Run(20);
  // Module, low byte of the flags with the slot in bits 0-1, two floats.
  EXPECT_EQ(h.FramesOf(8)[0].payload,
            (std::vector<uint8_t>{9, 0xC2, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x40}));
  EXPECT_NE(out.Text().find("Starting calibration dispense 2\r\nResponse 0\r\n"), std::string::npos);
  EXPECT_EQ(ctl::GetDispenseState(2), DISPSTATE::RUNNING);
}

TEST(CtlSlots, WrappedMonitorRunsAroundTheDispense) {
  ctlharness h;
  Settle(h);
  stdoutcapture out;
  const uint8_t aGate[5] = {0x11, 0x22, 0x33, 0, 0};
  // The monitor takes slot 1 and is tied to slot 0. Nothing goes out until a dispense starts
  // there.
  ctl::StartWrapFlowMonitor(0, 12, 1, 0x40, 0x5, 3, aGate);
  ctl::StartDispense(0, kModules0, 0, 0.3f, 0.0f);
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(5) == 1; }, 2000));
  // The monitor goes first, then a status poll, then the dispense.
  std::vector<uint8_t> cmds = h.Commands();
  // The wait ended on the start, so the start is the last of these three commands.
  std::vector<uint8_t> tail(cmds.end() - 3, cmds.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{10, 2, 5}));
  // 0x41 is the flags 0x40 with slot 1, and 0x35 the gate count 3 above the value 5. Just the
  // three counted gate bytes follow, not the whole array.
  EXPECT_EQ(h.FramesOf(10)[0].payload, (std::vector<uint8_t>{12, 0x41, 0x00, 0, 0, 0x35, 0x11, 0x22, 0x33}));
  EXPECT_TRUE(h.RunUntil([&] { return h.sim.Slot(1).bBusy; }, 500));
  // When the dispense ends, the monitor wrapped around it is stopped.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(6) == 1; }, 3000));
  // No one called StopDispense: the end of slot 0 sent the stop for slot 1.
  EXPECT_EQ(h.FramesOf(6)[0].payload, std::vector<uint8_t>{1});
  EXPECT_TRUE(h.RunUntil([&] { return ctl::GetDispenseState(1) == DISPSTATE::IDLE; }, 1000));
  EXPECT_EQ(out.Text().find("Starting FM monitor"), std::string::npos) << "the wrapped start has no trace of its own";
}

TEST(CtlSlots, ChangesAreReportedToTheSlotCallback) {
  // Declared before the harness and so destroyed after it, which keeps the pointer given to the
  // callback valid for the harness's whole life.
  struct record {
    std::vector<uint32_t> calls;
  } rec;
  ctlharness h;
  Settle(h);
  ctl::SetSlotCallback(1, 0x1, &rec, [](void* p, uint32_t uChanged) {
    static_cast<record*>(p)->calls.push_back(uChanged);
  });
  ctl::StartDispense(0, kModules0, 0, 0.2f, 0.0f);
  h.Run(1000);
  ASSERT_FALSE(rec.calls.empty());
  // The mask 0x1 and the callback's own slot 1 together make 0x3, so any other bit would belong to
  // a slot that was not registered.
  for (uint32_t u : rec.calls) EXPECT_EQ(u & ~0x3u, 0u) << "only the registered slots";
  EXPECT_EQ(rec.calls[0], 0x1u) << "slot 0 changed, the callback also covers its own slot 1";
  size_t uSeen = rec.calls.size();
  ctl::StartDispense(1, kModules0, 0, 0.1f, 0.0f);
  h.Run(600);
  EXPECT_GT(rec.calls.size(), uSeen);
  // A change of the callback's own slot is reported although the mask passed in does not contain
  // it.
  EXPECT_TRUE(rec.calls.back() & 0x2u);
  // A null function ends the reports: the dispense below changes slot 0 without another call.
  ctl::SetSlotCallback(1, 0, nullptr, nullptr);
  uSeen = rec.calls.size();
  ctl::StartDispense(0, kModules0, 0, 0.1f, 0.0f);
  h.Run(600);
  EXPECT_EQ(rec.calls.size(), uSeen);
}

TEST(CtlRecovery, ResetClearsTheStallResult) {
  ctlharness h;
  ctlmodule m{MODTYPE::VOLWM, 0, 0, {0, 0}, {3.0f, 0, 0}, 0};
  // Set before the start-up, so the metered module is part of the initial transfer and is known to
  // the controller when the dispense starts.
  ctl::SetModule(0, &m);
  Settle(h);
  // With no flow at all the metered amount stands still and the stall is noticed within the 2.5 s
  // below.
  h.sim.fFlowPerSec = 0.0f;
  ctl::StartDispense(0, kModules0, DISPFLAG_STALL_CHECK, 0.0f, 0.0f);
  h.Run(2500);
  ASSERT_TRUE(ctl::IsFlowStalled(0));
  h.sim.Reset();
  // The stall result must be gone by the end of the new board scan, or a stall from before the
  // reset would be held against the next dispense.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(16) == 16; }, 5000));
  EXPECT_FALSE(ctl::IsFlowStalled(0));
}

TEST(CtlSlots, ShortAmountReplyIsAskedAgain) {
  ctlharness h;
  Settle(h);
  ctl::StartDispense(0, kModules0, 0, 0.2f, 0.0f);
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.Slot(0).bBusy; }, 1000));
  h.sim.knobs.aiRefuse[7] = 0;  // a 1-byte amount reply
  // Three requests show that the layer keeps asking for as long as the reply is too short to hold
  // an amount.
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(7) >= 3; }, 3000));
  // The slot may not become idle yet, because a caller that sees IDLE goes on to read the amount.
  EXPECT_EQ(ctl::GetDispenseState(0), DISPSTATE::ENDING);
  h.sim.knobs.aiRefuse[7] = -1;
  EXPECT_TRUE(h.RunUntil([&] { return ctl::GetDispenseState(0) == DISPSTATE::IDLE; }, 1000));
  EXPECT_NEAR(ctl::GetDispensedAmount(0), 0.2f, 0.15f);
}

TEST(CtlSlots, FlowStallIsNoticedOnAMeteredDispense) {
  // With capability bit 1 the controller reports the amount in every status
  // reply; without it the layer reads the amount itself once a second.
  struct row {
    uint32_t uCaps1;
    bool bAmountReads;
  };
  const row rows[] = {{0x3, false}, {0x1, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.uCaps1);
    ctlharness h;
    h.sim.uCaps1 = r.uCaps1;
    ctlmodule m{MODTYPE::VOLWM, 0, 0, {0, 0}, {3.0f, 0, 0}, 0};  // threshold 0.5 oz per second
    ctl::SetModule(0, &m);
    Settle(h);
    // 1.0 per second is above the threshold of 0.5, so the first 2.5 s must pass without a stall.
    // The flow then drops to 0.
    h.sim.fFlowPerSec = 1.0f;
    ctl::StartDispense(0, kModules0, DISPFLAG_STALL_CHECK, 0.0f, 0.0f);
    h.Run(2500);
    EXPECT_FALSE(ctl::IsFlowStalled(0));
    h.sim.fFlowPerSec = 0.0f;
    h.Run(2500);
    EXPECT_TRUE(ctl::IsFlowStalled(0));
    // The dispense is still running, so no final amount has been read and each command 7 comes
    // from the layer's own check once a second.
    EXPECT_EQ(h.sim.CountCommand(7) >= 2, r.bAmountReads);
    uint16_t uWire = static_cast<uint16_t>(h.FramesOf(5)[0].payload[8] | h.FramesOf(5)[0].payload[9] << 8);
    // 0x10 is the stall check. When the controller can report amounts by itself, 0x20 is added to
    // ask it to. Slot 0 leaves the low bits clear.
    EXPECT_EQ(uWire, r.bAmountReads ? 0x10 : 0x30);
  }
}

TEST(CtlModules, RefusedModuleIsReportedUntilAccepted) {
  ctlharness h;
  // Set before the initial transfer, so all 64 module records are refused with code 3.
  h.sim.knobs.aiRefuse[4] = 3;
  Settle(h);
  // The reply code is kept as the module's status, and a single module that is not accepted is
  // enough to turn the system status to 1.
  EXPECT_EQ(ctl::GetModule(12)->nStatus, 3u);
  EXPECT_EQ(ctl::GetSystemStatus(), 1u);
  h.sim.knobs.aiRefuse[4] = -1;
  // A refused record is not sent again by itself. Setting each module once more, with its own
  // values, makes it due again.
  for (unsigned n = 0; n < CTL_NUM_MODULES; ++n) ctl::SetModule(n, ctl::GetModule(n));
  h.Run(3000);
  EXPECT_EQ(ctl::GetModule(12)->nStatus, 0u);
  EXPECT_EQ(ctl::GetSystemStatus(), 0u);
}

TEST(CtlModules, ModuleRecordsOnTheWire) {
  ctlharness h;
  ctlmodule vol{MODTYPE::VOLWM, 7, 0, {0, 0}, {2.5f, 0, 0}, 0};
  ctlmodule qzr{MODTYPE::QZR, 8, 0, {0, 0}, {1.0f, 2.0f, -1.0f}, 0};
  ctlmodule vsm{MODTYPE::VOLSM, 9, 10, {0, 0}, {0.5f, 0, 0}, 0};
  // Type 7 lies beyond the known types, the last of which is QZR.
  ctlmodule odd{7, 11, 0, {0, 0}, {0, 0, 0}, 0};
  ctl::SetModule(7, &vol);
  ctl::SetModule(8, &qzr);
  ctl::SetModule(9, &vsm);
  ctl::SetModule(11, &odd);
  ASSERT_TRUE(h.StartUp());
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.CountCommand(3) == 1; }, 10000));
  std::vector<ctlsim::rxframe> mods = h.FramesOf(4);
  // The records leave in ascending order, one per module, so the index below is the module number.
  ASSERT_EQ(mods.size(), 64u);
  // Type, module, a byte with the number of floats in its high half and of channels in its low
  // half, the channels, then the floats. 0x11 is one of each, and 2.5f is 00 00 20 40.
  EXPECT_EQ(mods[7].payload, (std::vector<uint8_t>{2, 7, 0x11, 7, 0x00, 0x00, 0x20, 0x40}));
  // The same layout with 0x31: three calibration floats after a single channel.
  EXPECT_EQ(mods[8].payload, (std::vector<uint8_t>{4, 8, 0x31, 8, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,
                                                    0x00, 0x00, 0x80, 0xBF}));
  // 0x12 stands for two channels and one float, so channel 10 follows channel 9 ahead of 0.5f.
  EXPECT_EQ(mods[9].payload, (std::vector<uint8_t>{3, 9, 0x12, 9, 10, 0x00, 0x00, 0x00, 0x3F}));
  EXPECT_EQ(mods[10].payload, (std::vector<uint8_t>{0, 10, 0x00})) << "switched off by module 9's second channel";
  // An unknown type goes out without channels or floats. It reads status 255 whatever the
  // controller answers, which also keeps the system status at 1.
  EXPECT_EQ(mods[11].payload, (std::vector<uint8_t>{7, 11, 0x00}));
  EXPECT_EQ(ctl::GetModule(11)->nStatus, 255u);
  EXPECT_EQ(ctl::GetSystemStatus(), 1u);
}

TEST(CtlModules, ChannelConflictsSwitchTheOtherModuleOff) {
  struct mod {
    unsigned n;
    uint32_t nType;
    uint8_t c1, c2;
  };
  struct row {
    const char* pszName;
    std::vector<mod> before;
    mod set;
    std::vector<unsigned> off;  // modules that must read MODTYPE::NONE afterwards
    std::vector<unsigned> kept;
  };
  // A channel has one owner and the module set last wins. In the third row the new pair 3 and 4
  // meets module 30 on channel 4 and module 31 on its second channel 3, while module 32 on channel
  // 5 is untouched.
  const row rows[] = {
      {"fcv over qzr", {{20, MODTYPE::QZR, 4, 0}}, {21, MODTYPE::FCV, 4, 0}, {20}, {21}},
      {"qzr over fcv", {{20, MODTYPE::FCV, 4, 0}}, {21, MODTYPE::QZR, 4, 0}, {20}, {21}},
      {"volsm 3+4", {{30, MODTYPE::FCV, 4, 0}, {31, MODTYPE::VOLSM, 1, 3}, {32, MODTYPE::FCV, 5, 0}},
       {33, MODTYPE::VOLSM, 3, 4}, {30, 31}, {32, 33}},
      {"unknown type clears nothing", {{40, MODTYPE::FCV, 6, 0}}, {41, 7, 6, 0}, {}, {40}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszName);
    ctlharness h;
    // Park every default module on a channel of its own out of the way.
    for (unsigned n = 0; n < CTL_NUM_MODULES; ++n) {
      // Channels 100 to 163 are clear of the channels 1 to 6 used in the rows. A default module
      // sits on the channel of its own number and would otherwise take part in the conflicts.
      ctlmodule m{MODTYPE::FCV, static_cast<uint8_t>(100 + n), 0, {0, 0}, {0, 0, 0}, 0};
      ctl::SetModule(n, &m);
    }
    for (const mod& b : r.before) {
      ctlmodule m{b.nType, b.c1, b.c2, {0, 0}, {1, 0, 0}, 0};
      ctl::SetModule(b.n, &m);
    }
    ctlmodule m{r.set.nType, r.set.c1, r.set.c2, {0, 0}, {1, 0, 0}, 0};
    ctl::SetModule(r.set.n, &m);
    for (unsigned n : r.off) EXPECT_EQ(ctl::GetModule(n)->nType, MODTYPE::NONE) << n;
    for (unsigned n : r.kept) EXPECT_NE(ctl::GetModule(n)->nType, MODTYPE::NONE) << n;
    // No pass runs in this test, so this is the status straight after SetModule: 1 for a record
    // that still has to be sent, 255 for a type beyond QZR.
    EXPECT_EQ(ctl::GetModule(r.set.n)->nStatus, r.set.nType > MODTYPE::QZR ? 255u : 1u);
  }
}

TEST(CtlFaults, ProbeEndsWithTheFaultInformationReadAgain) {
  ctlharness h;
  Settle(h);
  // The probe takes 400 ms in the controller, so the layer has to wait for it over several polls.
  h.sim.uProbeMs = 400;
  ctl::ProbeFaults();
  EXPECT_FALSE(ctl::IsFaultProbeDone());
  // Module n is bit n % 8 of byte n / 8, and the second map starts at byte 32. Module 10 is thus
  // bit 2 of bytes 1 and 33.
  h.sim.aFaultMaps[1] = 0x04;   // module 10, first map
  h.sim.aFaultMaps[33] = 0x04;  // module 10, second map
  h.sim.aFaultMaps[32] = 0x01;  // module 0, second map
  ASSERT_TRUE(h.RunUntil([] { return ctl::IsFaultProbeDone(); }, 3000));
  // The probe counts as done only when the fault information has been read after it. Reporting it
  // earlier would show the faults from before the probe.
  EXPECT_EQ(NonPolls(h), (std::vector<uint8_t>{19, 17}));
  // The first map supplies bit 0 of the result and the second bit 1: module 10 is in both and
  // gives 3, module 0 only in the second and gives 2.
  EXPECT_EQ(ctl::GetModuleFaults(10), 3u);
  EXPECT_EQ(ctl::GetModuleFaults(0), 2u);
  EXPECT_EQ(ctl::GetModuleFaults(11), 0u);
  // The maps cover 256 modules, more than the 64 that can be set, and 255 is the last number
  // allowed.
  EXPECT_EQ(ctl::GetModuleFaults(255), 0u);
}

TEST(CtlDeathTest, AssertionsNameTheirExpression) {
  struct row {
    const char* pszExpr;
    void (*pfn)();
  };
  // The numbers are the first ones out of range: 64 modules, 256 fault entries, 4 slots, 12 delays
  // and 5 gate bytes.
  const row rows[] = {
      {"nModule<CTL_NUM_MODULES", [] { ctl::GetModule(64); }},
      {"nModule<256", [] { ctl::GetModuleFaults(256); }},
      {"nSlot<4", [] { ctl::StopDispense(4); }},
      {"nDelayIdx<12", [] { ctl::SetDelay(12, 0); }},
      {"aiModList", [] { ctl::StartDispense(0, nullptr, 0, 0, 0); }},
      {"pModule", [] { ctl::SetModule(0, nullptr); }},
      {"(pModule->nType!=MODTYPE::VOLWM)||(pModule->afCal[0]>0.0f)",
       [] {
         // A VOLWM module needs a positive first calibration value, and 0 just fails that.
         ctlmodule m{MODTYPE::VOLWM, 0, 0, {0, 0}, {0, 0, 0}, 0};
         ctl::SetModule(0, &m);
       }},
      {"nGateDataCnt<=5", [] { ctl::StartFlowMonitor(0, 0, 0, 0, 6, nullptr); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszExpr);
    // The assertion ends the process, so each call runs in a child and the loop goes on.
    // LOG_PERROR copies the log line to stderr, where EXPECT_EXIT looks for the text.
    EXPECT_EXIT(
        {
          openlog("UI", LOG_PERROR, LOG_USER);
          r.pfn();
        },
        testing::ExitedWithCode(255), std::string("Assertion failure ") + r.pszExpr);
  }
}

}  // namespace
