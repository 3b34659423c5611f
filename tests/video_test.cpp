#include "video.h"

#include <gtest/gtest.h>

#include "support/otheruser.h"
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/tmproot.h"
#include "video/peer.h"

namespace {

using strings = std::vector<std::string>;
using videosim::bytes;

std::string UniqueName() {
  static unsigned uCount = 0;
  return "quorlo-video-test-" + std::to_string(getpid()) + "-" + std::to_string(++uCount);
}

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sName = UniqueName();
    video::SetSocketName(m_sName.c_str());
    video::SocketInit();
    video::Init();
    ASSERT_TRUE(m_peer.Listen(m_sName));
  }
  void TearDown() override {
    video::SocketClose();
    video::SetSocketName(nullptr);
  }
  void Pass() {
    video::SocketPoll();
    video::Tick();
    m_peer.Poll();
  }
  // Runs passes and returns what the player received in them.
  strings Passes(int n) {
    m_peer.ClearReceived();
    for (int i = 0; i < n; ++i) Pass();
    return m_peer.Describe();
  }
  // Connected with everything of the connection sent.
  void Connect() {
    Passes(5);
    ASSERT_TRUE(m_peer.IsConnected());
  }

  std::string m_sName;
  videosim::peer m_peer;
};

TEST_F(Video, ConnectSendsStopThenWindowPlaylistAndMode) {
  EXPECT_EQ(Passes(6), (strings{"mode 0", "window 100x100+0+0 r0", "playlist  loop 0", "mode 0"}));
  EXPECT_EQ(m_peer.GetAcceptCount(), 1u);
}

