/*
 * Runs the timed and held test pours of a flow-controlled valve and keeps the flow rate they are
 * worked out from. Each of the three Setup methods stops slot 0, resets the pour machine, chooses
 * what the flow section shows and ends in SetupCommon. After that OnNotify records purge and
 * dispense presses as a request, and Tick walks the phases and starts the pour through
 * StartRequest. Rates are held in ml/s and converted only where they are shown or typed. A pour
 * therefore needs Tick to keep running, both to begin and to have its end noticed.
 */
#include "pages/caltimeprsubpg.h"

#include "base/util.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "dispctllib/ctl.h"
#include "gfx/bmpfont.h"
#include "pages/scrnman.h"
#include "pour.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

// The controls hand these ids back in iArg1, which is how OnNotify tells them apart.
constexpr int32_t FLOW_ID = 1, TIMER_ID = 2, TIMER_EDIT_ID = 3, TIMER_UNIT_ID = 4, PURGE_ID = 5, DISPENSE_ID = 6,
                  STOP_ID = 7;
constexpr uint32_t PHRASE_FLOW = 64, PHRASE_TIMER = 65, PHRASE_POUR = 66, PHRASE_OFF = 68, PHRASE_ON = 67,
                   PHRASE_SECONDS = 27, PHRASE_STOP = 73;
constexpr uint32_t PHRASE_PURGE = 69, PHRASE_START_PURGE = 70, PHRASE_DISPENSE = 71, PHRASE_START_DISPENSE = 72;
constexpr uint32_t PHRASE_WATER_FLOW = 74, PHRASE_RATIO = 75, PHRASE_REQUIRED = 76;
// Indexed by water kind; SetupRatio falls back to entry 0 for a kind outside 0 to 3.
constexpr uint32_t WATER_LONG[4] = {22, 23, 119, 159};

// Requests of the pour machine.
enum { REQ_NONE, REQ_TIMED_PURGE, REQ_TIMED_DISPENSE, REQ_HELD_PURGE, REQ_HELD_DISPENSE };
// Phases: settle, ready, a timed or stopped pour ending, a held pour.
enum { PHASE_SETTLE, PHASE_READY, PHASE_ENDING, PHASE_HELD };

uint32_t Unit() { return vCfgSetting.GetVolumeUnit() ? 1 : 0; }
const cfgunitvol& FlowUnit() { return vCfgUnitFlow[Unit()]; }
const cfgunitvol& VolumeUnit() { return vCfgUnitVol[Unit()]; }
// Two decimals when m_uUs is 0 and three when it is 1, one more than SetTimerRange gives a volume.
int FlowDecimals() { return static_cast<int>(FlowUnit().m_uUs + 2); }

// Ten to the power of minus d: 0 gives 1, 1 gives 0.1 and 2 gives about 0.01.
float Tenths(uint32_t d) {
  float f = 1.0f;
  for (uint32_t i = 0; i < d; ++i) f /= 10.0f;
  return f;
}

// The phases watch slot 0 alone to learn that a pour is over, whatever ended it.
bool SlotIdle() { return ctl::GetDispenseState(0) == DISPSTATE::IDLE; }

}  // namespace

