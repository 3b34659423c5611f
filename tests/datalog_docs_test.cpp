// The documents the program sends the data logger, as the simulated data
// logger receives them over the real socket: events, pours, the
// configuration of the machine and the status with its 250 ms evaluation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgtestenv.h"
#include "datalog.h"
#include "dloglink.h"
#include "so.h"
#include "support/cfgseam.h"
#include "support/tmproot.h"

namespace {

// Drops the XML declaration and one closing newline, so tests compare only the elements. The 3 is
// the length of "?>\n"; a text without that sequence is kept from its start.
std::string Body(const std::string& sDoc) {
  size_t u = sDoc.find("?>\n");
  std::string s = u == std::string::npos ? sDoc : sDoc.substr(u + 3);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Keeps the order in which the logger lists its documents, so the last entry is the newest of that
// root. The list is built afresh on each call, which lets the RunUntil() conditions notice new
// arrivals.
std::vector<std::string> Bodies(const dlogsim::peer& p, const std::string& sRoot) {
  std::vector<std::string> v;
  for (const std::string& s : p.Documents())
    if (dlogsim::RootName(s) == sRoot) v.push_back(Body(s));
  return v;
}

TEST(DatalogDocs, EventCarriesItsThreeTexts) {
  dloglink link;
  ASSERT_TRUE(link.Listen());
  datalog::LogEvent(L"security", L"login", L"as Crew <1> & \x00e9");
  // The assertion also guards the [0] below: without an arrived event the vector would be empty.
  ASSERT_TRUE(link.RunUntil([&] { return !Bodies(link.logger, "event").empty(); }, 300));
  // The angle brackets and the ampersand must arrive as entities, and the single wide character
  // 00e9 as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(Bodies(link.logger, "event")[0],
            "<event><subsystem>security</subsystem><type>login</type><details>as Crew &lt;1&gt; &amp; "
            "\xC3\xA9</details></event>");
}

// The arrays run over seven pour positions, and -1 marks a position without a valve. The expected
// role comes from the position, not the valve number: position 0 is water, 1 is brand, and 2 and 6
// are additive. An empty sModules stands for the self-closing modules element.
struct dispensecase {
  const char* pszName;
  int32_t aiModules[7];
  uint8_t abFromTime[7];
  uint32_t uFlags;
  std::string sModules;
};

// gtest finds this through the namespace of the type and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const dispensecase& c, std::ostream* os) { *os << c.pszName; }

class DispenseDocument : public ::testing::TestWithParam<dispensecase> {};

TEST_P(DispenseDocument, ListsThePositionsThatHoldAValve) {
  const dispensecase& c = GetParam();
  dloglink link;
  ASSERT_TRUE(link.Listen());
  // Times and volumes are shared by the cases and matched to the valves by position. Positions 3
  // to 5 hold no valve in any case, so their zeros never reach a document.
  const uint32_t auTimes[7] = {1500, 1500, 700, 0, 0, 0, 9};
  // The values probe the three decimals: 12.0004 becomes 12.000 and a third becomes 0.333.
  // Position 2 shows that a valve with volume 0 is still listed, as 0.000.
  const float afVolumes[7] = {61.25f, 12.0004f, 0.0f, 0, 0, 0, 1.0f / 3.0f};
  datalog::LogDispense(L"normal", 3, 1500, c.aiModules, auTimes, afVolumes, c.abFromTime, c.uFlags);
  ASSERT_TRUE(link.RunUntil([&] { return !Bodies(link.logger, "dispense").empty(); }, 300));
  EXPECT_EQ(Bodies(link.logger, "dispense")[0],
            "<dispense><type>normal</type><size>3</size><pourtime>1500</pourtime>" +
                (c.sModules.empty() ? "<modules/>" : "<modules>" + c.sModules + "</modules>") + "</dispense>");
}

// In the first case position 1 has 0 in abFromTime, so its volume carries no from attribute while
// the others say "time". In the second case uFlags is 1 and the time loses its from="pourtime".
// The lambda turns the case names into test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    DatalogDocs, DispenseDocument,
    ::testing::Values(
        dispensecase{"WaterThenBrandThenAdditive",
                     {4, 11, 20, -1, -1, -1, 30},
                     {1, 0, 1, 1, 1, 1, 1},
                     0,
                     "<module><index>4</index><role>water</role><time from=\"pourtime\">1500</time>"
                     "<volume from=\"time\">61.250</volume></module>"
                     "<module><index>11</index><role>brand</role><time from=\"pourtime\">1500</time>"
                     "<volume>12.000</volume></module>"
                     "<module><index>20</index><role>additive</role><time from=\"pourtime\">700</time>"
                     "<volume from=\"time\">0.000</volume></module>"
                     "<module><index>30</index><role>additive</role><time from=\"pourtime\">9</time>"
                     "<volume from=\"time\">0.333</volume></module>"},
        dispensecase{"PremixWithoutWaterAndTimesNotFromPourTime",
                     {-1, 2, -1, -1, -1, -1, -1},
                     {0, 0, 0, 0, 0, 0, 0},
                     1,
                     "<module><index>2</index><role>brand</role><time>1500</time><volume>12.000</volume></module>"},
        dispensecase{"NoModules", {-1, -1, -1, -1, -1, -1, -1}, {1, 1, 1, 1, 1, 1, 1}, 0, ""}),
    [](const ::testing::TestParamInfo<dispensecase>& i) { return std::string(i.param.pszName); });

