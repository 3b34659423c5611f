// The data-logger link against the simulated data logger over a real local
// socket: framing at NUL bytes, answers, the queue and the order in which
// documents leave, reconnection and the peer check.
#include <gtest/gtest.h>

#include "support/otheruser.h"
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <syslog.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "base/xpathdoc.h"
#include "dloglink.h"

namespace {

const std::string NUL(1, '\0');

std::string Info(const std::string& sVersion) {
  return "<dloginfo><software><datalog><version>" + sVersion + "</version></datalog></software></dloginfo>";
}

xpathdoc* Doc(const std::string& sText) {
  return xpathdoc::FromMemory(sText.data(), static_cast<unsigned>(sText.size()));
}

xpathdoc* Event(const std::string& sType) { return Doc("<event><type>" + sType + "</type></event>"); }

// Text of the one element of a received document, "" when absent.
std::string TypeOf(const std::string& sDoc) {
  size_t uOpen = sDoc.find("<type>"), uClose = sDoc.find("</type>");
  if (uOpen == std::string::npos || uClose == std::string::npos) return "";
  return sDoc.substr(uOpen + 6, uClose - uOpen - 6);
}

std::vector<std::string> Types(const dlogsim::peer& p) {
  std::vector<std::string> v;
  for (const std::string& s : p.Documents()) v.push_back(TypeOf(s));
  return v;
}

struct incomingcase {
  const char* pszName;
  std::vector<std::string> writes;  // each one write of the logger
  size_t uSplit;                    // >0: the logger's writes trickle out this many bytes at a time
  std::vector<std::string> replies;
  std::string sVersion;  // version taken in afterwards
};

void PrintTo(const incomingcase& c, std::ostream* os) { *os << c.pszName; }

class IncomingMessages : public ::testing::TestWithParam<incomingcase> {};

TEST_P(IncomingMessages, AreSplitAtNulAndAnsweredOnce) {
  const incomingcase& c = GetParam();
  dloglink link;
  ASSERT_TRUE(link.Listen());
  ASSERT_TRUE(link.RunUntil([&] { return datalog::IsConnected() && link.logger.IsConnected(); }, 50));
  link.logger.uSplitBytes = c.uSplit;
  for (const std::string& s : c.writes) link.logger.SendRaw(s);
  link.Run(400);
  EXPECT_EQ(link.logger.Replies(), c.replies);
  EXPECT_EQ(datalog::GetVersion(), widestr::FromUtf8(c.sVersion.c_str()));
  EXPECT_TRUE(datalog::IsConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Link, IncomingMessages,
    ::testing::Values(
        incomingcase{"OneDocument", {Info("2.1") + NUL}, 0, {"<ack/>"}, "2.1"},
        incomingcase{"TwoDocumentsInOneWrite", {Info("2.1") + NUL + Info("2.2") + NUL}, 0, {"<ack/>", "<ack/>"}, "2.2"},
        incomingcase{"OneDocumentInSevenByteWrites", {Info("3.0") + NUL}, 7, {"<ack/>"}, "3.0"},
        incomingcase{"SplitRightAfterTheNul", {Info("3.0") + NUL + Info("3.1") + NUL}, 91, {"<ack/>", "<ack/>"}, "3.1"},
        incomingcase{"AnswersGetNoAnswer", {"<ack/>" + NUL + "<nak/>" + NUL}, 0, {}, ""},
        incomingcase{"LoneNul", {NUL}, 0, {"<nak/>"}, ""},
        incomingcase{"TwoNulsAfterADocument", {Info("4") + NUL + NUL}, 0, {"<ack/>", "<nak/>"}, "4"},
        incomingcase{"BrokenThenGood", {"<dloginfo><software>" + NUL + Info("5") + NUL}, 0, {"<nak/>", "<ack/>"}, "5"},
        incomingcase{
            "OtherRootIsAcknowledgedAndDropped", {"<hello><version>9</version></hello>" + NUL}, 0, {"<ack/>"}, ""},
        incomingcase{"EntityIsNotFetched",
                     {"<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><dloginfo><software><datalog>"
                      "<version>&x;</version></datalog></software></dloginfo>" +
                      NUL},
                     0,
                     {"<ack/>"},
                     ""}),
    [](const ::testing::TestParamInfo<incomingcase>& i) { return std::string(i.param.pszName); });

TEST(Link, SentMessageIsTheSerialisationFollowedByOneNul) {
  dloglink link;
  ASSERT_TRUE(link.Listen());
  datalog::Enqueue(Event("login"), DLOGDOC_EVENT);
  ASSERT_TRUE(link.RunUntil([&] { return link.logger.Documents().size() >= 2; }, 400));
  link.Run(10);
  std::vector<std::string> docs = link.logger.Documents();
  ASSERT_EQ(docs.size(), 2u);  // the event, then the status
  EXPECT_EQ(docs[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<event><type>login</type></event>\n");
  EXPECT_EQ(link.logger.Partial(), "");
  // The logger's answers to them got no answer.
  EXPECT_EQ(link.logger.Replies().size(), 0u);
}

TEST(Link, AnswersAreSevenBytesOnTheWire) {
  dloglink link;
  ASSERT_TRUE(link.Listen());
  ASSERT_TRUE(link.RunUntil([&] { return link.logger.IsConnected(); }, 50));
  size_t uBefore = link.logger.GetBytesReceived();
  link.logger.SendRaw("<x/>" + NUL + "<" + NUL);
  link.Run(20);
  EXPECT_EQ(link.logger.Replies(), (std::vector<std::string>{"<ack/>", "<nak/>"}));
  EXPECT_EQ(link.logger.GetBytesReceived() - uBefore, 14u);
}

TEST(Link, DocumentsLeaveConfigurationFirstThenQueueThenStatusOnEveryConnection) {
  dloglink link;
  // The logger is absent while these are queued.
  link.Run(5);
  datalog::Enqueue(Doc("<dispconf><type>c1</type></dispconf>"), DLOGDOC_DISPCONF);
  datalog::Enqueue(Event("e1"), DLOGDOC_EVENT);
  datalog::Enqueue(Doc("<dispense><type>d1</type></dispense>"), DLOGDOC_DISPENSE);
  datalog::Enqueue(Event("e2"), DLOGDOC_EVENT);
  link.Run(300);  // the status document is built meanwhile
  ASSERT_TRUE(link.Listen());
  link.Run(300);
  EXPECT_EQ(Roots(link.logger), (std::vector<std::string>{"dispconf", "event", "dispense", "event", "dispstatus"}));
  EXPECT_EQ(Types(link.logger), (std::vector<std::string>{"c1", "e1", "d1", "e2", ""}));

  // After a reconnection the held configuration goes first, then the queue,
  // then the latest status, though none of them changed.
  link.logger.ClearMessages();
  link.logger.Disconnect();
  datalog::Enqueue(Event("e3"), DLOGDOC_EVENT);
  link.Run(300);
  EXPECT_EQ(link.logger.GetConnectCount(), 2u);
  EXPECT_EQ(Roots(link.logger), (std::vector<std::string>{"dispconf", "event", "dispstatus"}));
  EXPECT_EQ(Types(link.logger), (std::vector<std::string>{"c1", "e3", ""}));
  EXPECT_EQ(link.logger.Replies().size(), 0u);
}

struct overflowcase {
  const char* pszName;
  std::string sKinds;  // c configuration, e event, queued in this order
  std::vector<std::string> sent;
};

void PrintTo(const overflowcase& c, std::ostream* os) { *os << c.pszName; }

class QueueOverflow : public ::testing::TestWithParam<overflowcase> {};

TEST_P(QueueOverflow, DropsTheOldestButKeepsAWaitingConfiguration) {
  const overflowcase& c = GetParam();
  dloglink link;
  link.Run(2);
  unsigned n = 0;
  for (char k : c.sKinds) {
    std::string sType = std::string(1, k) + std::to_string(n++);
    if (k == 'c') {
      datalog::Enqueue(Doc("<dispconf><type>" + sType + "</type></dispconf>"), DLOGDOC_DISPCONF);
    } else {
      datalog::Enqueue(Event(sType), DLOGDOC_EVENT);
    }
  }
  ASSERT_TRUE(link.Listen());
  link.Run(400);
  std::vector<std::string> types = Types(link.logger);
  ASSERT_FALSE(types.empty());
  types.pop_back();  // the status
  EXPECT_EQ(types, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Link, QueueOverflow,
    ::testing::Values(
        overflowcase{"NineWait", "eeeeeeeee", {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}},
        overflowcase{"TenthDropsTheOldest", "eeeeeeeeee", {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}},
        overflowcase{"ConfigurationSurvivesTheNextOldestGoes",
                     "ceeeeeeeeee",
                     {"c0", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10"}},
        overflowcase{
            "OfTwoConfigurationsTheOlderGoes", "cceeeeeeee", {"c1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}}),
    [](const ::testing::TestParamInfo<overflowcase>& i) { return std::string(i.param.pszName); });

std::string BigEvent(char cFill) {
  return "<event><type>big</type><details>" + std::string(600000, cFill) + "</details></event>";
}

TEST(Link, DocumentCutOffByALostLinkIsSentAgainWhole) {
  dloglink link;
  ASSERT_TRUE(link.Listen());
  ASSERT_TRUE(link.RunUntil([&] { return link.logger.Documents().size() == 1; }, 400));  // the status
  link.logger.ClearMessages();
  // The logger reads a little of the pour and drops the line.
  link.logger.uCloseAfterBytes = 1000;
  datalog::Enqueue(Doc(BigEvent('p')), DLOGDOC_DISPENSE);
  datalog::Enqueue(Event("after"), DLOGDOC_EVENT);
  ASSERT_TRUE(link.RunUntil([&] { return link.logger.GetConnectCount() == 2; }, 400));
  link.logger.uCloseAfterBytes = 0;
  link.Run(2000);
  std::vector<std::string> docs = link.logger.Documents();
  ASSERT_EQ(docs.size(), 3u) << docs.size();
  EXPECT_EQ(docs[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + BigEvent('p') + "\n");
  EXPECT_EQ(TypeOf(docs[1]), "after");
  EXPECT_EQ(dlogsim::RootName(docs[2]), "dispstatus");
  EXPECT_EQ(link.logger.Replies().size(), 0u);
}

TEST(Link, OverflowWhileDownDiscardsTheDocumentTakenBeforeTheLoss) {
  dloglink link;
  auto pFirst = std::make_unique<dlogsim::peer>();
  ASSERT_TRUE(pFirst->Listen(link.sName));
  pFirst->bStopReading = true;
  datalog::Enqueue(Doc(BigEvent('q')), DLOGDOC_EVENT);
  for (int i = 0; i < 300; ++i) {
    pFirst->Poll();
    datalog::SocketPoll();
    datalog::Tick();
    link.clock.Advance(1);
  }
  pFirst.reset();  // the logger goes away with the document half written
  link.Run(5);
  EXPECT_FALSE(datalog::IsConnected());
  for (int i = 0; i < 10; ++i) datalog::Enqueue(Event("e" + std::to_string(i)), DLOGDOC_EVENT);
  ASSERT_TRUE(link.Listen());
  link.Run(400);
  std::vector<std::string> types = Types(link.logger);
  ASSERT_EQ(types.size(), 10u);
  EXPECT_EQ(types.front(), "e1");
  EXPECT_EQ(types[8], "e9");
}

// One finished pour as the pour tracker reports it; the pour time numbers it.
void Pour(uint32_t uNumber) {
  const int32_t aiModules[7] = {0, 3, -1, -1, -1, -1, -1};
  const uint32_t auTimes[7] = {uNumber, uNumber, 0, 0, 0, 0, 0};
  const float afVolumes[7] = {50.0f, 10.0f, 0, 0, 0, 0, 0};
  const uint8_t abFromTime[7] = {1, 1, 1, 1, 1, 1, 1};
  datalog::LogDispense(L"normal", 1, uNumber, aiModules, auTimes, afVolumes, abFromTime, 0);
}

// The pour times of the dispense documents the logger received, in order.
std::vector<unsigned> PourTimes(const dlogsim::peer& p) {
  std::vector<unsigned> v;
  for (const std::string& s : p.Documents()) {
    if (dlogsim::RootName(s) != "dispense") continue;
    size_t u = s.find("<pourtime>");
    v.push_back(u == std::string::npos ? 0u : static_cast<unsigned>(atoi(s.c_str() + u + 10)));
  }
  return v;
}

// A pour is released only once the logger has acknowledged it: a logger
// that stops reading and closes, closes in the middle of a document, or
// closes between two documents loses none of six pours, and they arrive in
// order.
TEST(Link, PoursAreReleasedOnlyWhenAcknowledged) {
  struct deliverycase {
    const char* pszName;
    void (*pfnRun)(dloglink& link);
  };
  const deliverycase cases[] = {
      {"stop reading, then close",
       [](dloglink& link) {
         link.logger.bStopReading = true;
         for (uint32_t u = 1; u <= 3; ++u) Pour(u);
         link.Run(100);
         link.logger.Disconnect();  // what it did not read is gone
         link.logger.bStopReading = false;
         for (uint32_t u = 4; u <= 6; ++u) Pour(u);
       }},
      {"close after some bytes",
       [](dloglink& link) {
         link.logger.uCloseAfterBytes = 100;
         for (uint32_t u = 1; u <= 3; ++u) Pour(u);
         link.RunUntil([&] { return link.logger.GetConnectCount() >= 3; }, 200);
         link.logger.uCloseAfterBytes = 0;
         for (uint32_t u = 4; u <= 6; ++u) Pour(u);
       }},
      {"close",
       [](dloglink& link) {
         for (uint32_t u = 1; u <= 6; ++u) {
           Pour(u);
           link.Run(u);  // the close falls on every step of a delivery
           // The client writes, and the logger closes before it reads.
           link.logger.Poll();
           datalog::SocketPoll();
           datalog::Tick();
           link.logger.Disconnect();
         }
       }},
  };
  for (const deliverycase& c : cases) {
    SCOPED_TRACE(c.pszName);
    dloglink link;
    ASSERT_TRUE(link.Listen());
    ASSERT_TRUE(link.RunUntil([&] { return link.logger.Documents().size() == 1; }, 400));  // the status
    c.pfnRun(link);
    link.Run(1000);
    EXPECT_EQ(PourTimes(link.logger), (std::vector<unsigned>{1, 2, 3, 4, 5, 6}));
    EXPECT_GE(link.logger.GetConnectCount(), 2u);
  }
}

// A "<nak/>" drops the pour it answers, with a log line; the next one goes.
TEST(Link, RefusedPourIsDroppedAndLogged) {
  dloglink link;
  ASSERT_TRUE(link.Listen());
  ASSERT_TRUE(link.RunUntil([&] { return link.logger.Documents().size() == 1; }, 400));
  link.logger.uNakDocuments = 1;
  openlog("UI", LOG_PERROR, LOG_USER);
  testing::internal::CaptureStderr();
  Pour(1);
  Pour(2);
  link.Run(200);
  std::string sLog = testing::internal::GetCapturedStderr();
  closelog();
  EXPECT_EQ(PourTimes(link.logger), (std::vector<unsigned>{1, 2}));
  EXPECT_NE(sLog.find("Data logger refused the dispense document\n"), std::string::npos) << sLog;
  link.Run(500);
  EXPECT_EQ(PourTimes(link.logger), (std::vector<unsigned>{1, 2}));
}

TEST(Link, PeerOfAnotherUserIsDisconnectedAndRetried) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the logger as another user";
  std::string sName = UniqueSocketName();
  dlogsim::peer other;
  otheruserchild child;
  ASSERT_TRUE(child.Start([&] { return other.Listen(sName); },
                          [&] {
                            other.Poll();
                            return other.GetConnectCount() < 5;
                          },
                          [&] { return other.GetConnectCount() >= 5 ? 0 : 5; }, 60000));
  {
    dloglink link;
    datalog::SetSocketName(sName.c_str());
    // Until the logger has seen five connections, the client is never
    // connected to it.
    bool bEverConnected = false;
    int iExit = child.PassUntilExit([&bEverConnected] {
      datalog::SocketPoll();
      datalog::Tick();
      bEverConnected = bEverConnected || datalog::IsConnected();
    });
    EXPECT_FALSE(bEverConnected);
    // The client kept trying, once per pass: the logger saw many connections.
    EXPECT_EQ(iExit, 0);
  }
}

TEST(Link, ProductionSocketNameIsTheAbstractQuorloDataLog) {
  // With no name set the client connects to NUL "Quorlo_DataLog", address
  // length 17: a listener there sees the connection.
  dlogsim::peer logger;
  if (!logger.Listen("Quorlo_DataLog")) GTEST_SKIP() << "a data logger already runs here";
  fakeclock clock;
  datalog::SetSocketName(nullptr);
  datalog::SocketInit();
  datalog::Init();
  for (int i = 0; i < 20 && logger.GetConnectCount() == 0; ++i) {
    datalog::SocketPoll();
    logger.Poll();
  }
  EXPECT_EQ(logger.GetConnectCount(), 1u);
  EXPECT_TRUE(datalog::IsConnected());
  datalog::Shutdown();
  datalog::SocketClose();
}

}  // namespace
