/*
 * Chooses how the current valve is calibrated and carries accepted values into its settings. Each
 * SHOWN runs Setup, which goes by the valve's tech and function, prepares the timed or the
 * measured sub-page and lets ShowMode reveal one of them. The sub-pages report back with
 * EDIT_DONE, and OnMessage stores the value. m_iMode tells which sub-page is active and what a
 * measured value means; m_bSave tells whether calibration value 0 may be written. Setup also fills
 * m_pValve and m_pModel, which the other methods rely on.
 */
#include "pages/calpg.h"

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "dispctllib/ctl.h"
#include "pages.h"
#include "pages/calpgclasses.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

const rect SUBPAGE_RECT = {396, 60, 568, 648};
constexpr uint32_t PHRASE_TITLE = 55;
constexpr uint32_t PHRASE_VALVE = 278, PHRASE_METER = 277;
constexpr uint32_t PHRASE_WATER_RATE = 77, PHRASE_SELECT_BRAND = 81, PHRASE_PREMIX_RATE = 160,
                   PHRASE_SELECT_FLAVOR = 117;
constexpr int32_t WATER_PREMIX = 3;
constexpr uint32_t CAP_FLOW_METER = 4;

}  // namespace

calpg::calpg(myscrnman* pMan)
    : m_root(this, 1, false, {0, 0, pMan->GetDesc().m_uWidth, pMan->GetDesc().m_uHeight}),
      m_timed(pMan, pMan->GetOrientation(), &m_root, CAL_TIMED_ID, SUBPAGE_RECT),
      m_measured(pMan, pMan->GetOrientation(), &m_root, CAL_MEASURED_ID, SUBPAGE_RECT),
      m_method(pMan, pMan->GetOrientation() ^ orient::SWAP, &m_root, CAL_METHOD_ID),
      m_iValve(0),
      m_iMode(CAL_NONE),
      m_bSave(0),
      m_pModel(nullptr),
      m_pValve(nullptr) {
  m_timed.SetVisible(false);
  m_method.SetFramed(false);
  m_method.SetOptionCount(2);
  // The option order is fixed by OnMethod, which reads option 0 as the timed method and the other
  // as the meter.
  m_method.SetOptionPhrase(0, PHRASE_VALVE);
  m_method.SetOptionPhrase(1, PHRASE_METER);
  m_method.Select(0);
  geom::PlaceInParent(pMan->GetOrientation(), &m_method, 0, 0, anchor::LEFT);
}

calpg::~calpg() {}

int calpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  // Source 0 delivers only SHOWN here; clicks, edits and BACK are taken from the other sources.
  if (uSource == 0) {
    if (iCode != notifycode::SHOWN) return 0;
    Setup();
    return 1;
  }
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 == CAL_METHOD_ID) OnMethod(static_cast<uint32_t>(iArg2));
      return 1;
    case notifycode::EDIT_DONE:
      // m_bSave is set for flow rates only, so an EDIT_DONE from a ratio or message setup leaves
      // the valve's calibration alone.
      if (iArg1 == CAL_TIMED_ID && m_bSave && m_iMode == CAL_TIMED && m_pValve)
        m_pValve->SetCalibration(0, m_timed.GetValue());
      else if (iArg1 == CAL_MEASURED_ID)
        StoreMeasured();
      return 1;
    case notifycode::BACK:
      // A pour must not go on after the page is left, so the sub-page of the active mode is
      // stopped before navigating.
      if (m_iMode == CAL_TIMED)
        m_timed.Stop();
      else if (m_iMode == CAL_MODULE || m_iMode == CAL_METER)
        m_measured.Stop();
      m_bSave = 0;
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}

// A flow-meter calibration the page shows as set is stored for every valve
// that has a meter; and what the sub-page shows as current is what the
// valve now holds, so a refused value never reads as set.
void calpg::StoreMeasured() {
  if (!m_pValve) return;
  if (m_iMode == CAL_MODULE) {
    if (m_bSave) m_pValve->SetCalibration(0, m_measured.GetValue());
    m_measured.SetCurrent(m_pValve->GetCalibration(0));
  } else if (m_iMode == CAL_METER) {
    // Does not ask m_bSave, which concerns calibration value 0: an FCV brand valve set up by ratio
    // has it clear, yet its meter value must still be stored.
    m_pValve->SetFlowMeterCal(m_measured.GetValue());
    m_measured.SetCurrent(m_pValve->GetFlowMeterCal());
  }
}

