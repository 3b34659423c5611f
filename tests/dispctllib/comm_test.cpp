// The controller link against the in-process simulated controller.
#include "dispctllib/comm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ctlsim/fakeport.h"
#include "dispctllib/ctl.h"
#include "support/ctlharness.h"

namespace {

const std::vector<uint8_t> kRepeat = {0xB1, 0xFB, 0x01, 0x00, 0x00, 0xAD, 0x9E, 0xC6};

size_t Count(const std::string& sText, const std::string& sWhat) {
  size_t n = 0;
  for (size_t at = sText.find(sWhat); at != std::string::npos; at = sText.find(sWhat, at + 1)) ++n;
  return n;
}

TEST(CommCrc, CheckValueAndRepeatFrame) {
  const uint8_t aCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(comm::Crc16(aCheck, sizeof(aCheck)), 0xFEE8);
  EXPECT_EQ(comm::Crc16(kRepeat.data(), 6), 0xC69E);
  EXPECT_EQ(comm::Crc16(nullptr, 0), 0x0000);
}

TEST(CommLink, RequestFrameLayout) {
  ctlharness h;
  h.Run(1);  // the first tick sends the synchronisation request
  ASSERT_EQ(ctlsim::fakeport::Writes().size(), 1u);
  EXPECT_EQ(ctlsim::fakeport::Writes()[0], (std::vector<uint8_t>{0xB1, 0xFB, 0x00, 0x00, 0x01, 0xAD, 0x9E, 0xD4}))
      << "B1 FB cmd len seq sum crc-lo crc-hi";
}

TEST(CommLink, SequenceNumbersRunFromOneAndSkipZero) {
  ctlharness h;
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.Received().size() >= 300; }, 120000));
  std::vector<unsigned> seqs;
  for (const ctlsim::rxframe& f : h.sim.Received())
    if (f.nCmd != comm::CMD_REPEAT) seqs.push_back(f.nSeq);
  ASSERT_GE(seqs.size(), 300u);
  EXPECT_EQ(seqs[0], 1u);
  EXPECT_EQ(seqs[254], 255u);
  EXPECT_EQ(seqs[255], 1u);
  for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] == 255 ? 1 : seqs[i - 1] + 1) << i;
}

TEST(CommLink, SilenceGivesThreeRepeatsThenFailure) {
  ctlharness h;
  h.sim.knobs.bSilent = true;
  stdoutcapture out;
  ASSERT_TRUE(h.RunUntil([&] { return out.Text().find("Fail\r\n") != std::string::npos; }, 2000));
  uint32_t uFailedAt = h.clock.Now();
  const std::vector<ctlsim::rxframe>& rx = h.sim.Received();
  ASSERT_EQ(rx.size(), 4u);
  EXPECT_EQ(rx[0].nCmd, 0);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(rx[i].raw, kRepeat);
    EXPECT_GE(rx[i].uTimeMs - rx[i - 1].uTimeMs, 250u);
    EXPECT_LE(rx[i].uTimeMs - rx[i - 1].uTimeMs, 252u);
  }
  EXPECT_GE(uFailedAt - rx[0].uTimeMs, 1000u);
  EXPECT_LE(uFailedAt - rx[0].uTimeMs, 1010u);
}

