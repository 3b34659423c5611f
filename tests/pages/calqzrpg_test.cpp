// The QZR calibration page against the simulated controller: calibration
// values typed in and stored one by one, and timed test pours.
#include "pages/calqzrpg.h"

#include <gtest/gtest.h>
#include <string.h>

#include "cfgsetting.h"
#include "cfgvalve.h"
#include "ctlsim/controller.h"
#include "dispctllib/ctl.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"

namespace {

// Valves of tests/fixtures/pages/machine-mixed: B4 is the QZR brand, on
// carbonated water from W3.
enum { W1, W2, W3, B1, B2, B3, F1, B4 };

// The page object is only a frame around the calibration screen, so the screen has to be fetched
// from it and cast in a second step.
calqzrpg& Qzr() {
  return *static_cast<calqzrpg*>(static_cast<pagedefault*>(pages::GetPage(pageid::CALQZR))->GetScreen());
}

float FloatAt(const std::vector<uint8_t>& p, size_t i) {
  float f;
  memcpy(&f, &p[i], 4);
  return f;
}

// Opens the page for B4 by way of the service page. The valve is chosen before the page is
// entered.
struct qzr {
  pageharness m{pagemachine{nullptr, "pages/machine-mixed", true}};
  qzr() {
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::SERVICE);
    pages::SetCurrentValve(B4);
    navtrail::GoTo(pageid::CALQZR);
    m.Frame(2);
  }
};

TEST(QzrCalibrationPage, PurgeAsksForTheTimeAndTheFlowInOunces) {
  qzr q;
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"Calibrate B4");
  EXPECT_EQ(Qzr().GetWaterValve(), W3);
  EXPECT_EQ(Qzr().GetDispense().GetState(), BTN_NORMAL);
  EXPECT_TRUE(q.m.Shows("pages/calibrate-qzr"));
  // 29.57 ml/s is one fluid ounce a second, which is what the controller must receive at offset 6,
  // behind the time at offset 2.
  Qzr().GetFlowEdit().SetValue(29.57f);
  q.m.Tap(&Qzr().GetPurge());
  q.m.Wait(200);
  ASSERT_EQ(q.m.Ctl().CountCommand(8), 1u);
  ctlsim::rxframe f;
  // Keeps the last match; the count of 1 asserted above guarantees that f is filled.
  for (const ctlsim::rxframe& r : q.m.Ctl().Received())
    if (r.nCmd == 8) f = r;
  EXPECT_EQ(f.payload[0], B4);
  EXPECT_FLOAT_EQ(FloatAt(f.payload, 2), 4.0f);
  EXPECT_NEAR(FloatAt(f.payload, 6), 1.0f, 0.001f);
  // While the purge runs its button is highlighted and the other pour is locked out.
  EXPECT_EQ(Qzr().GetPurge().GetState(), BTN_HIGHLIGHT);
  EXPECT_EQ(Qzr().GetDispense().GetState(), BTN_DISABLED);
  // The stop button ends it; then the buttons come back.
  q.m.Tap(CALQZR_STOP_ID);
  q.m.Wait(300);
  EXPECT_FALSE(q.m.Ctl().Slot(0).bBusy);
  EXPECT_EQ(Qzr().GetPurge().GetState(), BTN_NORMAL);
}

TEST(QzrCalibrationPage, DispensePoursTheValveWithItsWaterForTheTime) {
  qzr q;
  q.m.Tap(&Qzr().GetDispense());
  q.m.Wait(200);
  ASSERT_TRUE(q.m.Ctl().Slot(0).bBusy);
  EXPECT_EQ(q.m.Ctl().Slot(0).nCmd, 5);
  // The target is the timer's 4 seconds, which the test leaves untouched.
  EXPECT_FLOAT_EQ(q.m.Ctl().Slot(0).fTarget, 4.0f);
}

TEST(QzrCalibrationPage, EachValueIsStoredAsItIsCommitted) {
  qzr q;
  q.m.Tap(&Qzr().GetCalEdit(0));
  // Each accepted value moves the editing to the next box, so only the first one is tapped; after
  // the third the timer is next. Negative values are allowed.
  q.m.Type("#1.5=");
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(B4).GetCalibration(0), 1.5f);
  EXPECT_FLOAT_EQ(ctl::GetModule(B4)->afCal[0], 1.5f);
  EXPECT_TRUE(Qzr().GetCalEdit(1).IsEditing());
  q.m.Type("#-2.25=");
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(B4).GetCalibration(1), -2.25f);
  q.m.Type("#3=");
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(B4).GetCalibration(2), 3.0f);
  EXPECT_TRUE(Qzr().GetTimerEdit().IsEditing());
}

TEST(QzrCalibrationPage, PremixBrandHasNoDispense) {
  qzr q;
  vCfgSetting.GetValve(B4).SetWater(3);
  // The water was changed while the page was open, so it is left and entered again to be set up
  // with the new one.
  navtrail::Back();
  navtrail::GoTo(pageid::CALQZR);
  q.m.Frame(2);
  EXPECT_EQ(Qzr().GetDispense().GetState(), BTN_HIDDEN);
  // -1 stands for no water valve, and without one the dispense button is hidden.
  EXPECT_EQ(Qzr().GetWaterValve(), -1);
}

}  // namespace