// The window and playlist messages byte by byte: little-endian fields, each
// with its 4-byte header and padded to 4 bytes.
TEST_F(Video, MessagesOnTheWire) {
  Connect();
  const rect r = {10, 20, 800, 480};
  video::SetRect(&r, 6);
  video::PlayPlaylist(L"/a", true);
  Passes(2);
  ASSERT_EQ(m_peer.Received().size(), 2u);
  EXPECT_EQ(m_peer.Received()[0].m_wire, (bytes{0xB1, 0xFB, 0x30, 0x00, 0x20, 0x01, 0x05, 0x00,  //
                                                0x04, 0x00, 0x00, 0x00, 0x20, 0x03, 0x00, 0x00,  // width 800
                                                0x04, 0x00, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00,  // height 480
                                                0x04, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,  // x 10
                                                0x04, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,  // y 20
                                                0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}));  // rotation 3
  EXPECT_EQ(m_peer.Received()[1].m_wire, (bytes{0xB1, 0xFB, 0x1C, 0x00, 0x30, 0x01, 0x02, 0x00,  //
                                                0x08, 0x00, 0x00, 0x00, 0x2F, 0x00, 0x00, 0x00,  // "/a"
                                                0x61, 0x00, 0x00, 0x00,                          //
                                                0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));  // loop 1
}

TEST_F(Video, RotationCodes) {
  const uint8_t expected[] = {0, 0, 2, 2, 3, 1, 3, 1, 0, 0};
  for (uint32_t u = 0; u < 10; ++u) EXPECT_EQ(video::RotationCode(u), expected[u]) << u;
  Connect();
  const rect r = {0, 0, 100, 100};
  video::SetRect(&r, 5);
  EXPECT_EQ(Passes(1), strings{"window 100x100+0+0 r1"});
  video::SetRect(&r, 3);
  EXPECT_EQ(Passes(1), strings{"window 100x100+0+0 r2"});
  video::SetRect(&r, 6);
  EXPECT_EQ(Passes(1), strings{"window 100x100+0+0 r3"});
}

TEST_F(Video, EachChangeSendsOnceInOrder) {
  Connect();
  const rect same = {0, 0, 100, 100};
  video::SetRect(&same, 0);  // unchanged: nothing
  video::SetMode(video::VIDEO_STOP);
  EXPECT_EQ(Passes(3), strings{});

  // All three pending go out one per pass: window, playlist, mode.
  video::SetMode(video::VIDEO_SHOW);
  video::PlayPlaylist(L"/ss/list.txt", false);
  const rect r = {-5, 7, 320, 240};
  video::SetRect(&r, 1);
  EXPECT_EQ(Passes(1), strings{"window 320x240+-5+7 r0"});
  EXPECT_EQ(Passes(1), strings{"playlist /ss/list.txt loop 0"});
  EXPECT_EQ(Passes(1), strings{"mode 1"});  // show is 1 to the player
  EXPECT_EQ(Passes(2), strings{});

  video::SetMode(video::VIDEO_HIDE);
  EXPECT_EQ(Passes(2), strings{"mode 2"});
  // The same playlist again is sent again.
  video::PlayPlaylist(L"/ss/list.txt", false);
  video::PlayPlaylist(L"/ss/list.txt", true);
  EXPECT_EQ(Passes(2), strings{"playlist /ss/list.txt loop 1"});
  video::Skip();
  EXPECT_EQ(Passes(2), strings{"skip"});
  // A new playlist cancels a skip not yet sent.
  video::Skip();
  video::PlayPlaylist(L"/ss/list2.txt", false);
  EXPECT_EQ(Passes(3), strings{"playlist /ss/list2.txt loop 0"});
}

TEST_F(Video, ReconnectSendsTheStateAgainWithoutTheEndedLoop) {
  Connect();
  const rect r = {1, 2, 3, 4};
  video::SetRect(&r, 7);
  video::PlayPlaylist(L"/p", true);
  video::SetMode(video::VIDEO_SHOW);
  Passes(3);
  ASSERT_TRUE(m_peer.SendPlaylistEnd());
  Passes(1);
  m_peer.Drop();
  // The drop is seen on one pass, the connection is made again on the next.
  EXPECT_EQ(Passes(5), (strings{"window 3x4+1+2 r1", "playlist /p loop 0", "mode 1"}));
  EXPECT_EQ(m_peer.GetAcceptCount(), 2u);
}

TEST_F(Video, NothingIsSentWithoutAPlayer) {
  const std::string sLater = UniqueName();
  video::SetSocketName(sLater.c_str());  // nobody listens there yet
  video::SetMode(video::VIDEO_SHOW);
  for (int i = 0; i < 3; ++i) Pass();
  sysman::message msg = {};
  msg.m_uType = video::VIDEO_MSG_SKIP;
  EXPECT_FALSE(video::SocketSend(msg));
  // The player appears: the stop that was pending at start-up goes first.
  videosim::peer later;
  ASSERT_TRUE(later.Listen(sLater));
  for (int i = 0; i < 6; ++i) {
    video::SocketPoll();
    video::Tick();
    later.Poll();
  }
  EXPECT_EQ(later.Describe(), (strings{"mode 0", "window 100x100+0+0 r0", "playlist  loop 0", "mode 1"}));
  EXPECT_TRUE(m_peer.Received().empty());
}

TEST_F(Video, BadPacketsFromThePlayerAreDropped) {
  Connect();
  video::PlayPlaylist(L"/p", true);
  ASSERT_TRUE(m_peer.SendRaw({0xB1, 0xFB, 0x09, 0x00, 0x30, 0x02, 0x00, 0x00}));  // length disagrees
  ASSERT_TRUE(m_peer.SendRaw({0x00, 0x01}));
  ASSERT_TRUE(m_peer.SendRaw({0xB1, 0xFB, 0x08, 0x00, 0x30, 0x01, 0x00, 0x00}));  // not an end
  EXPECT_EQ(Passes(2), strings{"playlist /p loop 1"});
  EXPECT_EQ(m_peer.GetAcceptCount(), 1u);
  m_peer.Drop();
  EXPECT_EQ(Passes(5), (strings{"window 100x100+0+0 r0", "playlist /p loop 1", "mode 0"}));
}

TEST_F(Video, ShutdownSendsStopAtOnce) {
  Connect();
  video::SetMode(video::VIDEO_SHOW);
  Passes(1);
  m_peer.ClearReceived();
  video::Shutdown();
  m_peer.Poll();
  EXPECT_EQ(m_peer.Describe(), strings{"mode 0"});
  video::SocketClose();
  video::Shutdown();  // closed: nothing, no failure
}

TEST_F(Video, OverlongPlaylistPathIsNotSent) {
  Connect();
  std::wstring sLong(1100, L'x');
  video::PlayPlaylist(widestr(sLong.c_str()), false);
  EXPECT_EQ(Passes(2), strings{});
  EXPECT_TRUE(m_peer.IsConnected());
}

// Only a player running as root or as our own user is taken; another is
// dropped and tried again like a failed connect, and is sent nothing.
TEST_F(Video, PlayerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a player as another user";
  std::string sName = UniqueName();
  videosim::peer other;
  otheruserchild child;
  // The player runs until it has seen the link come back after the drop.
  ASSERT_TRUE(child.Start([&] { return other.Listen(sName); },
                          [&] {
                            other.Poll();
                            return other.Received().empty() && other.GetAcceptCount() < 2;
                          },
                          [&] {
                            if (!other.Received().empty()) return 103;
                            return static_cast<int>(other.GetAcceptCount() > 20 ? 20 : other.GetAcceptCount());
                          },
                          60000));
  video::SetSocketName(sName.c_str());
  int iExit = child.PassUntilExit([] {
    video::SocketPoll();
    video::Tick();
  });
  EXPECT_GE(iExit, 2);  // connected, dropped, connected again
  EXPECT_LT(iExit, 100);
}

// The MAC text is read once per process, so each case runs in a child.
std::string MacInChild() {
  int aiPipe[2];
  if (pipe(aiPipe) != 0) return "pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(aiPipe[0]);
    latin1str s = netid::GetMacAddress();
    latin1str again = netid::GetMacAddress();
    std::string sOut = std::string(s.c_str()) + (again == s.c_str() ? "" : " changed");
    if (write(aiPipe[1], sOut.data(), sOut.size()) < 0) _exit(1);
    _exit(0);
  }
  close(aiPipe[1]);
  std::string sGot;
  char sz[64];
  ssize_t n;
  while ((n = read(aiPipe[0], sz, sizeof(sz))) > 0) sGot.append(sz, static_cast<size_t>(n));
  close(aiPipe[0]);
  waitpid(pid, nullptr, 0);
  return sGot;
}