// The pour machine of tests/fixtures/pour with its settings loaded, talking
// to the simulated data logger.
class DatalogMachine : public ::testing::Test {
 protected:
  // The files must be in place before either Load() reads them, and the sold-out state is set up
  // last, from the finished configuration. The function returns void because the ASSERT macros
  // leave it with a plain return.
  void Load(const char* pszSettings) {
    ASSERT_TRUE(root.IsValid());
    root.MakeDir("/var/quorlo");
    ASSERT_TRUE(root.InstallFixture("pour/conf-pour.xml", "/etc/quorlo/conf.xml"));
    ASSERT_TRUE(root.InstallFixture(std::string("pour/") + pszSettings, "/var/quorlo/settings.xml"));
    ASSERT_TRUE(vCfgModel.Load());
    cfgtest::AddSyrups();
    ASSERT_TRUE(vCfgSetting.Load());
    so::Init();
    so::UpdateSoldOut();
  }
  // gtest calls TearDown() even after a failed assertion in the test, so the reset does not depend
  // on the test reaching its end.
  void TearDown() override { cfgsyrupseam::Reset(); }

  tmproot root;
  dloglink link;
};

// The nine valves of the pour machine in index order. The same indexes are used in
// SoldOutModules() and StatusModules(), where 3 and 6 are the valves with sensors.
const std::string MODULES =
    "<modules>"
    "<module><index>0</index><role>water</role><tech>FCV</tech><fluid>carb</fluid></module>"
    "<module><index>1</index><role>water</role><tech>FCV</tech><fluid>noncarb</fluid></module>"
    "<module><index>2</index><role>water</role><tech>QZK</tech><fluid>carb</fluid></module>"
    "<module><index>3</index><role>brand</role><tech>FCV</tech><fluid>cola</fluid></module>"
    "<module><index>4</index><role>brand</role><tech>QZK</tech><fluid>cola</fluid></module>"
    "<module><index>5</index><role>brand</role><tech>FCV</tech><fluid>orange</fluid></module>"
    "<module><index>6</index><role>additive</role><tech>FCV</tech><fluid>cherry</fluid></module>"
    "<module><index>7</index><role>additive</role><tech>FCV</tech><fluid>vanilla</fluid></module>"
    "<module><index>8</index><role>brand</role><tech>QZR</tech><fluid>lemon</fluid></module>"
    "</modules>";