caltimeprsubpg::caltimeprsubpg(myscrnman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r)
    : controlstack(pParent, false, r),
      m_pMan(pMan),
      m_flowCaption(pMan, uOrient, this),
      m_line1(pMan, uOrient, this),
      m_line2(pMan, uOrient, this),
      m_line3(pMan, uOrient, this),
      m_flowEdit(pMan, uOrient, this, FLOW_ID),
      m_flowUnit(pMan, uOrient, this),
      m_timerCaption(pMan, uOrient, this),
      m_timer(pMan, uOrient, this, TIMER_ID),
      m_timerEdit(pMan, uOrient, this, TIMER_EDIT_ID),
      m_timerUnit(pMan, uOrient, this, TIMER_UNIT_ID),
      m_pourCaption(pMan, uOrient, this),
      m_purge(pMan, uOrient, this, PURGE_ID),
      m_dispense(pMan, uOrient, this, DISPENSE_ID),
      m_stop(pMan, uOrient, this, STOP_ID),
      m_iId(iId),
      m_iValve(-1),
      m_bDispense(0),
      m_iModulePos(1),
      m_fWaterFlowRate(0.0f),
      m_fFlowRate(1.0f),
      m_fShownRate(0.0f),
      m_bEditSuppressed(1),
      m_iPhase(PHASE_SETTLE),
      m_iRequest(REQ_NONE) {
  // A margin of 20 and two gaps of 10 leave three equal buttons. With w = 640, b is 200 and they
  // start at 20, 230 and 440, the last one ending at 640.
  const int32_t w = static_cast<int32_t>(r.w), b = (w - 40) / 3;
  auto place = [uOrient](control& c, int32_t x, int32_t y, int32_t cw, int32_t ch) {
    geom::SetRectInParent(uOrient, &c, x, y, cw, ch, anchor::TOPLEFT);
  };
  auto at = [uOrient](control& c, int32_t x, int32_t y) { geom::PlaceInParent(uOrient, &c, x, y, anchor::TOPLEFT); };
  const struct {
    cmnctl::txtlabel* p;
    int32_t y;
    uint32_t uPhrase;
  } CAPTIONS[] = {{&m_flowCaption, 0, PHRASE_FLOW}, {&m_timerCaption, 135, PHRASE_TIMER}, {&m_pourCaption, 296, PHRASE_POUR}};
  for (const auto& c : CAPTIONS) {
    place(*c.p, 0, c.y, w, 40);
    c.p->SetFont(vFontMedium);
    c.p->SetAlign(0, 0x10);
    c.p->SetPadV(10);
    c.p->SetPhrase(c.uPhrase);
  }
  place(m_line1, 20, 40, w - 20, 25);
  place(m_line2, 20, 65, w - 20, 25);
  place(m_line3, 20, 90, w - 20, 25);
  // Sits in the same place as m_line2, so a setup may show at most one of the two.
  at(m_flowEdit, 20, 65);
  geom::SetRectBeside(uOrient, &m_flowUnit, 2, 0, 75, 50, anchor::TOPLEFT, &m_flowEdit, anchor::TOPRIGHT);
  m_flowUnit.SetFont(vFontMedium);
  m_timer.SetFramed(false);
  m_timer.SetStacking(1);
  m_timer.SetOptionCount(2);
  m_timer.SetOptionPhrase(0, PHRASE_OFF);
  m_timer.SetOptionPhrase(1, PHRASE_ON);
  m_timer.Select(1);
  at(m_timer, 20, 175);
  at(m_timerEdit, 200, 200);
  m_timerEdit.SetValue(4.0f);
  m_timerUnit.SetStacking(1);
  m_timerUnit.SetOptionCount(1);
  m_timerUnit.SetOptionPhrase(0, PHRASE_SECONDS);
  m_timerUnit.Select(0);
  at(m_timerUnit, 304, 175);
  place(m_purge, 20, 336, b, 100);
  place(m_dispense, b + 30, 336, b, 100);
  place(m_stop, 2 * (b + 20), 336, b, 100);
  for (cmnctl::menubtn* p : {&m_purge, &m_dispense, &m_stop}) p->SetFont(vFontMedium);
  m_stop.SetPhrase(PHRASE_STOP);
}

void caltimeprsubpg::SetupMessage(int32_t iValve, bool bDispense, uint32_t uPhrase) {
  // Keeps CommitFlowRate from taking the hidden edit's value as a typed rate.
  m_bEditSuppressed = 1;
  ctl::StopDispense(0);
  m_iPhase = PHASE_SETTLE;
  m_iRequest = REQ_NONE;
  m_fFlowRate = 1.0f;
  m_fWaterFlowRate = 0.0f;
  m_line1.SetPhrase(uPhrase);
  m_line2.SetVisible(false);
  m_line3.SetVisible(false);
  m_flowEdit.SetDisabled(true);
  m_flowEdit.SetVisible(false);
  m_flowUnit.SetVisible(false);
  // The unit list is cut to seconds by hand: m_fFlowRate is 1 here without being a known rate, and
  // SetTimerUnits would offer a volume because of it.
  m_timerUnit.SetOptionCount(1);
  m_timerUnit.SetOptionPhrase(0, PHRASE_SECONDS);
  m_timerUnit.Select(0);
  SetupCommon(iValve, bDispense);
}