TEST(CommLink, WrongRepliesGiveIdenticalResends) {
  struct row {
    unsigned uWrongSeq, uWrongCmd;
    size_t uSends;
    bool bFails;
  };
  const row rows[] = {
      {1, 0, 2, false},
      {3, 0, 4, false},
      {0, 3, 4, false},
      {4, 0, 4, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("wrong seq " + std::to_string(r.uWrongSeq) + ", wrong cmd " + std::to_string(r.uWrongCmd));
    ctlharness h;
    h.sim.knobs.uWrongSeq = r.uWrongSeq;
    h.sim.knobs.uWrongCmd = r.uWrongCmd;
    stdoutcapture out;
    h.Run(1500);  // each resend waits for the line to go quiet
    std::vector<ctlsim::rxframe> syncs = h.FramesOf(0);
    ASSERT_GE(syncs.size(), r.uSends);
    for (size_t i = 1; i < r.uSends; ++i) EXPECT_EQ(syncs[i].raw, syncs[0].raw);
    std::string sOut = out.Text();
    EXPECT_EQ(sOut.find("Fail\r\n") != std::string::npos, r.bFails);
    // After a failure the start-up synchronises again and gets through.
    EXPECT_EQ(syncs.size() > r.uSends, r.bFails);
    EXPECT_NE(sOut.find("Success!\r\n"), std::string::npos);
  }
}

TEST(CommLink, CorruptedAndNoisyInputRecovered) {
  struct row {
    const char* pszName;
    void (*pfnSet)(ctlsim::faults&);
    const char* pszTrace;  // trace the fault must cause, or null
    bool bRepeats;         // the lost reply is asked for again
  };
  const row rows[] = {
      {"header sum", [](ctlsim::faults& k) { k.uBadHeaderSum = 1; }, "comm: Checksum error\r\n", true},
      {"crc", [](ctlsim::faults& k) { k.uBadCrc = 1; }, "comm: CRC failure\r\n", true},
      {"noise", [](ctlsim::faults& k) { k.noise = {0x00, 0xB1, 0x13, 0xB1, 0xFB, 0xB1, 0xFB, 0x55}; },
       "comm: Checksum error\r\n", false},
      {"split", [](ctlsim::faults& k) { k.uSplitBytes = 3; k.uSplitGapMs = 20; }, nullptr, false},
      {"dropped", [](ctlsim::faults& k) { k.uDropReplies = 2; }, nullptr, true},
      {"late", [](ctlsim::faults& k) { k.uReplyDelayMs = 120; }, nullptr, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszName);
    ctlharness h;
    r.pfnSet(h.sim.knobs);
    stdoutcapture out;
    ASSERT_TRUE(h.StartUp());
    std::string sOut = out.Text();
    EXPECT_EQ(Count(sOut, "Success!\r\n"), 1u);
    EXPECT_EQ(Count(sOut, "Information read\r\n"), 1u);
    EXPECT_EQ(sOut.find("Fail\r\n"), std::string::npos);
    if (r.pszTrace) {
      EXPECT_NE(sOut.find(r.pszTrace), std::string::npos);
    }
    EXPECT_EQ(h.sim.CountCommand(comm::CMD_REPEAT) > 0, r.bRepeats);
  }
}

// A noise byte on every pass keeps the line from ever going quiet. A lost
// reply is still asked for again, and an exchange without its reply still
// fails about a second after the request, so recovery starts as after
// silence.
TEST(CommLink, NoiseThatNeverStopsFailsLikeSilence) {
  ctlharness h;
  h.sim.knobs.bSilent = true;
  stdoutcapture out;
  uint32_t uFailedAt = 0;
  for (uint32_t i = 0; i < 3000 && uFailedAt == 0; ++i) {
    ctlsim::fakeport::Inject({0x5A});
    h.Run(1);
    if (out.Text().find("Fail\r\n") != std::string::npos) uFailedAt = h.clock.Now();
  }
  ASSERT_NE(uFailedAt, 0u) << "the exchange never ended";
  const std::vector<ctlsim::rxframe>& rx = h.sim.Received();
  ASSERT_EQ(rx.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(rx[i].raw, kRepeat);
    EXPECT_GE(rx[i].uTimeMs - rx[i - 1].uTimeMs, 250u);
    EXPECT_LE(rx[i].uTimeMs - rx[i - 1].uTimeMs, 253u);
  }
  EXPECT_GE(uFailedAt - rx[0].uTimeMs, 1000u);
  EXPECT_LE(uFailedAt - rx[0].uTimeMs, 1002u);
  // The start-up synchronises again and, once the controller answers, gets
  // through the noise.
  h.sim.knobs.bSilent = false;
  bool bReady = false;
  for (uint32_t i = 0; i < 5000 && !bReady; ++i) {
    ctlsim::fakeport::Inject({0x5A});
    h.Run(1);
    bReady = out.Text().find("Information read\r\n") != std::string::npos;
  }
  EXPECT_TRUE(bReady);
  EXPECT_EQ(h.FramesOf(0)[1].raw[2], 0x00);
}

// During a dispense a poll's reply is lost while noise keeps coming: the
// repeat request brings it, and the stop asked for meanwhile reaches the
// controller.
TEST(CommLink, StopReachesTheControllerThroughNoise) {
  ctlharness h;
  ASSERT_TRUE(h.StartUp());
  const int32_t aiModules[7] = {0, -1, -1, -1, -1, -1, -1};
  ctl::StartDispense(0, aiModules, 0, 0.0f, 1.0f);
  ASSERT_TRUE(h.RunUntil([&] { return h.sim.Slot(0).bBusy; }, 2000));
  h.Run(200);
  h.sim.knobs.uDropReplies = 1;
  const size_t uBefore = h.sim.Received().size();
  auto Noisy = [&](const std::function<bool()>& done) {
    for (uint32_t i = 0; i < 3000 && !done(); ++i) {
      ctlsim::fakeport::Inject({0x5A});
      h.Run(1);
    }
  };
  Noisy([&] { return h.sim.Received().size() > uBefore; });  // the request whose reply is lost
  ctl::StopDispense(0);
  Noisy([&] { return !h.sim.Slot(0).bBusy; });
  EXPECT_FALSE(h.sim.Slot(0).bBusy);
  EXPECT_EQ(h.sim.CountCommand(6), 1u);
  EXPECT_GE(h.sim.CountCommand(comm::CMD_REPEAT), 1u);
}

TEST(CommLink, HalfFrameDroppedByReceiveTimeout) {
  ctlharness h;
  h.sim.knobs.bSilent = true;
  h.Run(1);  // synchronisation request outstanding
  stdoutcapture out;
  ctlsim::fakeport::Inject({0xB1, 0xFB, 0x00, 0x04, 0x01, 0xB1, 0x01});
  unsigned uFlushes = ctlsim::fakeport::InputFlushes();
  h.Run(150);
  EXPECT_NE(out.Text().find("comm: Message timeout\r\n"), std::string::npos);
  EXPECT_GT(ctlsim::fakeport::InputFlushes(), uFlushes);
}

TEST(CommLink, FloodKeepsTheLatestBytes) {
  ctlharness h;
  h.sim.knobs.bSilent = true;
  h.Run(1);
  // 300 bytes of noise then the reply to the outstanding request, all in one
  // pass: only the newest 263 bytes survive and the hunt finds the reply.
  std::vector<uint8_t> flood(300, 0x5A);
  std::vector<uint8_t> reply = {0xB1, 0xFB, 0x00, 0x00, 0x01, 0xAD};
  uint16_t uCrc = comm::Crc16(reply.data(), 6);
  reply.push_back(static_cast<uint8_t>(uCrc));
  reply.push_back(static_cast<uint8_t>(uCrc >> 8));
  flood.insert(flood.end(), reply.begin(), reply.end());
  stdoutcapture out;
  ctlsim::fakeport::Inject(flood);
  h.Run(10);
  EXPECT_NE(out.Text().find("Success!\r\n"), std::string::npos);
}

TEST(CommLink, ReplyAcrossTheEndOfTheRingIsDelivered) {
  ctlharness h;
  h.sim.knobs.bSilent = true;
  h.Run(1);
  // 250 bytes of noise move the ring's indices close to its end; the reply
  // that follows wraps around it.
  ctlsim::fakeport::Inject(std::vector<uint8_t>(250, 0x5A));
  h.Run(1);
  std::vector<uint8_t> reply = {0xB1, 0xFB, 0x00, 0x04, 0x01, 0xB1, 0x0D, 0x00, 0x00, 0x00};
  uint16_t uCrc = comm::Crc16(reply.data(), reply.size());
  reply.push_back(static_cast<uint8_t>(uCrc));
  reply.push_back(static_cast<uint8_t>(uCrc >> 8));
  stdoutcapture out;
  ctlsim::fakeport::Inject(reply);
  h.Run(10);
  EXPECT_NE(out.Text().find("Success!\r\n"), std::string::npos);
  EXPECT_EQ(out.Text().find("comm: CRC failure"), std::string::npos);
}

TEST(CommLink, FalseStartBeforeAGoodFrameCostsTwoBytes) {
  ctlharness h;
  h.sim.knobs.bSilent = true;
  h.Run(1);
  std::vector<uint8_t> bytes = {0xB1, 0xFB, 0xB1, 0xFB, 0x00, 0x00, 0x01, 0xAD};
  uint16_t uCrc = comm::Crc16(bytes.data() + 2, 6);
  bytes.push_back(static_cast<uint8_t>(uCrc));
  bytes.push_back(static_cast<uint8_t>(uCrc >> 8));
  stdoutcapture out;
  ctlsim::fakeport::Inject(bytes);
  h.Run(10);
  EXPECT_EQ(out.Text().substr(0, 22), "comm: Checksum error\r\n");
  EXPECT_NE(out.Text().find("Success!\r\n"), std::string::npos);
}

TEST(CommLink, SlowPassKeepsAFrameButAPauseDropsIt) {
  // The receive time-out adds the gap of the pass, so bytes that waited
  // in the port during one long pass are not taken for a broken frame.
  for (bool bSlowPass : {true, false}) {
    SCOPED_TRACE(bSlowPass ? "slow pass" : "pause");
    ctlharness h;
    h.sim.knobs.bSilent = true;
    h.Run(1);
    std::vector<uint8_t> reply = {0xB1, 0xFB, 0x00, 0x00, 0x01, 0xAD, 0x9E, 0xD4};
    stdoutcapture out;
    ctlsim::fakeport::Inject(std::vector<uint8_t>(reply.begin(), reply.begin() + 4));
    h.Run(3);
    if (bSlowPass) {
      h.clock.Advance(180);  // one slow pass: the rest arrived meanwhile
      ctlsim::fakeport::Inject(std::vector<uint8_t>(reply.begin() + 4, reply.end()));
    } else {
      h.Run(180);  // the line really paused
      ctlsim::fakeport::Inject(std::vector<uint8_t>(reply.begin() + 4, reply.end()));
    }
    h.Run(10);
    EXPECT_EQ(out.Text().find("Success!\r\n") != std::string::npos, bSlowPass) << out.Text();
    EXPECT_EQ(out.Text().find("comm: Message timeout\r\n") != std::string::npos, !bSlowPass) << out.Text();
  }
}

TEST(CommLink, RepeatCommandIsRefusedWithoutWriting) {
  ctlharness h;
  stdoutcapture out;
  comm::Send(comm::CMD_REPEAT, 0, nullptr);
  EXPECT_TRUE(ctlsim::fakeport::Writes().empty());
  EXPECT_EQ(out.Text(), "Fail\r\n");
  EXPECT_TRUE(comm::IsIdle());
}

TEST(CommLink, TransmitQueueThatNeverDrainsFails) {
  ctlharness h;
  ctlsim::fakeport::SetTxBusy(true);
  stdoutcapture out;
  h.Run(249);
  EXPECT_EQ(out.Text().find("Fail\r\n"), std::string::npos);
  h.Run(3);
  EXPECT_NE(out.Text().find("Fail\r\n"), std::string::npos);
  ctlsim::fakeport::SetTxBusy(false);
  EXPECT_TRUE(h.StartUp());
}

TEST(CommLink, LongPassIsReported) {
  ctlharness h;
  h.Run(5);
  comm::DataSM();
  stdoutcapture out;
  h.clock.Advance(150);
  comm::DataSM();
  EXPECT_NE(out.Text().find("comm::DataSM: unexpectedly long period between calls 150ms\r\n"), std::string::npos);
}

}  // namespace
