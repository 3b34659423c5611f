// pourcli end to end: the real serial port code on a pseudo-terminal, with
// the simulated controller daemon at the far end.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

// Times (ms) of the frames of one command in the daemon's frame log.
std::vector<double> FrameTimes(const std::string& sLog, const std::string& sCmd) {
  std::vector<double> out;
  std::istringstream in(sLog);
  std::string sLine;
  while (std::getline(in, sLine)) {
    if (sLine.find("rx cmd=" + sCmd + " ") == std::string::npos) continue;
    size_t uOpen = sLine.find('['), uClose = sLine.find(']');
    if (uOpen == std::string::npos || uClose == std::string::npos) continue;
    out.push_back(std::stod(sLine.substr(uOpen + 1, uClose - uOpen - 1)) * 1000.0);
  }
  return out;
}

TEST(PourCli, HandshakeAndPollingOverAPseudoTerminal) {
  childprocess sim({BinPath("ctlsim")});
  ASSERT_TRUE(sim.Started());
  ASSERT_TRUE(sim.WaitFor("\n", 5000)) << sim.Err();
  std::string sFirst = sim.Out().substr(0, sim.Out().find('\n'));
  ASSERT_EQ(sFirst.rfind("ctlsim: ", 0), 0u) << sFirst;
  std::string sTty = sFirst.substr(8);

  childprocess cli({BinPath("pourcli"), sTty});
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(cli.WaitFor("Information read\r\n", 10000)) << cli.Out() << cli.Err();
  ASSERT_TRUE(cli.WaitFor("Sending delays\r\n", 20000)) << cli.Out();
  sim.Pump(100);
  size_t uSettled = sim.Err().size();
  cli.Pump(1500);
  sim.Pump(200);
  cli.Signal(SIGINT);
  EXPECT_EQ(cli.Wait(5000), 0);

  const std::string& sOut = cli.Out();
  size_t uSuccess = sOut.find("Success!\r\n");
  size_t uReady = sOut.find("System ready\r\n");
  size_t uRead = sOut.find("Information read\r\n");
  ASSERT_NE(uSuccess, std::string::npos);
  EXPECT_LT(uSuccess, uReady);
  EXPECT_LT(uReady, uRead);
  EXPECT_NE(sOut.find("Sending module 63\r\n"), std::string::npos);
  EXPECT_EQ(sOut.find("Fail\r\n"), std::string::npos) << sOut;

  // Once the start-up transfers are done, only status polls go out, every
  // 100 ms.
  std::vector<double> polls = FrameTimes(sim.Err().substr(uSettled), "02");
  // Times are taken where the frames arrive, so a busy machine adds jitter
  // to single intervals; the mean is the polling period.
  ASSERT_GE(polls.size(), 10u) << sim.Err().substr(uSettled);
  for (size_t i = 1; i < polls.size(); ++i) {
    EXPECT_GE(polls[i] - polls[i - 1], 60.0) << i;
    EXPECT_LE(polls[i] - polls[i - 1], 200.0) << i;
  }
  double dMean = (polls.back() - polls.front()) / static_cast<double>(polls.size() - 1);
  EXPECT_GE(dMean, 99.0);
  EXPECT_LE(dMean, 115.0);
  EXPECT_EQ(FrameTimes(sim.Err().substr(uSettled), "04").size(), 0u);
}

TEST(PourCli, MissingDeviceEndsWithStatusOne) {
  childprocess cli({BinPath("pourcli"), "/nonexistent/ttyS9"});
  EXPECT_EQ(cli.Wait(5000), 1);
  EXPECT_NE(cli.Err().find("Error opening serial /nonexistent/ttyS9"), std::string::npos) << cli.Err();
}

}  // namespace
