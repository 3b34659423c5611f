/*
 * Edits the three calibration values of the current valve directly and tries them out with a timed
 * purge or dispense. OnShown loads the valve and decides whether a dispense is possible. A click
 * on purge or dispense only leaves a request in m_iRequest; Tick starts the pour when its phase
 * allows and follows slot 0 until it is idle. Stop and back act on the controller at once.
 */
#include "pages/calqzrpg.h"

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "dispctllib/ctl.h"
#include "gfx/bmpfont.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "pour.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 55, PHRASE_FLOW = 64, PHRASE_TIMER = 65, PHRASE_POUR = 66, PHRASE_ML_S = 79,
                   PHRASE_SECONDS = 27, PHRASE_START_PURGE = 70, PHRASE_START_DISPENSE = 72, PHRASE_STOP = 73;
constexpr float OZ_PER_ML = 0.033814024f;
constexpr int32_t WATER_PREMIX = 3;

enum { REQ_NONE, REQ_PURGE, REQ_DISPENSE };
enum { PHASE_SETTLE, PHASE_READY, PHASE_POURING };

const rect CAL_RECTS[3] = {{849, 70, 50, 200}, {849, 280, 50, 200}, {849, 490, 50, 200}};

}  // namespace

calqzrpg::calqzrpg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_pMan(pMan),
      m_flowCaption(pMan, pMan->GetOrientation(), this),
      m_flowEdit(pMan, pMan->GetOrientation(), this, CALQZR_FLOW_ID),
      m_flowUnit(pMan, pMan->GetOrientation(), this),
      m_timerCaption(pMan, pMan->GetOrientation(), this),
      m_timerEdit(pMan, pMan->GetOrientation(), this, CALQZR_TIMER_ID),
      m_timerUnit(pMan, pMan->GetOrientation(), this),
      m_pourCaption(pMan, pMan->GetOrientation(), this),
      m_purge(pMan, pMan->GetOrientation(), this, CALQZR_PURGE_ID),
      m_dispense(pMan, pMan->GetOrientation(), this, CALQZR_DISPENSE_ID),
      m_stop(pMan, pMan->GetOrientation(), this, CALQZR_STOP_ID),
      m_iValve(-1),
      m_iWater(-1),
      m_pValve(nullptr),
      m_iPhase(PHASE_SETTLE),
      m_iRequest(REQ_NONE) {
  const uint32_t o = pMan->GetOrientation();
  for (uint32_t n = 0; n < 3; ++n) {
    // The ids 1 to 3 are the value index plus one, and OnNotify maps them back. The page's other
    // control ids must stay clear of that range.
    m_apCal[n] = new cmnctl::numedit(pMan, o, this, static_cast<int32_t>(n + 1));
    m_apCal[n]->SetRect(CAL_RECTS[n]);
    m_apCal[n]->SetRange(-999.9999f, 999.9999f);
    m_apCal[n]->SetDecimals(9);
  }
  const struct {
    cmnctl::txtlabel* p;
    rect r;
    uint32_t uPhrase;
  } CAPTIONS[] = {{&m_flowCaption, {789, 384, 40, 334}, PHRASE_FLOW},
                  {&m_timerCaption, {789, 50, 40, 334}, PHRASE_TIMER},
                  {&m_pourCaption, {628, 50, 40, 668}, PHRASE_POUR}};
  for (const auto& c : CAPTIONS) {
    c.p->SetRect(c.r);
    c.p->SetFont(vFontMedium);
    c.p->SetAlign(0, 0x10);
    c.p->SetPadV(10);
    c.p->SetPhrase(c.uPhrase);
  }
  m_flowEdit.SetPos(713, 404);
  m_flowEdit.SetRange(3.0f, 45.0f);
  m_flowEdit.SetDecimals(2);
  // The flow and timer defaults are set only here, not in OnShown, so figures entered by the user
  // last across visits as long as the page exists.
  m_flowEdit.SetValue(7.39f);
  m_flowUnit.SetRect({713, 502, 50, 75});
  m_flowUnit.SetPhrase(PHRASE_ML_S);
  m_timerEdit.SetPos(713, 70);
  m_timerEdit.SetRange(0.1f, 1000.0f);
  m_timerEdit.SetDecimals(1);
  m_timerEdit.SetValue(4.0f);
  m_timerUnit.SetRect({713, 168, 50, 75});
  m_timerUnit.SetPhrase(PHRASE_SECONDS);
  cmnctl::PlaceButtons({{&m_purge, {528, 70, 100, 200}, PHRASE_START_PURGE},
                        {&m_dispense, {528, 280, 100, 200}, PHRASE_START_DISPENSE},
                        {&m_stop, {528, 490, 100, 200}, PHRASE_STOP}},
                       vFontMedium);
  for (cmnctl::txtlabel* p : {&m_flowUnit, &m_timerUnit}) p->SetFont(vFontMedium);
}

calqzrpg::~calqzrpg() {
  // The edits were created with this page as parent; this body runs before the base class is
  // destroyed, so the parent is still whole when they go.
  for (cmnctl::numedit* p : m_apCal) delete p;
}

