// pourcli end to end with the pour tracker: the simulated controller daemon
// on a pseudo-terminal, the simulated data logger on its own socket, and a
// portion poured from pourcli's standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tmproot.h"

namespace {

// The lines of the text that contain the piece.
std::vector<std::string> LinesWith(const std::string& sText, const std::string& sPiece) {
  std::vector<std::string> out;
  std::istringstream in(sText);
  std::string sLine;
  while (std::getline(in, sLine))
    if (sLine.find(sPiece) != std::string::npos) out.push_back(sLine);
  return out;
}

TEST(PourCliPour, PortionFromStandardInputReachesControllerAndDataLogger) {
  tmproot root;
  ASSERT_TRUE(root.IsValid());
  ASSERT_TRUE(root.InstallFixture("pour/conf-pour.xml", "/etc/quorlo/conf.xml"));
  ASSERT_TRUE(root.InstallFixture("pour/settings-pourcli.xml", "/var/quorlo/settings.xml"));
  std::string sName = "QuorloTest_PourCli_" + std::to_string(getpid());

  childprocess logger({BinPath("dlogpeer"), "--name", sName});
  ASSERT_TRUE(logger.Started());
  ASSERT_TRUE(logger.WaitFor("dlogpeer: " + sName + "\n", 5000)) << logger.Err();

  childprocess sim({BinPath("ctlsim")});
  ASSERT_TRUE(sim.Started());
  ASSERT_TRUE(sim.WaitFor("\n", 5000)) << sim.Err();
  std::string sFirst = sim.Out().substr(0, sim.Out().find('\n'));
  ASSERT_EQ(sFirst.rfind("ctlsim: ", 0), 0u) << sFirst;

  childprocess cli({BinPath("pourcli"), "--datalog", sName, sFirst.substr(8)});
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(cli.WaitFor("Sending delays\r\n", 20000)) << cli.Out() << cli.Err();
  ASSERT_TRUE(logger.WaitFor("<dispconf>", 5000)) << logger.Out();

  // 120 ml at 50 ml/s of water and 10 ml/s of syrup: a 2-second dispense.
  cli.WriteInput("brand 0 0 120 0 0 2\n");
  ASSERT_TRUE(cli.WaitFor("pour started\r\n", 5000)) << cli.Out();
  ASSERT_TRUE(cli.WaitFor("pour done 0\r\n", 10000)) << cli.Out();
  ASSERT_TRUE(logger.WaitFor("<dispense>", 5000)) << logger.Out();
  cli.WriteInput("brand 9\n");
  ASSERT_TRUE(cli.WaitFor("pour refused\r\n", 5000)) << cli.Out();
  cli.WriteInput("quit\n");
  EXPECT_EQ(cli.Wait(5000), 0);
  sim.Pump(100);
  logger.Pump(100);

  // One start-dispense frame: water valve 0 and brand valve 3 present (mask
  // 0x03), flags portion (4) on slot 0, ratio 5.0 and target 2.0 as
  // little-endian floats.
  std::vector<std::string> starts = LinesWith(sim.Err(), "rx cmd=05 ");
  ASSERT_EQ(starts.size(), 1u) << sim.Err();
  EXPECT_NE(starts[0].find(" 00 03 FF FF FF FF FF 03 04 00 00 00 00 00 A0 40 00 00 00 40 "), std::string::npos)
      << starts[0];

  std::vector<std::string> docs = LinesWith(logger.Out(), "<dispense>");
  ASSERT_EQ(docs.size(), 1u) << logger.Out();
  EXPECT_NE(docs[0].find("<dispense><type>normal</type><size>2</size><pourtime>2000</pourtime><modules>"
                         "<module><index>0</index><role>water</role><time from=\"pourtime\">2000</time>"
                         "<volume from=\"time\">100.000</volume></module>"
                         "<module><index>3</index><role>brand</role><time from=\"pourtime\">2000</time>"
                         "<volume from=\"time\">20.000</volume></module></modules></dispense>"),
            std::string::npos)
      << docs[0];
  // The data logger acknowledged nothing that was not a document, and
  // pourcli answered nothing (the logger sent no documents).
  EXPECT_TRUE(LinesWith(logger.Out(), "rx <ack/>").empty());
}

}  // namespace
