// The calibration page and its two sub-pages against the simulated
// controller: measured pours of QZK modules and of a flow meter, the timed
// pours of FCV valves, and what reaches each valve's calibration.
#include "pages/calpg.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/xpathdoc.h"
#include "cfgtestenv.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "ctlsim/controller.h"
#include "dispctllib/ctl.h"
#include "pages.h"
#include "pages/calpgclasses.h"
#include "pages/navtrail.h"
#include "support/pageharness.h"
#include "winman/notifycode.h"

namespace {

// Valves of tests/fixtures/pages/machine-mixed.
enum { W1, W2, W3, B1, B2, B3, F1, B4, X1, B5, F2, W4, B6 };

calpg& Cal() { return *static_cast<calpg*>(pages::GetPage(pageid::CAL)); }

std::string Text(const cmnctl::txtlabel& l) { return l.GetText().ToUtf8().c_str(); }

// Copies the bytes because a float in a payload may sit at an unaligned offset such as 2. The
// caller must make sure that four bytes follow from i.
float FloatAt(const std::vector<uint8_t>& p, size_t i) {
  float f;
  memcpy(&f, &p[i], 4);
  return f;
}

// A machine with the calibration page open for one valve. The valve is chosen before the page is
// entered, and the service page is visited first so that the trail has it to go back to. The
// flow-meter tests pass 0x7 for uCaps1 in place of 0x3.
struct calibration {
  pageharness m;
  explicit calibration(int iValve, uint32_t uCaps1 = 0x3) : m(pagemachine{nullptr, "pages/machine-mixed", true, uCaps1}) {
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::SERVICE);
    pages::SetCurrentValve(iValve);
    navtrail::GoTo(pageid::CAL);
    m.Frame();
  }
  calmeasprsubpg& Meas() { return Cal().GetMeasured(); }
  caltimeprsubpg& Timed() { return Cal().GetTimed(); }
  // The controller's calibration dispenses: module, duration, second value.
  std::vector<ctlsim::rxframe> Calibrations() {
    std::vector<ctlsim::rxframe> v;
    // Frames stay in the order they were received, so index 1 is the second pour of a test.
    for (const ctlsim::rxframe& f : m.Ctl().Received())
      if (f.nCmd == 8) v.push_back(f);
    return v;
  }
};

// The QZK module pour strokes until the controller ends it; the test plays
// the controller's part.
void EndStrokePour(calibration& c) {
  // The pour needs time to start before it can be stopped, and the page needs frames afterwards to
  // notice the end.
  c.m.Wait(200);
  ctl::StopDispense(0);
  c.m.Wait(300);
}

TEST(CalibrationPage, ModuleValueOfAQzkBrandValveIsClassifiedAndStored) {
  struct modcase {
    const char* pszMl;
    const char* pszValue;
    int32_t iSymbol;
  } const CASES[] = {{"175=", "0.0740 OPP", 11}, {"90=", "0.0380 OPP", 10}, {"200=", "0.0845 OPP", 12}};
  // The expected values are the typed volume in ounces over 80: 175 ml is 5.918 oz, which gives
  // 0.0740; 90 ml gives 0.0380 and 200 ml 0.0845.
  for (const modcase& k : CASES) {
    calibration c(B2);
    EXPECT_EQ(Cal().GetMode(), CAL_MODULE);
    EXPECT_FALSE(Cal().GetMethod().IsVisible());
    EXPECT_EQ(Text(c.Meas().GetCurrentLabel()), "0.0740 OPP");
    c.m.Tap(&c.Meas().GetStart());
    // Start is tapped once, yet two pours have to be ended: the page sends the second by itself
    // when the first is over.
    EndStrokePour(c);
    EndStrokePour(c);
    ASSERT_EQ(c.Calibrations().size(), 2u);
    EXPECT_EQ(c.Calibrations()[1].payload[0], B2);
    // A duration of 0 sets no time limit, which is why the test has to stop the pour.
    EXPECT_EQ(FloatAt(c.Calibrations()[1].payload, 2), 0.0f);
    // The volume box opens for editing by itself after the last pour, so the keys need no tap
    // before them.
    ASSERT_TRUE(c.Meas().GetVolume().IsEditing());
    c.m.Type(k.pszMl);
    EXPECT_EQ(Text(c.Meas().GetNewLabel()), k.pszValue) << k.pszMl;
    EXPECT_EQ(c.Meas().GetNewSymbol().GetIndex(), k.iSymbol) << k.pszMl;
    c.m.Tap(&c.Meas().GetSet());
    // Taken from the page at full precision, not from the rounded label, so the stored value and
    // the controller module's copy can be compared exactly.
    const float fExpected = c.Meas().GetNewValue();
    EXPECT_EQ(vCfgSetting.GetValve(B2).GetCalibration(0), fExpected);
    EXPECT_EQ(ctl::GetModule(B2)->afCal[0], fExpected);
    EXPECT_EQ(Text(c.Meas().GetCurrentLabel()), k.pszValue);
  }
}