void calqzrpg::OnShown() {
  m_iValve = pages::GetCurrentValve();
  if (m_iValve < 0 || static_cast<uint32_t>(m_iValve) >= vCfgModel.GetValveCount()) {
    navtrail::Back();
    return;
  }
  const uint32_t v = static_cast<uint32_t>(m_iValve);
  m_pValve = &vCfgSetting.GetValve(v);
  navtrail::SetTitleId(PHRASE_TITLE);
  navtrail::SetTitleParam(0, vCfgModel.GetValve(v).m_wsPhysical);
  for (uint32_t n = 0; n < 3; ++n) m_apCal[n]->SetValue(m_pValve->GetCalibration(n));
  const int32_t iFunction = m_pValve->GetFunction();
  const bool bAssigned = m_pValve->GetSyrup() >= 0;
  // A negative m_iWater also tells Tick that no dispense is offered, so it must be reset before
  // each decision.
  m_iWater = -1;
  if (iFunction == cfgvalve::NONE) {
    navtrail::Back();
    return;
  }
  // Only a brand that is not premix, or a flavour, needs a water valve, and only once one is
  // assigned. Water, premix and unassigned valves fall to the last branch and can only be purged.
  if (iFunction == cfgvalve::BRAND && bAssigned && m_pValve->GetWater() != WATER_PREMIX) {
    m_iWater = vCfgSetting.GetWaterValveFor(v, m_pValve->GetWater());
  } else if (iFunction == cfgvalve::FLAVOR && bAssigned) {
    m_iWater = vCfgSetting.FindWaterValve(CFG_WATER_NCARB, CFG_TECH_FCV);
  } else {
    // Stays hidden, because Tick changes this button only while m_iWater is not negative.
    m_dispense.SetState(BTN_HIDDEN);
    return;
  }
  // The valve needs water for its dispense but no water valve was found, so the page is left.
  if (m_iWater < 0) {
    navtrail::Back();
    return;
  }
  m_dispense.SetState(BTN_NORMAL);
}

// Returns 1 for SHOWN and BACK only; clicks and edits give 0 even when acted on here.
int calqzrpg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::SHOWN:
      OnShown();
      return 1;
    case notifycode::BACK:
      // Ends any pour and returns to the settle phase, so the next visit starts with fresh button
      // states and no pending request.
      ctl::StopDispense(0);
      m_iPhase = PHASE_SETTLE;
      m_iRequest = REQ_NONE;
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    case notifycode::CLICK:
      if (iArg1 == CALQZR_PURGE_ID) m_iRequest = REQ_PURGE;
      if (iArg1 == CALQZR_DISPENSE_ID) m_iRequest = REQ_DISPENSE;
      if (iArg1 == CALQZR_STOP_ID) {
        // The phase is left alone: PHASE_POURING notices the idle slot and moves on by itself.
        ctl::StopDispense(0);
        m_iRequest = REQ_NONE;
      }
      return 0;
    case notifycode::EDIT_DONE:
      if (iArg1 >= 1 && iArg1 <= 3) {
        // Each value is stored as soon as its edit is done, under index id minus one; m_pValve is
        // null until the page has been shown with a valid valve.
        if (m_pValve) m_pValve->SetCalibration(static_cast<uint32_t>(iArg1 - 1), m_apCal[iArg1 - 1]->GetValue());
        // The accept key moves on: value 1 to 2, 2 to 3, 3 to the timer.
        if (iArg2 == 0) m_pMan->BeginEdit(iArg1 < 3 ? static_cast<control*>(m_apCal[iArg1]) : &m_timerEdit);
      } else if ((iArg1 == CALQZR_FLOW_ID || iArg1 == CALQZR_TIMER_ID) && iArg2 == 0) {
        m_pMan->EndEdit(iArg1 == CALQZR_FLOW_ID ? &m_flowEdit : &m_timerEdit);
      }
      return 0;
    default:
      return 0;
  }
}

// Makes at most one phase change per call.
void calqzrpg::Tick() {
  const bool bWater = m_iWater >= 0;
  switch (m_iPhase) {
    case PHASE_SETTLE:
      m_purge.SetState(BTN_NORMAL);
      if (bWater) m_dispense.SetState(BTN_NORMAL);
      // Drops a request clicked during the last pour, which would otherwise start a new pour as
      // soon as the page is ready.
      m_iRequest = REQ_NONE;
      m_iPhase = PHASE_READY;
      break;
    case PHASE_READY:
      if (m_iRequest == REQ_PURGE) {
        m_iRequest = REQ_NONE;
        // The entered rate is in ml/s and is passed on in ounces per second: 7.39 becomes about
        // 0.25.
        ctl::StartCalibration(0, m_iValve, 0, m_timerEdit.GetValue(), m_flowEdit.GetValue() * OZ_PER_ML);
        // The running action is highlighted and the other disabled until PHASE_SETTLE restores
        // both.
        m_purge.SetState(BTN_HIGHLIGHT);
        if (bWater) m_dispense.SetState(BTN_DISABLED);
        m_iPhase = PHASE_POURING;
      } else if (m_iRequest == REQ_DISPENSE) {
        m_iRequest = REQ_NONE;
        // Only the timer value is handed over; the flow field has no part in a dispense.
        pour::StartValvePour(m_iValve, false, true, m_timerEdit.GetValue());
        m_purge.SetState(BTN_DISABLED);
        m_dispense.SetState(BTN_HIGHLIGHT);
        m_iPhase = PHASE_POURING;
      }
      break;
    case PHASE_POURING:
      // The one way out of this phase, whether the time ran out or the stop button ended the pour;
      // the buttons return on the next tick.
      if (ctl::GetDispenseState(0) == DISPSTATE::IDLE) m_iPhase = PHASE_SETTLE;
      break;
    default:
      break;
  }
  controlstack::Tick();
}