// Runs at each showing because the current valve may have changed. A valve index out of range, or
// a valve with no fitting method, leads straight back.
void calpg::Setup() {
  m_iValve = pages::GetCurrentValve();
  if (m_iValve < 0 || static_cast<uint32_t>(m_iValve) >= vCfgModel.GetValveCount()) {
    navtrail::Back();
    return;
  }
  const uint32_t v = static_cast<uint32_t>(m_iValve);
  m_pModel = &vCfgModel.GetValve(v);
  m_pValve = &vCfgSetting.GetValve(v);
  navtrail::SetTitleId(PHRASE_TITLE);
  navtrail::SetTitleParam(0, m_pModel->m_wsPhysical);
  // Cleared before the method is chosen, since SetupTimed only ever sets it.
  m_bSave = 0;
  m_iMode = CAL_NONE;
  bool bReady = false;
  if (m_pValve->GetTech() == CFG_TECH_FCV) {
    bReady = SetupTimed();
  } else if (m_pValve->GetTech() == CFG_TECH_QZK) {
    calmeasprsubpg::pourer* pPourer;
    const calmeasdesc* pDesc;
    if (m_pValve->GetFunction() == cfgvalve::WATER) {
      // The pourers are shared objects, so the valve index has to be written before a pour can
      // start; an old one would run another valve.
      calpgclasses::vVvwmPourer.m_iValve = m_iValve;
      pPourer = &calpgclasses::vVvwmPourer;
      pDesc = &calpgclasses::VVWM_DESC;
    } else {
      calpgclasses::vVvsmPourer.m_iValve = m_iValve;
      pPourer = &calpgclasses::vVvsmPourer;
      pDesc = &calpgclasses::VVSM_DESC;
    }
    m_measured.Setup(pPourer, pDesc, m_pValve->GetCalibration(0));
    m_iMode = CAL_MODULE;
    m_bSave = 1;
    bReady = true;
  }
  if (!bReady) {
    navtrail::Back();
    return;
  }
  // The meter method is an addition for FCV valves and needs both a meter on the valve and the
  // controller's capability. The page still opens in CAL_TIMED, with the measured sub-page
  // prepared but hidden.
  const bool bMeter = m_pValve->GetTech() == CFG_TECH_FCV && m_pValve->HasFlowMeter() &&
                      ctl::HasCapabilities(CAP_FLOW_METER, 0);
  m_method.SetVisible(bMeter);
  if (bMeter) {
    m_method.Select(0);
    calpgclasses::vFcvfmPourer.m_iValve = m_iValve;
    calpgclasses::vFcvfmPourer.m_iFlowMeter = m_pModel->m_iFlowMeter;
    m_measured.Setup(&calpgclasses::vFcvfmPourer, &calpgclasses::FCVFM_DESC, m_pValve->GetFlowMeterCal());
  }
  ShowMode();
}

// The timed sub-page by the valve's function; false when the valve cannot
// be calibrated this way.
bool calpg::SetupTimed() {
  cfgvalve& valve = *m_pValve;
  m_iMode = CAL_TIMED;
  switch (valve.GetFunction()) {
    case cfgvalve::WATER:
      m_timed.SetupFlowRate(m_iValve, false, PHRASE_WATER_RATE, valve.GetCalibration(0), 0.0f);
      m_bSave = 1;
      return true;
    case cfgvalve::BRAND: {
      // With no brand assigned there is nothing to calibrate: the page stays open with a message,
      // and m_bSave stays 0.
      if (valve.GetSyrup() < 0) {
        m_timed.SetupMessage(m_iValve, false, PHRASE_SELECT_BRAND);
        return true;
      }
      const int32_t iKind = valve.GetWater();
      // Premix is handled like water: its flow rate is entered and stored directly, with no water
      // valve involved.
      if (iKind == WATER_PREMIX) {
        m_timed.SetupFlowRate(m_iValve, false, PHRASE_PREMIX_RATE, valve.GetCalibration(0), 0.0f);
        m_bSave = 1;
        return true;
      }
      // The target is derived from a water valve's calibration and this valve's ratio. Without a
      // usable water valve there is no target, and false sends Setup back.
      const int32_t iWater = vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(m_iValve), iKind);
      if (iWater < 0 || static_cast<uint32_t>(iWater) >= vCfgModel.GetValveCount()) return false;
      const cfgvalve& water = vCfgSetting.GetValve(static_cast<uint32_t>(iWater));
      m_timed.SetupRatio(m_iValve, true, water.GetWater(), water.GetCalibration(0), valve.GetRatio());
      return true;
    }
    case cfgvalve::FLAVOR: {
      if (valve.GetSyrup() < 0) {
        m_timed.SetupMessage(m_iValve, false, PHRASE_SELECT_FLAVOR);
        return true;
      }
      // A flavour valve looks for CFG_WATER_NCARB on an FCV valve, where a brand valve goes by its
      // own water kind.
      const int32_t iWater = vCfgSetting.FindWaterValve(CFG_WATER_NCARB, CFG_TECH_FCV);
      if (iWater < 0 || static_cast<uint32_t>(iWater) >= vCfgModel.GetValveCount()) return false;
      const cfgvalve& water = vCfgSetting.GetValve(static_cast<uint32_t>(iWater));
      m_timed.SetupRatio(m_iValve, true, water.GetWater(), water.GetCalibration(0), valve.GetRatio());
      return true;
    }
    default:
      return false;
  }
}

void calpg::OnMethod(uint32_t uOption) {
  const int32_t iMode = uOption == 0 ? CAL_TIMED : CAL_METER;
  // Choosing the method already active changes nothing, so a running pour is not disturbed.
  if (iMode == m_iMode) return;
  if (m_iMode == CAL_TIMED) m_timed.Stop();
  // A meter pour still running would end out of sight: it is stopped and
  // the meter set up afresh for the next visit of the method.
  if (m_iMode == CAL_METER) {
    // Stop has to come first, as it needs the pourer that it then forgets; Setup binds it again.
    // The valve and meter indexes written by the page's Setup are still in the pourer.
    m_measured.Stop();
    m_measured.Setup(&calpgclasses::vFcvfmPourer, &calpgclasses::FCVFM_DESC, m_pValve->GetFlowMeterCal());
  }
  m_iMode = iMode;
  ShowMode();
}

void calpg::ShowMode() {
  // The two sub-pages share one rectangle, so exactly one is visible. The measured one serves both
  // CAL_MODULE and CAL_METER.
  m_timed.SetVisible(m_iMode == CAL_TIMED);
  m_measured.SetVisible(m_iMode != CAL_TIMED);
}