TEST(CalibrationPage, WaterModuleCountsPerOunce) {
  struct watercase {
    float fFlowPerSec;  // six seconds of it make the controller's count
    bool bUsable;
  } const CASES[] = {{500.0f, true}, {1.65f, false}};
  // 500 counts a second over six seconds make 3000. 250 ml is 8.4535 oz, and 3000 / 8.4535 gives
  // 354.9 counts per ounce. The second case reaches only 9.9 counts, which the page takes for no
  // flow.
  for (const watercase& k : CASES) {
    calibration c(W3);
    c.m.Ctl().fFlowPerSec = k.fFlowPerSec;
    c.m.Tap(&c.Meas().GetStart());
    // Longer than the six-second pour, so that the page has also seen its end.
    c.m.Wait(6500);
    ASSERT_EQ(c.Calibrations().size(), 1u);
    EXPECT_EQ(FloatAt(c.Calibrations()[0].payload, 2), 6.0f);
    EXPECT_FALSE(c.Meas().IsPouring());
    if (!k.bUsable) {
      EXPECT_TRUE(c.Meas().GetMessage().IsVisible());
      EXPECT_EQ(Text(c.Meas().GetMessage()), "No water flow detected.");
      EXPECT_FALSE(c.Meas().GetVolume().IsVisible());
      // Without a usable count there is no volume box to type into, so the remaining steps do not
      // apply.
      continue;
    }
    c.m.Type("250=");
    EXPECT_EQ(Text(c.Meas().GetNewLabel()), "354.9 CPO");
    EXPECT_EQ(c.Meas().GetNewSymbol().GetIndex(), 11);
    EXPECT_TRUE(c.m.Shows("pages/calibrate-module"));
    c.m.Tap(&c.Meas().GetSet());
    EXPECT_NEAR(vCfgSetting.GetValve(W3).GetCalibration(0), 3000.0f / (250.0f * 0.033814024f), 0.01f);
  }
}

