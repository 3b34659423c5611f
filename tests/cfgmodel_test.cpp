/*
 * Checks how conf.xml is turned into the global valve model: delays, ratio limits, valve positions
 * and the list of accepted configurations per valve. The fixture copies a prepared file into a
 * temporary root and loads it, after which the tests read the model and the delays handed to ctl.
 * The rule tests call static functions directly and need no file, and the death tests cover the
 * index assertions.
 */
#include "cfgmodel.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>

#include "dispctllib/ctl.h"
#include "support/tmproot.h"

namespace {

class CfgModel : public ::testing::Test {
 protected:
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function returning bool. The caller asserts on the load result instead.
  bool LoadFixture(const char* pszConf) {
    EXPECT_TRUE(m_root.InstallFixture(std::string("config/") + pszConf, "/etc/quorlo/conf.xml"));
    return vCfgModel.Load();
  }
  // A missing name is reported and then answered with valve 0. Casting -1 to unsigned would go far
  // past MAX_VALVES, and the assertion in GetValve would end the whole test run.
  const cfgmodelvalve& ByName(const wchar_t* psz) {
    const int32_t i = vCfgModel.FindValveByName(psz);
    EXPECT_GE(i, 0);
    return vCfgModel.GetValve(i < 0 ? 0 : static_cast<uint32_t>(i));
  }
  tmproot m_root;
};

TEST_F(CfgModel, DelaysAndRatioLimits) {
  ASSERT_TRUE(LoadFixture("conf-edges.xml"));
  // Negative and unparsable delays keep their defaults; 70000 keeps its low 16 bits.
  const uint16_t EXPECTED[CFG_DELAY_CNT] = {4464, 0, 50, 0, 75, 0, 0, 0, 0, 0, 0, 12};
  // Delay 0 shows the cut to 16 bits: 70000 - 65536 = 4464. The values are read from ctl, which
  // proves that the load passed them on.
  for (unsigned i = 0; i < CFG_DELAY_CNT; ++i) EXPECT_EQ(ctl::GetDelay(i), EXPECTED[i]) << i;
  EXPECT_EQ(std::string(vCfgModel.GetName().ToUtf8().c_str()), "Edges");
  EXPECT_EQ(vCfgModel.GetValveCtlCount(), 0u);
  // Both limits are 3 because a maximum below the minimum is raised to the minimum.
  EXPECT_FLOAT_EQ(vCfgModel.m_fRatioMin, 3);
  EXPECT_FLOAT_EQ(vCfgModel.m_fRatioMax, 3);  // a maximum below the minimum
  EXPECT_FLOAT_EQ(vCfgModel.m_fFlavRatioMin, 1);
  EXPECT_FLOAT_EQ(vCfgModel.m_fFlavRatioMax, 100);
}

TEST_F(CfgModel, DefaultsWithoutAttributes) {
  ASSERT_TRUE(LoadFixture("conf-fcv.xml"));
  // Without attributes only delays 2 and 4 are nonzero, with 50 and 75. These are the same
  // defaults that remain in the test above.
  const uint16_t EXPECTED[CFG_DELAY_CNT] = {0, 0, 50, 0, 75, 0, 0, 0, 0, 0, 0, 0};
  for (unsigned i = 0; i < CFG_DELAY_CNT; ++i) EXPECT_EQ(ctl::GetDelay(i), EXPECTED[i]) << i;
  EXPECT_FLOAT_EQ(vCfgModel.m_fRatioMin, 2);
  EXPECT_FLOAT_EQ(vCfgModel.m_fRatioMax, 12);
  EXPECT_FLOAT_EQ(vCfgModel.m_fFlavRatioMin, 2);
  EXPECT_FLOAT_EQ(vCfgModel.m_fFlavRatioMax, 30);
  EXPECT_EQ(vCfgModel.GetValveCount(), 6u);
}

struct valverow {
  const wchar_t* pszName;
  int32_t iLogical, iLogical2, iFlowMeter;
  int32_t iCurType, iCurTech;
  int32_t iWater;  // water kind of the first accepted configuration, -1 when none
};

TEST_F(CfgModel, ValvePositions) {
  ASSERT_TRUE(LoadFixture("conf-edges.xml"));
  const valverow ROWS[] = {
      {L"SODA", 0, -1, -1, CFG_TYPE_WATER, CFG_TECH_FCV, CFG_WATER_CARB},  // "soda" without water: carb
      {L"STILL", 1, -1, -1, CFG_TYPE_WATER, CFG_TECH_FCV, CFG_WATER_NCARB},
      {L"BAD", -1, -1, -1, 0, 0, -1},     // out-of-range wiring, unknown type and tech
      {L"ODD", 3, -1, -1, CFG_TYPE_FLAVOR, CFG_TECH_FCV, CFG_WATER_NCARB},  // quoted mount id
      {L"QZRW", 4, -1, -1, 0, 0, -1},     // QZR water is never valid
      {L"NOTECH", 5, -1, -1, 0, 0, -1},   // an empty tech is unknown
  };
  // Six named valves and the unnamed one. The position in the list is not the wiring: ODD has
  // logical position 3, while list index 3 holds the unnamed valve.
  EXPECT_EQ(vCfgModel.GetValveCount(), 7u);
  for (const valverow& r : ROWS) {
    SCOPED_TRACE(widestr(r.pszName).ToUtf8().c_str());
    const cfgmodelvalve& v = ByName(r.pszName);
    EXPECT_EQ(v.m_iLogical, r.iLogical);
    EXPECT_EQ(v.m_iLogical2, r.iLogical2);
    EXPECT_EQ(v.m_iFlowMeter, r.iFlowMeter);
    EXPECT_EQ(v.m_iCurType, r.iCurType);
    EXPECT_EQ(v.m_iCurTech, r.iCurTech);
    // Type 0 marks an unused slot, so the water kind is only looked at when the first slot is
    // filled.
    EXPECT_EQ(v.m_aConf[0].m_iType != 0 ? v.m_aConf[0].m_iWater : -1, r.iWater);
  }
  // The unnamed valve still counts; its rejected calibration takes the default.
  const cfgmodelvalve& anon = vCfgModel.GetValve(3);
  EXPECT_EQ(anon.m_wsPhysical.GetLength(), 0u);
  // An empty name finds nothing, even though an unnamed valve exists.
  EXPECT_EQ(vCfgModel.FindValveByName(L""), -1);
  ASSERT_NE(anon.FindConfig(CFG_TYPE_BRAND, CFG_TECH_FCV), nullptr);
  const cfgvalveconf& c = *anon.FindConfig(CFG_TYPE_BRAND, CFG_TECH_FCV);
  EXPECT_FLOAT_EQ(c.m_afCal[0], 36.97f);
  EXPECT_FLOAT_EQ(c.m_afCal[1], 7.5f);
  EXPECT_FLOAT_EQ(c.m_afCal[2], 0);
  EXPECT_FLOAT_EQ(c.m_fFmCal, 100);
}

TEST_F(CfgModel, MountAcceptList) {
  ASSERT_TRUE(LoadFixture("conf-mixed.xml"));
  const cfgmodelvalve& m = ByName(L"M1");
  // brand/FCV once (the first entry), flavor/FCV, brand/QZK, water/FCV; QZR water dropped.
  const int32_t EXPECTED[][2] = {{CFG_TYPE_BRAND, CFG_TECH_FCV},
                                 {CFG_TYPE_FLAVOR, CFG_TECH_FCV},
                                 {CFG_TYPE_BRAND, CFG_TECH_QZK},
                                 {CFG_TYPE_WATER, CFG_TECH_FCV}};
  // Accepted pairs fill the slots without gaps, and the first one becomes the current type.
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(m.m_aConf[i].m_iType, EXPECTED[i][0]) << i;
    EXPECT_EQ(m.m_aConf[i].m_iTech, EXPECTED[i][1]) << i;
  }
  // The duplicate and the QZR water entry take no slot, so the fifth slot is already empty.
  EXPECT_EQ(m.m_aConf[4].m_iType, 0);
  EXPECT_FLOAT_EQ(m.FindConfig(CFG_TYPE_BRAND, CFG_TECH_FCV)->m_afCal[0], 36.97f);
  EXPECT_EQ(m.m_iCurType, CFG_TYPE_BRAND);
  EXPECT_EQ(m.FindConfig(CFG_TYPE_WATER, CFG_TECH_QZR), nullptr);
  // A QZK brand valve with one solenoid is not accepted.
  const cfgmodelvalve& n = ByName(L"N1");
  // Brand with QZK needs two solenoids, as the rule table further down shows. With its only entry
  // refused, N1 has no current type or tech.
  EXPECT_EQ(n.m_iCurType, 0);
  EXPECT_EQ(n.m_iCurTech, 0);
  EXPECT_EQ(n.m_aConf[0].m_iType, 0);
  // QZK defaults and the flow meter of the QZK water valve.
  const cfgvalveconf* pW3 = ByName(L"W3").FindConfig(CFG_TYPE_WATER, CFG_TECH_QZK);
  ASSERT_NE(pW3, nullptr);
  // The default calibration depends on the pair of type and tech: 358 for QZK water, 0.074 for a
  // QZK brand and 1.84 for an FCV flavor.
  EXPECT_FLOAT_EQ(pW3->m_afCal[0], 358);
  EXPECT_EQ(pW3->m_bHasFm, 1);
  EXPECT_FLOAT_EQ(pW3->m_fFmCal, 250);
  EXPECT_FLOAT_EQ(ByName(L"B2").FindConfig(CFG_TYPE_BRAND, CFG_TECH_QZK)->m_afCal[0], 0.074f);
  EXPECT_FLOAT_EQ(ByName(L"F1").FindConfig(CFG_TYPE_FLAVOR, CFG_TECH_FCV)->m_afCal[0], 1.84f);
}