void caltimeprsubpg::SetupFlowRate(int32_t iValve, bool bDispense, uint32_t uPhrase, float fFlowRate,
                                   float fWaterFlowRate) {
  m_bEditSuppressed = 1;
  ctl::StopDispense(0);
  m_iPhase = PHASE_SETTLE;
  m_iRequest = REQ_NONE;
  m_bEditSuppressed = 0;
  m_fFlowRate = fFlowRate;
  m_fWaterFlowRate = fWaterFlowRate;
  const float f = FlowUnit().m_fPerMl;
  m_flowEdit.SetDecimals(static_cast<uint32_t>(FlowDecimals()));
  // The limits are 0.1 and 99.99 ml/s, scaled to the unit on display.
  m_flowEdit.SetRange(0.1f * f, 99.99f * f);
  m_flowUnit.SetPhrase(FlowUnit().m_uShortText);
  m_line1.SetPhrase(uPhrase);
  m_line2.SetVisible(false);
  m_line3.SetVisible(false);
  m_flowEdit.SetVisible(true);
  m_flowEdit.SetDisabled(false);
  m_flowEdit.SetValue(fFlowRate * f);
  // Read back rather than copied from fFlowRate, because the edit may hold something else: a
  // stored 120 ml/s lies above the 99.99 limit, and the difference would later pass for a typed
  // change.
  m_fShownRate = m_flowEdit.GetValue();
  m_flowUnit.SetVisible(true);
  // Has to follow the assignment of m_fFlowRate, which decides whether a volume is offered.
  SetTimerUnits();
  SetupCommon(iValve, bDispense);
}

void caltimeprsubpg::SetupRatio(int32_t iValve, bool bDispense, int32_t iWaterKind, float fWaterFlowRate, float fRatio) {
  // Stays set in this mode: the rate is derived from the water, so there is no typed value to
  // report.
  m_bEditSuppressed = 1;
  ctl::StopDispense(0);
  m_iPhase = PHASE_SETTLE;
  m_iRequest = REQ_NONE;
  m_fWaterFlowRate = fWaterFlowRate;
  // Water at 60 ml/s with a ratio of 5 requires 12 ml/s from this valve. A ratio of zero or less
  // gives a rate of 0, which also takes away the volume option.
  m_fFlowRate = fRatio > 0.0f ? fWaterFlowRate / fRatio : 0.0f;
  const float f = FlowUnit().m_fPerMl;
  m_line1.SetPhrase(PHRASE_WATER_FLOW);
  m_line1.SetParamPhrase(0, WATER_LONG[iWaterKind >= 0 && iWaterKind < 4 ? iWaterKind : 0]);
  m_line1.SetParamText(1, util::FloatToText(FlowDecimals(), fWaterFlowRate * f));
  m_line1.SetParamPhrase(2, FlowUnit().m_uShortText);
  m_line2.SetPhrase(PHRASE_RATIO);
  m_line2.SetParamText(0, util::RatioToText(fRatio));
  m_line3.SetPhrase(PHRASE_REQUIRED);
  m_line3.SetParamText(0, util::FloatToText(FlowDecimals(), m_fFlowRate * f));
  m_line3.SetParamPhrase(1, FlowUnit().m_uShortText);
  m_line2.SetVisible(true);
  m_line3.SetVisible(true);
  m_flowEdit.SetDisabled(true);
  m_flowEdit.SetVisible(false);
  m_flowUnit.SetVisible(false);
  SetTimerUnits();
  SetupCommon(iValve, bDispense);
}

void caltimeprsubpg::SetupCommon(int32_t iValve, bool bDispense) {
  // The index in StartRequest's module array: 0 for water, 2 for a flavour, and 1 for other
  // functions and for a valve number out of range.
  m_iModulePos = 1;
  if (iValve >= 0 && static_cast<uint32_t>(iValve) < vCfgModel.GetValveCount()) {
    const int32_t iFunction = vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetFunction();
    m_iModulePos = iFunction == cfgvalve::WATER ? 0 : iFunction == cfgvalve::FLAVOR ? 2 : 1;
  }
  m_iValve = iValve;
  m_bDispense = bDispense ? 1 : 0;
  // The user's unit survives a new setup unless its option is gone: with volume selected and one
  // option left, 1 falls back to 0. This must come before SetTimerRange, which reads the
  // selection.
  if (m_timerUnit.GetSelection() >= m_timerUnit.GetOptionCount()) m_timerUnit.Select(0);
  SetTimerRange();
  SetTimerMode(m_timer.GetSelection() == 1);
  m_dispense.SetState(bDispense ? BTN_NORMAL : BTN_HIDDEN);
}