// A flow-meter value the page shows as set is stored, for a water valve
// and for a brand valve alike.
TEST(CalibrationPage, FlowMeterCountsPerMlAreStored) {
  for (int iValve : {W1, B1}) {
    calibration c(iValve, 0x7);
    ASSERT_TRUE(Cal().GetMethod().IsVisible());
    EXPECT_EQ(Cal().GetMode(), CAL_TIMED);
    // Option 1 switches from the timed pour to the flow meter; the page starts in timed mode even
    // when both are offered.
    c.m.Tap(Cal().GetMethod().GetOption(1));
    EXPECT_EQ(Cal().GetMode(), CAL_METER);
    EXPECT_TRUE(c.Meas().IsVisible());
    c.m.Ctl().fMeterPerSec = 40.0f;
    c.m.Tap(&c.Meas().GetStart());
    c.m.Wait(200);
    // The meter's count runs as command 10 in slot 3, beside the pour itself in slot 0.
    EXPECT_TRUE(c.m.Ctl().Slot(3).bBusy);
    EXPECT_EQ(c.m.Ctl().Slot(3).nCmd, 10);
    c.m.Wait(6500);
    ASSERT_TRUE(c.Meas().GetVolume().IsEditing());
    c.m.Type("100=");
    // Six seconds at 40 counts make about 240, or 2.4 counts per ml for 100 ml. The page's own
    // count is used for the comparison because the simulated one may differ slightly from run to
    // run.
    const float fCount = calpgclasses::vFcvfmPourer.m_fCount;
    EXPECT_GT(fCount, 239.0f);
    EXPECT_FLOAT_EQ(c.Meas().GetNewValue(), fCount / 100.0f);
    if (iValve == W1) {
      EXPECT_TRUE(c.m.Shows("pages/calibrate-flowmeter"));
    }
    c.m.Tap(&c.Meas().GetSet());
    EXPECT_FLOAT_EQ(vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetFlowMeterCal(), fCount / 100.0f) << iValve;
  }
}

TEST(CalibrationPage, FlowMeterWithTooFewCountsShowsNoFlow) {
  calibration c(W1, 0x7);
  c.m.Tap(Cal().GetMethod().GetOption(1));
  // No meter rate is set here, unlike in the test above, so the count stays too low. The stored
  // 100 counts per ml must survive the failed measurement.
  c.m.Tap(&c.Meas().GetStart());
  c.m.Wait(6500);
  EXPECT_EQ(Text(c.Meas().GetMessage()), "No flow detected.");
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(W1).GetFlowMeterCal(), 100.0f);
}

TEST(CalibrationPage, GoingBackStopsTheTestPour) {
  calibration c(W1, 0x7);
  c.m.Tap(Cal().GetMethod().GetOption(1));
  c.m.Tap(&c.Meas().GetStart());
  c.m.Wait(300);
  ASSERT_TRUE(c.m.Ctl().Slot(0).bBusy);
  // Leaves in the middle of the six seconds. Both slots must be free afterwards: the pour in slot
  // 0 and the meter count in slot 3.
  c.m.Tap(c.m.Crumb(1));
  c.m.Wait(300);
  EXPECT_EQ(c.m.Current(), pages::GetPage(pageid::SERVICE));
  EXPECT_FALSE(c.m.Ctl().Slot(0).bBusy);
  EXPECT_FALSE(c.m.Ctl().Slot(3).bBusy);
}

TEST(CalibrationPage, ValvesThatCannotBeCalibratedHereLeaveAtOnce) {
  for (int iValve : {X1, B4}) {
    calibration c(iValve);
    EXPECT_EQ(c.m.Current(), pages::GetPage(pageid::SERVICE)) << iValve;
  }
  // A brand whose water kind has no water valve of its technology.
  pageharness m(pagemachine{nullptr, "pages/machine-mixed", true});
  m.LogIn(pageuser::TECHNICIAN);
  vCfgSetting.GetValve(B1).SetWater(2);
  pages::SetCurrentValve(B1);
  navtrail::GoTo(pageid::CAL);
  m.Frame();
  // The service page was not visited this time, so the page falls back to the menu.
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::MENU));
}

TEST(CalibrationPage, BrandValveShowsTheFlowItMustMatch) {
  calibration c(B1);
  EXPECT_EQ(Cal().GetMode(), CAL_TIMED);
  EXPECT_FALSE(Cal().GetSaveFlag());
  // The required syrup flow is the water flow over the ratio: 80 / 5 = 16 ml/s. It follows from
  // the water valve, so a brand has no flow edit and nothing to save.
  EXPECT_EQ(Text(c.Timed().GetLine(0)), "Carbonated Water: 80.00 ml/s");
  EXPECT_EQ(Text(c.Timed().GetLine(1)), "Ratio: 5.00:1");
  EXPECT_EQ(Text(c.Timed().GetLine(2)), "Required flow rate: 16.00 ml/s");
  EXPECT_FALSE(c.Timed().GetFlowEdit().IsVisible());
  EXPECT_EQ(c.Timed().GetDispense().GetState(), BTN_NORMAL);
  EXPECT_TRUE(c.m.Shows("pages/calibrate-timed-brand"));
}