TEST_F(CfgModel, ThirtyTwoValvesAtMost) {
  ASSERT_TRUE(LoadFixture("conf-32.xml"));
  EXPECT_EQ(vCfgModel.GetValveCount(), MAX_VALVES);
  // V32 takes index 31, the last slot, and V33 gets none.
  EXPECT_EQ(vCfgModel.FindValveByName(L"V32"), 31);
  EXPECT_EQ(vCfgModel.FindValveByName(L"V33"), -1);
}

TEST_F(CfgModel, MissingFileFails) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(vCfgModel.Load());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open conf.xml\n");
  // The model is global and may hold valves from an earlier test in the same process, so a failed
  // load must leave the count at 0.
  EXPECT_EQ(vCfgModel.GetValveCount(), 0u);
}

TEST(CfgModelRules, SolenoidsAndCalibration) {
  struct row {
    int32_t iType, iTech;
    uint32_t uSolenoids;
    bool bZeroCalValid;
  };
  const row ROWS[] = {
      {CFG_TYPE_NONE, CFG_TECH_FCV, 0, false},   {CFG_TYPE_WATER, CFG_TECH_FCV, 1, false},
      {CFG_TYPE_WATER, CFG_TECH_QZK, 1, false},  {CFG_TYPE_BRAND, CFG_TECH_QZK, 2, false},
      {CFG_TYPE_FLAVOR, CFG_TECH_QZK, 2, false}, {CFG_TYPE_BRAND, CFG_TECH_QZR, 1, true},
  };
  for (const row& r : ROWS) {
    EXPECT_EQ(cfgmodel::GetSolenoidCount(r.iType, r.iTech), r.uSolenoids);
    EXPECT_EQ(cfgmodel::IsCalibrationValid(0, r.iType, r.iTech, 0.0f), r.bZeroCalValid);
    // Zero is refused as the first calibration value for every row but brand with QZR, while the
    // second value may be zero in all of them.
    EXPECT_TRUE(cfgmodel::IsCalibrationValid(1, r.iType, r.iTech, 0.0f));
  }
  // Zero divided by zero is NaN. It compares false with every number, so a plain range check
  // written the wrong way round would accept it.
  EXPECT_FALSE(cfgmodel::IsCalibrationValid(0, CFG_TYPE_BRAND, CFG_TECH_FCV, 0.0f / 0.0f));
  // The lower limit of the flow meter calibration includes 0.1 itself.
  EXPECT_FALSE(cfgmodel::IsFlowMeterCalValid(CFG_TYPE_WATER, CFG_TECH_QZK, 0.09f));
  EXPECT_TRUE(cfgmodel::IsFlowMeterCalValid(CFG_TYPE_WATER, CFG_TECH_QZK, 0.1f));
}

TEST(CfgModelDeathTest, IndexBounds) {
  // LOG_PERROR copies syslog messages to stderr, the stream EXPECT_DEATH searches for the
  // assertion text.
  openlog("cfgmodel_test", LOG_PERROR, LOG_USER);
  // The bound is MAX_VALVES and not the number of valves loaded, so index 31 is accepted and an
  // unused valve reads as position -1.
  EXPECT_EQ(vCfgModel.GetValve(31).m_iLogical, -1);  // valid without any valve read
  EXPECT_DEATH(vCfgModel.GetValve(32), "Assertion failure uIdx<MAX_VALVES");
  EXPECT_DEATH(cfgmodel::IsCalibrationValid(3, 1, 1, 1.0f), "Assertion failure uIdx<CFG_CAL_CNT");
}

}  // namespace
