/*
 * Drives the time probe against a simulated daemon on a local port with a fake clock. Each pass
 * steps the probe and then lets the daemon answer, so a reply is seen one pass after its request
 * at the earliest. Timing tests move the clock and count the requests that arrive.
 */
#include "base/ntp.h"

#include <gtest/gtest.h>

#include <vector>

#include "ntp/responder.h"
#include "support/fakeclock.h"

namespace {

class NtpProbe : public ::testing::Test {
 protected:
  // The port is set before any pass opens the socket, so requests reach the simulated daemon.
  void SetUp() override {
    ASSERT_TRUE(m_daemon.IsOpen());
    ntp::SetPort(m_daemon.GetPort());
    ntp::Init();
  }
  void TearDown() override { ntp::Close(); }

  // One main-loop pass: the probe steps, then the daemon answers what came.
  void Pass() {
    ntp::Tick();
    m_daemon.Serve();
  }
  void Passes(unsigned n) {
    for (unsigned i = 0; i < n; ++i) Pass();
  }
  // Socket, request, drain of the reply.
  void FirstExchange() { Passes(3); }

  fakeclock m_clock;
  ntpsim::responder m_daemon;
};

TEST_F(NtpProbe, SendsVersion3ClientRequest) {
  Passes(2);
  ASSERT_EQ(m_daemon.GetRequestCount(), 1u);
  // The first byte 0x1B is leap 0, version 3 and mode 3 (client). Bytes 5 and 9 make the root
  // delay and the root dispersion 0x00010000, one second in 16.16 fixed point.
  std::vector<uint8_t> expected(48, 0);
  expected[0] = 0x1B;
  expected[2] = 3;
  expected[3] = 0xFA;
  expected[5] = 0x01;
  expected[9] = 0x01;
  EXPECT_EQ(m_daemon.GetLastRequest(), expected);
}

// Each reply sets the flags and the period to the next request.
TEST_F(NtpProbe, ReplyDecidesFlagsAndNextRequest) {
  struct row {
    uint8_t uLeap;
    uint32_t uDispersion;
    bool bSynchronised;
    uint32_t uPeriodMs;
  };
  // Dispersion is 16.16 fixed point: 0x3C0000 is exactly 60 seconds and still accepted, one unit
  // more is not. Leap 3 means unsynchronised whatever the dispersion.
  const row rows[] = {
      {0, 0x3C0000, true, 60000},
      {1, 0x10000, true, 60000},
      {0, 0x3C0001, false, 10000},
      {3, 0, false, 10000},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.uDispersion);
    ntp::Close();
    ntp::Init();
    m_daemon.SetStanding({r.uLeap, r.uDispersion});
    unsigned uBefore = m_daemon.GetRequestCount();
    FirstExchange();
    EXPECT_TRUE(ntp::IsAnswering());
    EXPECT_EQ(ntp::IsSynchronised(), r.bSynchronised);
    // One millisecond before the period ends no request may go out; the last millisecond releases
    // it.
    m_clock.Advance(r.uPeriodMs - 1);
    Passes(3);
    EXPECT_EQ(m_daemon.GetRequestCount(), uBefore + 1);
    m_clock.Advance(1);
    Passes(2);
    EXPECT_EQ(m_daemon.GetRequestCount(), uBefore + 2);
  }
}

TEST_F(NtpProbe, SilentDaemonIsAskedEveryFewSeconds) {
  m_daemon.SetSilent(true);
  Passes(2);
  ASSERT_EQ(m_daemon.GetRequestCount(), 1u);
  m_clock.Advance(1000);
  Passes(2);  // still waiting for the reply
  // The wait ends after more than 1000 ms, then 5000 ms pass before the next request: 6001 ms
  // between the two.
  m_clock.Advance(1);
  Pass();  // gives up waiting
  m_clock.Advance(4999);
  Passes(2);
  EXPECT_EQ(m_daemon.GetRequestCount(), 1u);
  m_clock.Advance(1);
  Passes(2);
  EXPECT_EQ(m_daemon.GetRequestCount(), 2u);
  EXPECT_FALSE(ntp::IsAnswering());
}

TEST_F(NtpProbe, NobodyListeningGivesNoReply) {
  uint16_t uFreePort = 0;
  {
    // Opening and closing a responder yields a port on which nothing listens any more.
    ntpsim::responder gone;
    uFreePort = gone.GetPort();
  }
  ntp::SetPort(uFreePort);
  Passes(4);
  m_clock.Advance(2000);
  Passes(4);
  EXPECT_FALSE(ntp::IsAnswering());
  EXPECT_FALSE(ntp::IsSynchronised());
}

TEST_F(NtpProbe, FlagsHoldThroughSilenceThenClearAfterTwoMinutes) {
  m_daemon.SetStanding({0, 0});
  FirstExchange();
  ASSERT_TRUE(ntp::IsSynchronised());
  m_daemon.SetSilent(true);
  // Requests go out every minute and then every ~6 s; none is answered.
  uint32_t uSinceReply = 0;
  // The flags must still hold at exactly 120000 ms; the loop after this one allows up to 20 more
  // seconds for them to clear.
  while (uSinceReply < 120000) {
    m_clock.Advance(500);
    uSinceReply += 500;
    Pass();
    EXPECT_TRUE(ntp::IsAnswering()) << uSinceReply;
  }
  for (unsigned i = 0; i < 40 && ntp::IsAnswering(); ++i) {
    m_clock.Advance(500);
    Pass();
  }
  EXPECT_FALSE(ntp::IsAnswering());
  EXPECT_FALSE(ntp::IsSynchronised());
}

TEST_F(NtpProbe, LaterOfTwoPendingRepliesDecides) {
  // Both replies are waiting when the probe drains its socket, so the order alone decides; the
  // second half swaps them.
  m_daemon.QueueReplies({{0, 0}, {3, 0}});
  FirstExchange();
  EXPECT_TRUE(ntp::IsAnswering());
  EXPECT_FALSE(ntp::IsSynchronised());
  ntp::Close();
  ntp::Init();
  m_daemon.QueueReplies({{3, 0}, {0, 0}});
  FirstExchange();
  EXPECT_TRUE(ntp::IsSynchronised());
}

}  // namespace
