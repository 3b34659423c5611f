#include "keepalive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "secure.h"
#include "support/fakeclock.h"
#include "support/tmproot.h"

namespace {

TEST(KeepAlive, DescriptorIsAPlainDecimalNumber) {
  struct row {
    const char* pszArg;
    int iFd;
  };
  const row ROWS[] = {
      {"0", 0},   {"7", 7},   {"007", 7},    {"2147483647", 2147483647}, {"2147483648", -1}, {"99999999999999999999", -1},
      {"abc", -1}, {"7x", -1}, {"-1", -1},   {"+3", -1},                 {" 3", -1},         {"3 ", -1},
      {"", -1},    {nullptr, -1},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(r.pszArg ? r.pszArg : "(null)");
    EXPECT_EQ(keepalive::ParseDescriptor(r.pszArg), r.iFd);
  }
}

// The bytes on the pipe as the clock moves and service users come and go.
class KeepAliveWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    std::ifstream in(QUORLO_SOURCE_DIR "/sim/machine/etc/quorlo/factory.xml");
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(m_root.WriteFile("/etc/quorlo/factory.xml", text.str()));
    ASSERT_TRUE(m_root.MakeDir("/var/quorlo"));
    secure::LoadSecurity();
    ASSERT_EQ(pipe2(m_aiPipe, O_NONBLOCK | O_CLOEXEC), 0);
  }
  void TearDown() override {
    keepalive::Init(-1);
    close(m_aiPipe[0]);
    close(m_aiPipe[1]);
  }
  std::string Drain() {
    std::string s;
    char ab[64];
    ssize_t n;
    while ((n = read(m_aiPipe[0], ab, sizeof(ab))) > 0) s.append(ab, static_cast<size_t>(n));
    return s;
  }

  tmproot m_root;
  fakeclock m_clock{0xFFFFFF00u};  // the 100 ms steps cross the clock's wrap
  int m_aiPipe[2] = {-1, -1};
};

TEST_F(KeepAliveWriter, AliveEveryHundredMillisecondsWhileNoServiceUserIsIn) {
  struct step {
    const wchar_t* pszLogin;  // before the tick: a passcode, L"" to log out, null nothing
    uint32_t uAdvanceMs;
    const char* pszBytes;
  };
  const step STEPS[] = {
      {nullptr, 0, "k"},    // the first pass
      {nullptr, 99, ""},    {nullptr, 1, "k"},   {nullptr, 50, ""},   {nullptr, 50, "k"},
      {nullptr, 250, "k"},  // a long pass: one byte, and the next 100 ms from it
      {nullptr, 99, ""},    {nullptr, 1, "k"},
      {L"528.", 0, "V"},    // a service user logs in
      {nullptr, 500, ""},   {L"9084", 500, ""},  // another one: still quiet
      {L"", 0, "k"},        // logged out: at once
      {nullptr, 100, "k"},  {L"8.52", 100, "k"},  // locked is no service user either
  };
  keepalive::Init(m_aiPipe[1]);
  for (const step& s : STEPS) {
    SCOPED_TRACE(static_cast<int>(&s - STEPS));
    if (s.pszLogin && *s.pszLogin == 0) {
      secure::Logout();
    } else if (s.pszLogin && wcscmp(s.pszLogin, L"8.52") == 0) {
      ASSERT_TRUE(secure::LockUnit(s.pszLogin));
      ASSERT_EQ(secure::GetAccessState(), 0u);
    } else if (s.pszLogin) {
      secure::Logout();
      ASSERT_TRUE(secure::Login(s.pszLogin, 0));
    }
    m_clock.Advance(s.uAdvanceMs);
    keepalive::Tick();
    EXPECT_EQ(Drain(), s.pszBytes);
  }
  keepalive::Stop();
  EXPECT_EQ(Drain(), "V");
}

TEST_F(KeepAliveWriter, NothingWithoutADescriptorAndStopAlwaysSaysV) {
  keepalive::Init(-1);
  keepalive::Tick();
  keepalive::Stop();
  EXPECT_EQ(Drain(), "");
  // Stopped before the first pass, and while a service user is in.
  keepalive::Init(m_aiPipe[1]);
  keepalive::Stop();
  EXPECT_EQ(Drain(), "V");
  ASSERT_TRUE(secure::Login(L"528.", 0));
  keepalive::Tick();
  EXPECT_EQ(Drain(), "");
  keepalive::Stop();
  EXPECT_EQ(Drain(), "V");
}

// A supervisor that has gone away costs nothing but the failed writes.
TEST_F(KeepAliveWriter, AClosedPipeIsIgnored) {
  close(m_aiPipe[0]);
  m_aiPipe[0] = -1;
  signal(SIGPIPE, SIG_IGN);
  keepalive::Init(m_aiPipe[1]);
  keepalive::Tick();
  m_clock.Advance(100);
  keepalive::Tick();
  keepalive::Stop();
}

}  // namespace