TEST(NetId, MacAddress) {
  tmproot root;
  ASSERT_TRUE(root.IsValid());
  EXPECT_EQ(MacInChild(), "000000000000");  // no file
  struct row {
    std::string sFile;
    const char* pszMac;
  };
  const row rows[] = {
      {"00:1a:2B:3c:4D:5e\n", "001A2B3C4D5E"},
      {"001a2b3c4d5e\r\nrest", "001A2B3C4D5E"},
      {std::string("001A2B3C4D5E\0zz", 15), "001A2B3C4D5E"},
      {"00:1a:2b:3c:4d", "000000000000"},        // 10 digits
      {"00:1a:2b:3c:4d:5e:6f", "000000000000"},  // 14 digits
      {"00-1a-2b-3c-4d-5e", "000000000000"},     // another separator
      {"", "000000000000"},
  };
  for (const row& r : rows) {
    ASSERT_TRUE(root.WriteFile("/var/macaddr", r.sFile));
    EXPECT_EQ(MacInChild(), r.pszMac) << r.sFile;
  }
  EXPECT_EQ(std::string(netid::GetNullUuid().c_str()), "00000000-0000-0000-0000-000000000000");
}

TEST(NetId, IpAddressOfTheDefaultRoute) {
  tmproot root;
  ASSERT_TRUE(root.IsValid());
  const std::string sHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
  struct row {
    std::string sRoutes;  // after the header; "" with bFile false: no file
    bool bFile;
    const char* pszIp;
  };
  const row rows[] = {
      {"", false, "0.0.0.0"},
      {"lo\t0000007F\t00000000\t0001\n", true, "0.0.0.0"},  // no default route
      {"eth9\t0000A8C0\t00000000\t0001\nlo\t00000000\t0100007F\t0003\n", true, "127.0.0.1"},
      {"nosuchif0\t00000000\t0100007F\t0003\n", true, "0.0.0.0"},
      {"averyveryverylongname\t00000000\t0100007F\t0003\n", true, "0.0.0.0"},
  };
  for (const row& r : rows) {
    if (r.bFile) {
      ASSERT_TRUE(root.WriteFile("/proc/net/route", sHeader + r.sRoutes));
    }
    EXPECT_EQ(std::string(netid::GetIpAddress().c_str()), r.pszIp) << r.sRoutes;
  }
  // The header alone names nothing, whatever it says.
  ASSERT_TRUE(root.WriteFile("/proc/net/route", "lo\t00000000\n"));
  EXPECT_EQ(std::string(netid::GetIpAddress().c_str()), "0.0.0.0");
}

}  // namespace