// Timer on, by volume: 100 ml at 20 ml/s purge for 5 s; a brand at ratio 4
// over 80 ml/s of water (20 ml/s of syrup) dispenses for 1 s.
TEST(CalibrationPage, TimedPoursByVolume) {
  struct timedcase {
    int iValve;
    bool bDispense;
    float fSeconds;
  } const CASES[] = {{B3, false, 5.0f}, {B1, true, 1.0f}};
  for (const timedcase& k : CASES) {
    // Built by hand instead of with the calibration struct, because the ratio must be set before
    // the page opens.
    pageharness m(pagemachine{nullptr, "pages/machine-mixed", true});
    m.LogIn(pageuser::TECHNICIAN);
    vCfgSetting.GetValve(B1).SetRatio(4.0f);
    pages::SetCurrentValve(k.iValve);
    navtrail::GoTo(pageid::CAL);
    m.Frame();
    caltimeprsubpg& t = Cal().GetTimed();
    // Option 1 makes the timer edit a volume. For the brand the 100 ml count water and syrup
    // together: 100 / (80 + 20) = 1 s.
    m.Tap(t.GetTimerUnit().GetOption(1));
    t.GetTimerEdit().SetValue(100.0f);
    m.Tap(k.bDispense ? &t.GetDispense() : &t.GetPurge());
    m.Wait(200);
    // A dispense is command 5 with its seconds at offset 16, a purge command 8 with them at offset
    // 2.
    const uint8_t nCmd = k.bDispense ? 5 : 8;
    bool bFound = false;
    for (const ctlsim::rxframe& f : m.Ctl().Received()) {
      if (f.nCmd != nCmd) continue;
      bFound = true;
      EXPECT_FLOAT_EQ(FloatAt(f.payload, k.bDispense ? 16 : 2), k.fSeconds) << k.iValve;
    }
    // Without this check the loop would pass when no matching frame was sent at all.
    EXPECT_TRUE(bFound) << k.iValve;
  }
}

// A valve set up without a flow rate (0 ml/s) is not offered a pour by
// volume, which would be an endless time; by time it pours.
TEST(CalibrationPage, PourByVolumeNeedsAFlowRate) {
  calibration c(W2);
  caltimeprsubpg& t = c.Timed();
  EXPECT_EQ(t.GetTimerUnit().GetOptionCount(), 2u);
  // Sets the flow rate to 0 directly on the open page; the choice of units must shrink from two to
  // one, leaving time only.
  t.SetupFlowRate(W2, false, 77, 0.0f, 0.0f);
  c.m.Frame();
  EXPECT_EQ(t.GetTimerUnit().GetOptionCount(), 1u);
  c.m.Tap(&t.GetPurge());
  c.m.Wait(300);
  ASSERT_EQ(c.Calibrations().size(), 1u);
  EXPECT_FLOAT_EQ(FloatAt(c.Calibrations()[0].payload, 2), 4.0f);
}

TEST(CalibrationPage, EnteredWaterFlowRateIsStored) {
  calibration c(W1);
  EXPECT_TRUE(Cal().GetSaveFlag());
  EXPECT_EQ(c.Timed().GetDispense().GetState(), BTN_HIDDEN);
  c.m.Tap(&c.Timed().GetFlowEdit());
  c.m.Type("#42.5=");
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(W1).GetCalibration(0), 42.5f);
  // Committing the flow rate moves the editing on to the timer.
  EXPECT_TRUE(c.Timed().GetTimerEdit().IsEditing());
}