// Seconds, and a volume only with a flow to turn it into a time: a valve
// that holds no flow rate is never poured for an endless time.
void caltimeprsubpg::SetTimerUnits() {
  const bool bVolume = m_fFlowRate > 0.0f;
  m_timerUnit.SetOptionCount(bVolume ? 2 : 1);
  m_timerUnit.SetOptionPhrase(0, PHRASE_SECONDS);
  if (bVolume) m_timerUnit.SetOptionPhrase(1, VolumeUnit().m_uShortText);
}

// Seconds 0.1 to 1000, or a volume of 0.1 to 1000 ml (0.01 to 100 oz).
void caltimeprsubpg::SetTimerRange() {
  if (!TimerIsVolume()) {
    m_timerEdit.SetDecimals(1);
    m_timerEdit.SetRange(0.1f, 1000.0f);
    return;
  }
  const uint32_t d = VolumeUnit().m_uUs + 1;
  m_timerEdit.SetDecimals(d);
  m_timerEdit.SetRange(Tenths(d), Tenths(d) * 10000.0f);
}

// With the timer on, a click starts a pour and Stop can cut it short. With it off the buttons work
// in hold mode and Stop is hidden, since letting go ends the pour.
void caltimeprsubpg::SetTimerMode(bool bOn) {
  m_timerEdit.SetDisabled(!bOn);
  m_timerEdit.SetVisible(bOn);
  m_timerUnit.SetVisible(bOn);
  m_purge.SetPhrase(bOn ? PHRASE_START_PURGE : PHRASE_PURGE);
  m_dispense.SetPhrase(bOn ? PHRASE_START_DISPENSE : PHRASE_DISPENSE);
  m_purge.SetHoldMode(!bOn);
  m_dispense.SetHoldMode(!bOn);
  m_stop.SetState(bOn ? BTN_NORMAL : BTN_HIDDEN);
}

// Only a rate the user typed is taken: the edit shows the stored rate
// within its range and in the unit of the day, and reading that back would
// store a clamped or rounded rate nobody asked for.
void caltimeprsubpg::CommitFlowRate() {
  if (m_bEditSuppressed) return;
  const float fShown = m_flowEdit.GetValue();
  // An exact float comparison is enough, as both values come from the same GetValue. Storing the
  // new one afterwards keeps a second commit of the same rate from notifying the parent again.
  if (fShown == m_fShownRate) return;
  m_fShownRate = fShown;
  m_fFlowRate = fShown * FlowUnit().m_fMlPer;
  if (GetParent()) Notify(GetParent(), notifydir::UP, this, notifycode::EDIT_DONE, m_iId, 0);
}

// The pour is stopped before the rate is committed, so the parent handles EDIT_DONE with the
// request already cleared.
void caltimeprsubpg::Stop() {
  ctl::StopDispense(0);
  m_iPhase = PHASE_SETTLE;
  m_iRequest = REQ_NONE;
  CommitFlowRate();
}

int caltimeprsubpg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 == TIMER_ID) {
        SetTimerMode(m_timer.GetSelection() == 1);
      } else if (iArg1 == TIMER_UNIT_ID) {
        SetTimerRange();
      } else if (iArg1 == PURGE_ID) {
        m_iRequest = REQ_TIMED_PURGE;
      } else if (iArg1 == DISPENSE_ID) {
        m_iRequest = REQ_TIMED_DISPENSE;
      } else if (iArg1 == STOP_ID) {
        // The phase is left alone: Tick sees the slot go idle and then restores the buttons.
        ctl::StopDispense(0);
        m_iRequest = REQ_NONE;
      }
      return 1;
    case notifycode::HOLD:
      // A held request stays set while the button is down. RELEASE clears it, which Tick takes as
      // the order to stop; if the pour has not begun yet, it simply never starts.
      if (iArg1 == PURGE_ID) m_iRequest = REQ_HELD_PURGE;
      if (iArg1 == DISPENSE_ID) m_iRequest = REQ_HELD_DISPENSE;
      return 1;
    case notifycode::RELEASE:
      if (iArg1 == PURGE_ID || iArg1 == DISPENSE_ID) m_iRequest = REQ_NONE;
      return 1;
    case notifycode::EDIT_DONE:
      if (iArg1 == FLOW_ID) {
        // The rate is committed for either value of iArg2, but only 0 closes the edit here and
        // moves on to the timer field.
        CommitFlowRate();
        if (iArg2 == 0) {
          m_pMan->EndEdit(&m_flowEdit);
          if (m_timer.GetSelection() == 1) m_pMan->BeginEdit(&m_timerEdit);
        }
      } else if (iArg1 == TIMER_EDIT_ID && iArg2 == 0) {
        m_pMan->EndEdit(&m_timerEdit);
      }
      return 1;
    default:
      return 0;
  }
}

