/*
 * Tests the system manager client against a simulated peer on a real socket, with time supplied by
 * a fake clock. A test registers handlers or makes requests, then runs passes that let client and
 * peer take turns; the handlers write what they are told as text lines into one shared log. The
 * tests compare that log, and the packets the peer received, with the full expected lists, so a
 * surplus callback or packet fails as surely as a missing one. Most tests first bring the link up
 * with Link, which leaves the subscription packet in the peer's received list.
 */
#include "sysman/sysman.h"

#include <gtest/gtest.h>

#include "support/otheruser.h"
#include <stdarg.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fakeclock.h"
#include "sysman/peer.h"
#include "sysman/unixtzlist.h"

namespace {

using sysmansim::bytes;
using sysmansim::packet;
using sysmansim::Text;
using sysmansim::U16;
using sysmansim::U32;

// The path is widened byte by byte, which holds for plain ASCII paths.
const std::wstring ZONE_FILE = [] {
  std::string s = std::string(QUORLO_FIXTURES) + "/zoneinfo-three-zones.bin";
  return std::wstring(s.begin(), s.end());
}();

// Shared by all handlers and emptied in SetUp; tests that loop over several requests clear it
// themselves between rows.
std::vector<std::string> vLog;

// A line is cut at 511 characters, so expected texts have to stay below that.
void Log(const char* pszFormat, ...) {
  char sz[512];
  va_list args;
  va_start(args, pszFormat);
  vsnprintf(sz, sizeof(sz), pszFormat, args);
  va_end(args);
  vLog.push_back(sz);
}

void OnSysInfo(void*, uint8_t s, uint32_t v, const wchar_t* f) { Log("sysinfo %u %u %ls", s, v, f); }
void OnPkgInfo(void*, uint8_t s, uint32_t w, uint32_t c, const wchar_t* n, uint32_t i) {
  Log("pkginfo %u %u %u %ls %u", s, w, c, n, i);
}
void OnUpdStart(void*, uint8_t s, uint32_t v) { Log("updstart %u %u", s, v); }
void OnStatus(void*, uint8_t s) { Log("status %u", s); }
void OnGetZone(void*, uint8_t s, const wchar_t* z) { Log("getzone %u %ls", s, z); }
void OnZoneList(void*, uint8_t s, sysman::protocoltzlist* p) {
  if (p)
    Log("zonelist %u rows %d", s, p->GetRowCount());
  else
    Log("zonelist %u null", s);
  // The handler owns the list it is given and has to free it; deleting the null of a failed
  // request does nothing.
  delete p;
}
// Each parameter is appended as " name=value" after the count, so rot=90 and an empty x end the
// line with "2 rot=90 x=".
void OnDevAdd(void*, const wchar_t* c, const wchar_t* n, const wchar_t* p, uint32_t k, const sysman::messageparam* a) {
  std::string s;
  for (uint32_t i = 0; i < k; ++i) {
    char sz[128];
    snprintf(sz, sizeof(sz), " %ls=%ls", a[i].m_pszName, a[i].m_pszValue);
    s += sz;
  }
  Log("devadd %ls %ls %ls %u%s", c, n, p, k, s.c_str());
}
void OnDevRem(void*, const wchar_t* c, const wchar_t* n) { Log("devrem %ls %ls", c, n); }
void OnUpdStatus(void*, uint32_t v, uint16_t c, const wchar_t* t, uint16_t p) { Log("upd %u %u %ls %u", v, c, t, p); }

std::string UniqueName() {
  static unsigned uCount = 0;
  return "quorlo-test-" + std::to_string(getpid()) + "-" + std::to_string(++uCount);
}

// Each test gets a fresh socket name and its own peer, so no packet of an earlier test can reach
// it. SetUp only gets both ends ready; the link itself comes up during the passes.
class Sysman : public ::testing::Test {
 protected:
  void SetUp() override {
    vLog.clear();
    m_sName = UniqueName();
    sysman::SetSocketName(m_sName.c_str());
    sysman::SocketInit();
    sysman::Init();
    ASSERT_TRUE(m_peer.Listen(m_sName));
  }
  void TearDown() override {
    sysman::SocketClose();
    sysman::SetSocketName(nullptr);
  }
  // The client runs first and the peer last. A request sent in one pass can be answered by the
  // peer in that same pass, but the client reads the answer in the next pass at the earliest,
  // which is why tests run a few more passes after the peer has received something.
  void Pass() {
    sysman::SocketPoll(0);
    sysman::Tick(0);
    m_peer.Poll();
  }
  void Passes(unsigned n) {
    for (unsigned i = 0; i < n; ++i) Pass();
  }
  // Passes until the peer has received n messages (at most 50 passes).
  bool PassUntilReceived(size_t n) {
    // The count covers everything since the last ClearReceived and not just new arrivals: straight
    // after Link, the first request is waited for with 2, because the subscription is already in
    // the list.
    for (int i = 0; i < 50 && m_peer.Received().size() < n; ++i) Pass();
    return m_peer.Received().size() >= n;
  }
  // Connected and subscribed with the acknowledgement in.
  void Link() {
    // Only the subscription gets an automatic answer here. Other requests stay unanswered unless
    // the test sets a reply or sends one itself, which the time-out tests rely on.
    m_peer.SetReply(sysman::SYSMAN_SUBSCRIBE, {sysman::SYSMAN_SUBSCRIBE, 2, {}, {}});
    ASSERT_TRUE(PassUntilReceived(1));
    Passes(2);
  }