// A visit that types nothing leaves the flow rate as it was stored, also
// when the edit cannot show it (above its 99.99 ml/s) or shows it in
// ounces; a typed rate is stored and sent to the controller once.
TEST(CalibrationPage, OnlyATypedFlowRateIsWritten) {
  struct visitcase {
    float fStored;
    uint32_t uUnit;       // volume unit: 0 metric, 1 US
    const char* pszKeys;  // typed into the flow-rate edit (null: nothing)
    float fAfter;
  } const CASES[] = {
      {150.0f, 0, nullptr, 150.0f},
      {80.0f, 1, nullptr, 80.0f},
      {150.0f, 0, "#42.5=", 42.5f},
      {80.0f, 1, "#2=", 2.0f * 29.57353f},
  };
  for (const visitcase& k : CASES) {
    pageharness m(pagemachine{nullptr, "pages/machine-mixed", true});
    m.LogIn(pageuser::TECHNICIAN);
    vCfgSetting.SetVolumeUnit(k.uUnit);
    ASSERT_TRUE(vCfgSetting.GetValve(W1).SetCalibration(0, k.fStored));
    navtrail::GoTo(pageid::SERVICE);
    // Gives the messages caused by the set-up time to go out, so that they fall before the count
    // taken below.
    m.Wait(100);
    const std::string sBefore = cfgtest::Serialize();
    const size_t uModules = m.Ctl().CountCommand(4);
    pages::SetCurrentValve(W1);
    navtrail::GoTo(pageid::CAL);
    m.Frame();
    const std::string sWhat = std::to_string(k.fStored) + (k.uUnit ? " US " : " metric ") + (k.pszKeys ? k.pszKeys : "");
    if (k.pszKeys) {
      m.Tap(&Cal().GetTimed().GetFlowEdit());
      m.Type(k.pszKeys);
    }
    // The page is left before anything is checked, so a write made on leaving would be noticed
    // too.
    m.Tap(m.Crumb(1));
    m.Wait(100);
    ASSERT_EQ(m.Current(), pages::GetPage(pageid::SERVICE)) << sWhat;
    EXPECT_FLOAT_EQ(vCfgSetting.GetValve(W1).GetCalibration(0), k.fAfter) << sWhat;
    EXPECT_FLOAT_EQ(ctl::GetModule(W1)->afCal[0], k.fAfter) << sWhat;
    // The whole configuration is compared, not just this value: it may differ from the snapshot
    // only when something was typed.
    EXPECT_EQ(cfgtest::Serialize() == sBefore, k.pszKeys == nullptr) << sWhat;
    EXPECT_EQ(m.Ctl().CountCommand(4) - uModules, k.pszKeys ? 1u : 0u) << sWhat;
  }
}

TEST(CalibrationPage, HeldPurgeWithTheTimerOff) {
  calibration c(W1);
  // Option 0 turns the timer off. The purge then lasts as long as the button is held, so there is
  // no stop button.
  c.m.Tap(c.Timed().GetTimer().GetOption(0));
  EXPECT_EQ(c.Timed().GetStop().GetState(), BTN_HIDDEN);
  EXPECT_TRUE(c.Timed().GetPurge().IsHoldMode());
  const rect r = c.Timed().GetPurge().GetScreenRect();
  // Press and Lift are used apart, as a tap would release the button at once. The finger goes to
  // the centre of the button.
  c.m.Ui().Press(r.x + static_cast<int>(r.w) / 2, r.y + static_cast<int>(r.h) / 2);
  c.m.Wait(1000);
  EXPECT_TRUE(c.m.Ctl().Slot(0).bBusy);
  EXPECT_EQ(c.m.Ctl().Slot(0).aModules[0], W1);
  c.m.Ui().Lift();
  c.m.Wait(300);
  EXPECT_FALSE(c.m.Ctl().Slot(0).bBusy);
}

}  // namespace