// A pour by volume needs a flow (the option is not offered without one).
void caltimeprsubpg::StartRequest() {
  // Picks up a rate still standing in the edit, so the pour is timed with the number on display.
  CommitFlowRate();
  float t = m_timerEdit.GetValue();
  // Positions without a valve hold -1. Only the held purge passes this array on.
  int32_t aiModules[7] = {-1, -1, -1, -1, -1, -1, -1};
  aiModules[m_iModulePos] = m_iValve;
  const float fMlPer = VolumeUnit().m_fMlPer;
  switch (m_iRequest) {
    case REQ_TIMED_PURGE:
      m_iRequest = REQ_NONE;
      if (TimerIsVolume()) {
        // The negated test refuses a NaN rate as well as zero. The phase stays ready, so the next
        // request is handled normally.
        if (!(m_fFlowRate > 0.0f)) return;
        // The valve runs alone, so its own rate counts: 100 ml at 20 ml/s takes 5 seconds.
        t = t * fMlPer / m_fFlowRate;
      }
      ctl::StartCalibration(0, m_iValve, 0, t, 0.0f);
      m_purge.SetState(BTN_HIGHLIGHT);
      if (m_bDispense) m_dispense.SetState(BTN_DISABLED);
      m_iPhase = PHASE_ENDING;
      break;
    case REQ_TIMED_DISPENSE:
      m_iRequest = REQ_NONE;
      if (TimerIsVolume()) {
        if (!(m_fFlowRate + m_fWaterFlowRate > 0.0f)) return;
        // The volume covers valve and water together: 300 ml at 10 plus 50 ml/s takes 5 seconds.
        t = t * fMlPer / (m_fFlowRate + m_fWaterFlowRate);
      }
      pour::StartValvePour(m_iValve, false, true, t);
      m_purge.SetState(BTN_DISABLED);
      m_dispense.SetState(BTN_HIGHLIGHT);
      m_iPhase = PHASE_ENDING;
      break;
    case REQ_HELD_PURGE:
      // The request is not cleared as in the timed cases, because PHASE_HELD reads REQ_NONE as the
      // release.
      ctl::StartDispense(0, aiModules, 0, 0.0f, 0.0f);
      m_purge.SetState(BTN_HIGHLIGHT);
      m_iPhase = PHASE_HELD;
      break;
    case REQ_HELD_DISPENSE:
      pour::StartValvePour(m_iValve, false, false, 0.0f);
      m_dispense.SetState(BTN_HIGHLIGHT);
      m_iPhase = PHASE_HELD;
      break;
    default:
      break;
  }
}

void caltimeprsubpg::Tick() {
  switch (m_iPhase) {
    case PHASE_SETTLE:
      m_purge.SetState(BTN_NORMAL);
      if (m_bDispense) m_dispense.SetState(BTN_NORMAL);
      // Timed clicks made while the last pour was ending are dropped, so they do not start another
      // one. A held request is kept, as its button is still down.
      if (m_iRequest == REQ_TIMED_PURGE || m_iRequest == REQ_TIMED_DISPENSE) m_iRequest = REQ_NONE;
      m_iPhase = PHASE_READY;
      break;
    case PHASE_READY:
      if (m_iRequest != REQ_NONE) StartRequest();
      break;
    case PHASE_ENDING:
      if (SlotIdle()) m_iPhase = PHASE_SETTLE;
      break;
    case PHASE_HELD:
      if (SlotIdle()) {
        // The pour ended while the button was still down. Without clearing the request, the ready
        // phase would start it again at once.
        m_iRequest = REQ_NONE;
        m_iPhase = PHASE_SETTLE;
        return;
      }
      if (m_iRequest == REQ_NONE) {
        ctl::StopDispense(0);
        m_iPhase = PHASE_ENDING;
      }
      break;
    default:
      break;
  }
  controlstack::Tick();
}