// Each of the nine valves has the software entry; only those in the list get a hardware entry,
// placed before it. With {3, 6}, module 3 has both and module 4 only software. The status document
// uses the opposite order, see StatusModules().
std::string SoldOutModules(const std::vector<uint32_t>& monitored) {
  std::string s;
  for (uint32_t v = 0; v < 9; ++v) {
    bool bHw = std::find(monitored.begin(), monitored.end(), v) != monitored.end();
    s += "<module><index>" + std::to_string(v) + "</index>" + (bHw ? "<hardware>true</hardware>" : "") +
         "<software>true</software></module>";
  }
  return s;
}

TEST_F(DatalogMachine, ConfigurationDescribesEveryUsedValveAndItsSensors) {
  Load("settings-pour-sensors.xml");
  // This is called before the link listens, so the test also relies on configurations being kept
  // until the logger connects.
  datalog::SendConfiguration();  // now that the sensors are known
  ASSERT_TRUE(link.Listen());
  link.Run(400);
  std::vector<std::string> confs = Bodies(link.logger, "dispconf");
  ASSERT_EQ(confs.size(), 2u);  // the one of the load, then ours
  EXPECT_EQ(confs[1],
            "<dispconf><software><ui><id>QrQ</id><version>v1.36.001</version><vermajor>1</vermajor>"
            "<verminor>36</verminor><verbuild>1</verbuild></ui><platform><model>Pour 9</model></platform>"
            "</software><lockout><software>true</software></lockout>" +
                MODULES + "<soldout><co2><hardware>true</hardware></co2>" + SoldOutModules({3, 6}) +
                "</soldout></dispconf>");
  // Whatever else was waiting, a configuration must be the first document the logger gets.
  EXPECT_EQ(dlogsim::RootName(link.logger.Documents().front()), "dispconf");
}

// A settings reload (the service menu's discard exit, a load from a stick)
// sends the configuration with the sensors of the new settings.
TEST_F(DatalogMachine, ReloadedSettingsGoOutWithTheirSensors) {
  // The first settings have no sensors. Finding sensors in the last configuration therefore proves
  // that the second load, and not the first, was described.
  Load("settings-pour.xml");
  ASSERT_TRUE(root.InstallFixture("pour/settings-pour-sensors.xml", "/var/quorlo/settings.xml"));
  ASSERT_TRUE(vCfgSetting.Load());
  ASSERT_TRUE(link.Listen());
  link.Run(400);
  std::vector<std::string> confs = Bodies(link.logger, "dispconf");
  ASSERT_FALSE(confs.empty());
  // Only the last configuration is checked, because the number of documents sent for the two loads
  // is not fixed here.
  const std::string& sLast = confs.back();
  EXPECT_NE(sLast.find("<soldout><co2><hardware>true</hardware></co2>" + SoldOutModules({3, 6}) + "</soldout>"),
            std::string::npos)
      << sLast;
}

// Wraps the parts that vary in the parts that stay the same in these tests: diagnostic 0 and an
// unlocked software lockout.
std::string Status(const std::string& sMode, const std::string& sName, const std::string& sSoldOut) {
  return "<dispstatus><modetype>" + sMode + "</modetype><modename>" + sName +
         "</modename><dlogdiagnostic>0</dlogdiagnostic><lockout><software>unlocked</software></lockout>" + sSoldOut +
         "</dispstatus>";
}

// The length of the software list sets the number of modules, and the position in it is the valve
// index. Here the hardware entry follows the software entry, the reverse of the configuration
// document.
std::string StatusModules(const std::vector<std::string>& software, const std::vector<int>& monitored) {
  std::string s;
  for (size_t v = 0; v < software.size(); ++v) {
    bool bHw = std::find(monitored.begin(), monitored.end(), static_cast<int>(v)) != monitored.end();
    s += "<module><index>" + std::to_string(v) + "</index><software>" + software[v] + "</software>" +
         (bHw ? "<hardware>nominal</hardware>" : "") + "</module>";
  }
  return s;
}