  fakeclock m_clock;
  std::string m_sName;
  sysmansim::peer m_peer;
};

TEST_F(Sysman, SubscriptionComesFirstThenTheRequest) {
  sysman::SetDevAddHandler(OnDevAdd, nullptr);
  EXPECT_TRUE(sysman::RequestSystemInfo(OnSysInfo, nullptr));
  EXPECT_FALSE(sysman::RequestSystemInfo(OnSysInfo, nullptr));  // one per kind
  m_peer.AnswerEverything(ZONE_FILE);
  ASSERT_TRUE(PassUntilReceived(2));
  Passes(2);
  // The request was made before the link existed, yet the subscription has to arrive ahead of it.
  ASSERT_EQ(m_peer.ReceivedTypes(), (bytes{0x11, 0x10}));
  EXPECT_EQ(m_peer.Received()[0].m_uStatus, 1);
  // The mask is 1 because a device handler was set before the link came up.
  EXPECT_EQ(m_peer.Received()[0].m_fields, std::vector<bytes>{U32(1)});
  EXPECT_TRUE(m_peer.Received()[1].m_fields.empty());
  EXPECT_EQ(vLog, std::vector<std::string>{"sysinfo 2 16908291 time,zoneinfo"});
  EXPECT_TRUE(sysman::RequestSystemInfo(OnSysInfo, nullptr));  // free again
}

// One kind of request with the packet it must produce and the log lines it must leave when
// answered and when timed out. The call is held as a function so that a test can make it again
// while the first is still pending.
struct requestrow {
  const char* pszWhat;
  std::function<bool()> make;
  uint8_t uType;
  std::vector<bytes> fields;  // of the request
  const char* pszReply;
  const char* pszTimeout;
  uint32_t uTimeoutMs;
};

const std::vector<requestrow>& Requests() {
  // Numbers travel lowest byte first. The two words of the clock request share one 8-byte field
  // with the first argument in front, hence FE before the seven FF; the 64-bit value of the zone
  // list turns into 8, 7, down to 1. With 0 as its third argument the zone list sends no field at
  // all. Zone lists wait 20 seconds, the others 10.
  static const std::vector<requestrow> rows = {
      {"system info", [] { return sysman::RequestSystemInfo(OnSysInfo, nullptr); }, 0x10, {},
       "sysinfo 2 16908291 time,zoneinfo", "sysinfo 3 0 ", 10000},
      {"package info", [] { return sysman::RequestPackageInfo(L"/usb/p\u00e9.upd", OnPkgInfo, nullptr); }, 0x21,
       {Text(L"/usb/p\u00e9.upd")}, "pkginfo 2 5 1 Update 7 0", "pkginfo 3 0 0  0", 10000},
      {"update start", [] { return sysman::RequestUpdateStart(L"/usb/a.upd", OnUpdStart, nullptr); }, 0x22,
       {Text(L"/usb/a.upd")}, "updstart 2 1", "updstart 3 0", 10000},
      {"set clock", [] { return sysman::RequestSetClock(0xFFFFFFFE, 0xFFFFFFFF, OnStatus, nullptr); }, 0x50,
       {bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, "status 2", "status 3", 10000},
      {"get zone", [] { return sysman::RequestGetTimeZone(OnGetZone, nullptr); }, 0x51, {},
       "getzone 2 Europe/Berlin", "getzone 3 ", 10000},
      {"set zone", [] { return sysman::RequestSetTimeZone(L"Asia/Seoul", OnStatus, nullptr); }, 0x52,
       {Text(L"Asia/Seoul")}, "status 2", "status 3", 10000},
      {"zone list", [] { return sysman::RequestZoneList(OnZoneList, nullptr, 0); }, 0x53, {}, "zonelist 2 rows 3",
       "zonelist 3 null", 20000},
      {"zone list with value",
       [] { return sysman::RequestZoneList(OnZoneList, nullptr, 1, 0x0102030405060708ull); }, 0x53,
       {bytes{8, 7, 6, 5, 4, 3, 2, 1}}, "zonelist 2 rows 3", "zonelist 3 null", 20000},
  };
  return rows;
}

TEST_F(Sysman, EachRequestWithItsReply) {
  m_peer.AnswerEverything(ZONE_FILE);
  Link();
  for (const requestrow& r : Requests()) {
    SCOPED_TRACE(r.pszWhat);
    // Log and packet list are emptied for each row, so each comparison covers one request alone.
    vLog.clear();
    m_peer.ClearReceived();
    ASSERT_TRUE(r.make());
    // A second request of the same kind is refused from the moment the first is made, even before
    // it is sent.
    EXPECT_FALSE(r.make());
    ASSERT_TRUE(PassUntilReceived(1));
    Passes(2);
    ASSERT_EQ(m_peer.ReceivedTypes(), bytes{r.uType});
    EXPECT_EQ(m_peer.Received()[0].m_uStatus, sysman::SYSMAN_ST_REQUEST);
    EXPECT_EQ(m_peer.Received()[0].m_fields, r.fields);
    EXPECT_EQ(vLog, std::vector<std::string>{r.pszReply});
  }
}

TEST_F(Sysman, EachRequestTimesOut) {
  Link();
  for (const requestrow& r : Requests()) {
    SCOPED_TRACE(r.pszWhat);
    vLog.clear();
    m_peer.ClearReceived();
    ASSERT_TRUE(r.make());
    ASSERT_TRUE(PassUntilReceived(1));
    // Stops one millisecond short of the limit, at 9999 of 10000: nothing may be reported and the
    // kind is still taken. The single millisecond added below then has to end it.
    m_clock.Advance(r.uTimeoutMs - 1);
    Passes(3);
    EXPECT_TRUE(vLog.empty());
    EXPECT_FALSE(r.make());
    m_clock.Advance(1);
    Passes(2);
    EXPECT_EQ(vLog, std::vector<std::string>{r.pszTimeout});
    // Running into the time-out must not send the request a second time.
    EXPECT_EQ(m_peer.ReceivedTypes(), bytes{r.uType});
  }
}

// A reply that comes after the time-out never completes the next request.
TEST_F(Sysman, LateReplyIsNotTaken) {
  Link();
  // The reply is held back for 15000 ms, 5000 longer than the request waits.
  m_peer.SetReply(0x10, {0x10, 2, {U32(7), Text(L"late")}, {}}, 15000);
  ASSERT_TRUE(sysman::RequestSystemInfo(OnSysInfo, nullptr));
  ASSERT_TRUE(PassUntilReceived(2));
  m_clock.Advance(10000);
  // Called singly instead of through Pass, so that the client's steps and the peer's can be
  // ordered exactly. No Tick may run between the new request and the late reply, or the request
  // would already be out when that reply is read.
  sysman::SocketPoll(0);
  sysman::Tick(0);
  ASSERT_EQ(vLog, std::vector<std::string>{"sysinfo 3 0 "});
  ASSERT_TRUE(sysman::RequestSystemInfo(OnSysInfo, nullptr));  // pending, not yet sent
  m_clock.Advance(5000);
  m_peer.SetReply(0x10, {0x10, 2, {U32(8), Text(L"fresh")}, {}});
  m_peer.Poll();  // the late reply goes out now
  // The late reply is read while the new request is still unsent. It must be discarded, so the log
  // keeps its one time-out line; only the passes below send the request and fetch "fresh".
  sysman::SocketPoll(0);
  EXPECT_EQ(vLog.size(), 1u);
  Passes(3);
  EXPECT_EQ(vLog, (std::vector<std::string>{"sysinfo 3 0 ", "sysinfo 2 8 fresh"}));
}

TEST_F(Sysman, RequestsGoOneAtATimeInPriorityOrder) {
  Link();
  m_peer.ClearReceived();
  // Made in the reverse of the order they must go out: 0x10, then 0x50, then 0x51. Each waits for
  // the reply to the one before, so five passes without an answer still show a single packet.
  ASSERT_TRUE(sysman::RequestGetTimeZone(OnGetZone, nullptr));
  ASSERT_TRUE(sysman::RequestSetClock(5, 0, OnStatus, nullptr));
  ASSERT_TRUE(sysman::RequestSystemInfo(OnSysInfo, nullptr));
  Passes(5);
  ASSERT_EQ(m_peer.ReceivedTypes(), bytes{0x10});
  m_peer.Send({0x10, 2, {U32(1)}, {}});  // field 1 missing: empty features
  Passes(5);
  ASSERT_EQ(m_peer.ReceivedTypes(), (bytes{0x10, 0x50}));
  m_peer.Send({0x50, 4, {}, {}});  // a failure status is passed on as it is
  Passes(5);
  EXPECT_EQ(m_peer.ReceivedTypes(), (bytes{0x10, 0x50, 0x51}));
  // A reply without fields still completes the request, with an empty zone name.
  m_peer.Send({0x51, 2, {}, {}});
  Passes(2);
  EXPECT_EQ(vLog, (std::vector<std::string>{"sysinfo 2 1 ", "status 4", "getzone 2 "}));
}

TEST_F(Sysman, LostLinkSendsTheRequestAgain) {
  Link();
  ASSERT_TRUE(sysman::RequestGetTimeZone(OnGetZone, nullptr));
  ASSERT_TRUE(PassUntilReceived(2));
  // The link is lost with the request sent but unanswered. After the reconnect the client has to
  // subscribe anew and repeat the request by itself, so two packets are awaited and the caller
  // gets just one callback.
  m_peer.Drop();
  m_peer.ClearReceived();
  m_peer.SetReply(0x51, {0x51, 2, {Text(L"UTC")}, {}});
  ASSERT_TRUE(PassUntilReceived(2));
  Passes(3);
  EXPECT_EQ(m_peer.ReceivedTypes(), (bytes{0x11, 0x51}));
  EXPECT_EQ(m_peer.GetAcceptCount(), 2u);
  EXPECT_EQ(vLog, std::vector<std::string>{"getzone 2 UTC"});
}

TEST_F(Sysman, RequestMadeWhileDisconnectedWaits) {
  ASSERT_TRUE(sysman::RequestSetTimeZone(L"UTC", OnStatus, nullptr));
  // No pass has run yet, so there is no link. Waiting time counts from sending, so even 60 seconds
  // must not end the request.
  m_clock.Advance(60000);  // no time-out before it is sent
  sysman::Tick(0);
  EXPECT_TRUE(vLog.empty());
  m_peer.SetReply(0x11, {0x11, 2, {}, {}});
  m_peer.SetReply(0x52, {0x52, 2, {}, {}});
  ASSERT_TRUE(PassUntilReceived(2));
  Passes(2);
  EXPECT_EQ(m_peer.ReceivedTypes(), (bytes{0x11, 0x52}));
  // With no handler set, the subscription is still sent, with an empty mask.
  EXPECT_EQ(m_peer.Received()[0].m_fields, std::vector<bytes>{U32(0)});
  EXPECT_EQ(vLog, std::vector<std::string>{"status 2"});
}

TEST_F(Sysman, SubscriptionFollowsTheHandlers) {
  sysman::SetDevAddHandler(OnDevAdd, nullptr);
  sysman::SetDevRemHandler(OnDevRem, nullptr);
  Link();
  // The mask changes from 1 to 3, which calls for a new subscription.
  sysman::SetUpdateStatusHandler(OnUpdStatus, nullptr);
  Passes(4);
  sysman::SetUpdateStatusHandler(OnUpdStatus, nullptr);  // no change, nothing sent
  Passes(4);
  sysman::SetUpdateStatusHandler(nullptr, nullptr);
  Passes(4);
  sysman::SetDevAddHandler(nullptr, nullptr);  // device removal still wanted
  Passes(4);
  std::vector<std::vector<bytes>> masks;
  for (const packet& p : m_peer.Received()) {
    EXPECT_EQ(p.m_uType, 0x11);
    masks.push_back(p.m_fields);
  }
  // Wanting device events counts 1, whether for adding, removal or both, and update status counts
  // 2. The steps give 1, 3, 3, 1, 1, and only a change is sent, which leaves three packets.
  EXPECT_EQ(masks, (std::vector<std::vector<bytes>>{{U32(1)}, {U32(3)}, {U32(1)}}));
}

TEST_F(Sysman, UnacknowledgedSubscriptionIsSentAgain) {
  // Link is not used here because it would acknowledge the subscription; the peer stays silent, so
  // the subscription is due again after exactly 10000 ms.
  ASSERT_TRUE(PassUntilReceived(1));
  m_clock.Advance(9999);
  Passes(3);
  EXPECT_EQ(m_peer.Received().size(), 1u);
  m_clock.Advance(1);
  Passes(3);
  EXPECT_EQ(m_peer.ReceivedTypes(), (bytes{0x11, 0x11}));
}

TEST_F(Sysman, Notifications) {
  sysman::SetDevAddHandler(OnDevAdd, nullptr);
  sysman::SetDevRemHandler(OnDevRem, nullptr);
  sysman::SetUpdateStatusHandler(OnUpdStatus, nullptr);
  Link();
  // Only four of the eleven packets may reach a handler. Update status is taken with status 0 or 2
  // but not 1, its first field has to hold a full 32 bits, and its first three fields must be
  // there; a missing fourth is reported as 0.
  const packet events[] = {
      {0x12, 0, {Text(L"input"), Text(L"MainTouch"), Text(L"/dev/input/event1")}, {{L"rot", L"90"}, {L"x", L""}}},
      {0x12, 0, {Text(L"input"), Text(L"MainTouch")}, {}},  // too few fields
      {0x13, 0, {Text(L"input"), Text(L"MainTouch")}, {}},
      {0x13, 0, {Text(L"input")}, {}},
      {0x20, 2, {U32(9), U16(3), Text(L"Copying files")}, {}},
      {0x20, 0, {U32(9), U16(3), Text(L"Copying files"), U16(250)}, {}},
      {0x20, 1, {U32(9), U16(3), Text(L"wrong status")}, {}},
      {0x20, 2, {U16(9), U16(3), Text(L"short word")}, {}},
      {0x20, 2, {U32(9), U16(3)}, {}},
      {0x77, 2, {}, {}},
      {0x10, 2, {U32(1)}, {}},  // a reply nobody asked for
  };
  // All packets are queued before the client reads, so two passes have to work through several
  // packets each.
  for (const packet& p : events) ASSERT_TRUE(m_peer.Send(p));
  Passes(2);
  EXPECT_EQ(vLog, (std::vector<std::string>{"devadd input MainTouch /dev/input/event1 2 rot=90 x=",
                                            "devrem input MainTouch", "upd 9 3 Copying files 0",
                                            "upd 9 3 Copying files 250"}));
}

TEST_F(Sysman, MalformedPacketsAreDropped) {
  sysman::SetDevRemHandler(OnDevRem, nullptr);
  Link();
  bytes big = {0xB1, 0xFB, 0, 0x10, 0x13, 0, 0, 0};  // longer than the frame allows
  big.resize(5000, 0);
  // In turn: a total of 9 with 8 bytes sent, a field length of 65535 inside 12 bytes, a lone byte,
  // and 5000 bytes that declare 4096.
  const bytes bad[] = {
      {0xB1, 0xFB, 9, 0, 0x13, 0, 2, 0},
      {0xB1, 0xFB, 12, 0, 0x13, 0, 2, 0, 0xFF, 0xFF, 0, 0},
      {0x00},
      big,
  };
  for (const bytes& b : bad) ASSERT_TRUE(m_peer.SendRaw(b));
  ASSERT_TRUE(m_peer.Send({0x13, 0, {Text(L"input"), Text(L"Keys")}, {}}));
  Passes(3);
  // The good packet sent last still arrives, and over the first connection: bad packets are
  // skipped without closing the link.
  EXPECT_EQ(vLog, std::vector<std::string>{"devrem input Keys"});
  EXPECT_EQ(m_peer.GetAcceptCount(), 1u);
}

// The zone list waits beside the other requests; its time-out is looked at
// only while no other reply is awaited.
TEST_F(Sysman, ZoneListBesideAnotherRequest) {
  Link();
  ASSERT_TRUE(sysman::RequestZoneList(OnZoneList, nullptr, 0));
  ASSERT_TRUE(PassUntilReceived(2));
  m_clock.Advance(15000);
  ASSERT_TRUE(sysman::RequestSetClock(1, 0, OnStatus, nullptr));
  ASSERT_TRUE(PassUntilReceived(3));
  // The zone list went out at 0 and the clock request at 15000. At 20000 the list's time is up,
  // but the clock request is still awaited, so nothing is logged. At 25000 the clock request ends
  // first and the list straight after it.
  m_clock.Advance(5000);
  Passes(3);
  EXPECT_TRUE(vLog.empty());
  m_clock.Advance(5000);
  Passes(3);
  EXPECT_EQ(vLog, (std::vector<std::string>{"status 3", "zonelist 3 null"}));
}

TEST_F(Sysman, ZoneListWithoutUsableFile) {
  Link();
  const packet replies[] = {
      {0x53, 2, {Text(L"/nonexistent/zones.bin")}, {}},
      {0x53, 2, {bytes{'/', 0}}, {}},  // shorter than one character
      {0x53, 4, {Text(ZONE_FILE)}, {}},
  };
  for (const packet& reply : replies) {
    ASSERT_TRUE(sysman::RequestZoneList(OnZoneList, nullptr, 0));
    Passes(2);
    ASSERT_TRUE(m_peer.Send(reply));
    Passes(2);
  }
  // Status 2 can come with a null list when the file cannot be used, so a handler has to test the
  // pointer and not only the status. With status 4 even a good file gives no list.
  EXPECT_EQ(vLog, (std::vector<std::string>{"zonelist 2 null", "zonelist 2 null", "zonelist 4 null"}));
}

// Only a peer running as root or as our own user may speak for the system
// manager; another is dropped and tried again like a failed connect.
TEST_F(Sysman, PeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  std::string sName = UniqueName();
  sysmansim::peer other;
  otheruserchild child;
  ASSERT_TRUE(child.Start(
      [&] {
        if (!other.Listen(sName)) return false;
        other.AnswerEverything(L"");
        return true;
      },
      [&] {
        other.Poll();
        return other.GetAcceptCount() < 2;  // until the link came back after the drop
      },
      [&] { return static_cast<int>(other.GetAcceptCount() > 20 ? 20 : other.GetAcceptCount()); }, 60000));
  // Switched before the first pass, so the client never connects to the fixture's own peer.
  sysman::SetSocketName(sName.c_str());
  ASSERT_TRUE(sysman::RequestSystemInfo(OnSysInfo, nullptr));
  int iExit = child.PassUntilExit([this] { Pass(); });
  // Well past the 10 second limit: had the request been sent even once, a time-out would now be in
  // the log.
  m_clock.Advance(30000);
  Passes(3);
  // The child's exit code is its accept count, capped at 20, so a value from 100 up cannot be a
  // count.
  EXPECT_GE(iExit, 2);  // connected, dropped, connected again
  EXPECT_LT(iExit, 100);
  EXPECT_TRUE(vLog.empty());  // nothing was sent, so nothing timed out
}

}  // namespace