TEST_F(DatalogMachine, StatusFollowsModeAndSoldOutAtMostEvery250ms) {
  Load("settings-pour-sensors.xml");
  datalog::SendConfiguration();
  ASSERT_TRUE(link.Listen());
  link.Run(400);
  const std::vector<std::string> NOMINAL(9, "nominal");
  std::vector<std::string> statuses = Bodies(link.logger, "dispstatus");
  ASSERT_EQ(statuses.size(), 1u);
  // B1 and F1 have sensors; every manager setting of the fixture but F1's
  // and F2's (auto by default) is "ready".
  std::vector<std::string> sw = NOMINAL;
  // Of the two valves left on auto, only the one with a sensor, index 6, is expected as "auto".
  // The other is reported as "nominal", like the valves set to ready.
  sw[6] = "auto";
  EXPECT_EQ(statuses[0],
            Status("special", "boot",
                   "<soldout><co2><hardware>nominal</hardware></co2>" + StatusModules(sw, {3, 6}) + "</soldout>"));

  // The same mode again changes nothing; a new name does.
  datalog::SetMode(DLOGMODE_SPECIAL, L"boot");
  // The wait gives a wrongly sent status time to arrive; without it the unchanged count would
  // prove nothing.
  link.Run(600);
  EXPECT_EQ(Bodies(link.logger, "dispstatus").size(), 1u);
  datalog::SetMode(DLOGMODE_SPECIAL, L"menu");
  link.Run(300);
  ASSERT_EQ(Bodies(link.logger, "dispstatus").size(), 2u);
  EXPECT_NE(Bodies(link.logger, "dispstatus")[1].find("<modename>menu</modename>"), std::string::npos);

  // Changes on every pass give one status per 250 ms, no more.
  link.logger.ClearMessages();
  // With a pass of about 1 ms, 1000 passes span four periods of 250 ms. The bounds of 3 to 5 leave
  // one status of slack on either side.
  for (int i = 0; i < 1000; ++i) {
    datalog::SetMode(i % 2 ? DLOGMODE_NORMAL : DLOGMODE_IDLE, L"x");
    link.Pass();
  }
  size_t uCount = Bodies(link.logger, "dispstatus").size();
  EXPECT_GE(uCount, 3u);
  EXPECT_LE(uCount, 5u);

  // A valve forced out is reported; while frozen nothing is noticed.
  datalog::SetMode(DLOGMODE_NORMAL, L"normal");
  // The status caused by the mode change must be out and cleared before the freeze, or it would be
  // counted as news of the valve.
  link.Run(300);
  link.logger.ClearMessages();
  datalog::FreezeStatus(true);
  vCfgSetting.GetValve(3).SetManagerSO(cfgvalve::SO_OUT);
  link.Run(600);
  EXPECT_TRUE(Bodies(link.logger, "dispstatus").empty());
  // The change made during the freeze is not dropped: it goes out as exactly one status once the
  // freeze ends.
  datalog::FreezeStatus(false);
  link.Run(300);
  statuses = Bodies(link.logger, "dispstatus");
  ASSERT_EQ(statuses.size(), 1u);
  // Forcing a valve out changes only its software entry. Module 3 keeps hardware "nominal", and
  // module 6 keeps the "auto" set above.
  sw[3] = "out";
  EXPECT_EQ(statuses[0],
            Status("normal", "normal",
                   "<soldout><co2><hardware>nominal</hardware></co2>" + StatusModules(sw, {3, 6}) + "</soldout>"));
}

TEST_F(DatalogMachine, WithoutSensorsEveryUsedValveIsNominalOrForcedOut) {
  Load("settings-pour.xml");
  // The valve is forced out before the link listens, so the single first status must already show
  // it.
  vCfgSetting.GetValve(7).SetManagerSO(cfgvalve::SO_OUT);
  ASSERT_TRUE(link.Listen());
  link.Run(400);
  std::vector<std::string> statuses = Bodies(link.logger, "dispstatus");
  ASSERT_EQ(statuses.size(), 1u);
  std::vector<std::string> sw(9, "nominal");
  sw[7] = "out";
  // Without sensors the co2 element is missing altogether, as are the hardware entries of the
  // modules.
  EXPECT_EQ(statuses[0], Status("special", "boot", "<soldout>" + StatusModules(sw, {}) + "</soldout>"));
}

}  // namespace
