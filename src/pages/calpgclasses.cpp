/*
 * Runs the test pours of the measured methods through ctl and turns the entered volume, with the
 * controller's count where one is used, into a calibration value. Start sets m_bRunning, and Poll
 * clears it once the slot is idle, keeping the count at that moment. CheckResult and Compute
 * therefore belong after Poll has returned false. The valve index must be set before Start, which
 * does nothing for a negative one.
 */
#include "pages/calpgclasses.h"

#include "base/phrasetable.h"
#include "dispctllib/ctl.h"
#include "images.h"

namespace calpgclasses {

namespace {

constexpr float OZ_PER_ML = 0.033814024f;
constexpr float STROKES = 80.0f;
constexpr float CAL_SECONDS = 6.0f;
constexpr float MIN_COUNT = 10.0f;
constexpr unsigned POUR_SLOT = 0, METER_SLOT = 3;
constexpr uint32_t PHRASE_NO_WATER_FLOW = 101, PHRASE_NO_FLOW = 15;

// Each range is its nominal value plus and minus ten per cent.
constexpr uint32_t SYM_UP = 11, SYM_DOWN = 10, SYM_UNEXPECTED = 12;
// The catch-all row must stay last, since the first match wins; its zero range has no effect.
const calmeaslegend VVWM_LEGEND[] = {
    {322.2f, 393.8f, 358.0f, 100, IMGCAT_MENU, SYM_UP, 0},
    {0.0f, 0.0f, 0.0f, 99, IMGCAT_MENU, SYM_UNEXPECTED, 1},
};
const calmeaslegend VVSM_LEGEND[] = {
    {0.0666f, 0.0814f, 0.074f, 97, IMGCAT_MENU, SYM_UP, 0},
    {0.0333f, 0.0407f, 0.037f, 98, IMGCAT_MENU, SYM_DOWN, 0},
    {0.0f, 0.0f, 0.0f, 99, IMGCAT_MENU, SYM_UNEXPECTED, 1},
};

bool SlotIdle(unsigned s) { return ctl::GetDispenseState(s) == DISPSTATE::IDLE; }

}  // namespace

vvsmpourer vVvsmPourer;
vvwmpourer vVvwmPourer;
fcvfmpourer vFcvfmPourer;
// The third number must equal the row count of the legend, as it bounds every walk through it.
const calmeasdesc VVSM_DESC = {4, 89, 3, VVSM_LEGEND};
const calmeasdesc VVWM_DESC = {1, 90, 2, VVWM_LEGEND};
const calmeasdesc FCVFM_DESC = {2, 279, 0, nullptr};

void vvsmpourer::Start() {
  if (m_iValve < 0) return;
  m_bSecondPending = 1;
  ctl::StartCalibration(POUR_SLOT, m_iValve, 0, 0.0f, 0.0f);
  m_bRunning = 1;
}

// When the first pour goes idle the second is started and true returned, so the caller sees one
// continuous pour.
bool vvsmpourer::Poll() {
  if (!m_bRunning || !SlotIdle(POUR_SLOT)) return m_bRunning != 0;
  if (m_bSecondPending) {
    m_bSecondPending = 0;
    ctl::StartCalibration(POUR_SLOT, m_iValve, 0, 0.0f, 0.0f);
    return true;
  }
  m_bRunning = 0;
  return false;
}

void vvsmpourer::Stop() {
  if (!m_bRunning) return;
  // Cleared first so that a later Poll finding the slot idle ends the pour and does not start the
  // second one.
  m_bSecondPending = 0;
  ctl::StopDispense(POUR_SLOT);
}

bool vvsmpourer::CheckResult(widestr&) { return false; }

// For example, 175 ml is about 5.92 oz, and 5.92 / 80 gives 0.074 per stroke.
float vvsmpourer::Compute(float fMl) { return fMl * OZ_PER_ML / STROKES; }

void sixsecpourer::Start() {
  if (m_iValve < 0) return;
  ctl::StartCalibration(POUR_SLOT, m_iValve, 0, CAL_SECONDS, 0.0f);
  m_bRunning = 1;
}

bool sixsecpourer::Poll() {
  if (!m_bRunning || !SlotIdle(POUR_SLOT)) return m_bRunning != 0;
  m_bRunning = 0;
  m_fAmount = ctl::GetDispensedAmount(POUR_SLOT);
  return false;
}

void sixsecpourer::Stop() {
  if (m_bRunning) ctl::StopDispense(POUR_SLOT);
}

bool sixsecpourer::CheckResult(widestr&) { return false; }

bool vvwmpourer::CheckResult(widestr& wsMessage) {
  if (m_fAmount >= MIN_COUNT) return false;
  wsMessage = vPhraseTable.GetText(PHRASE_NO_WATER_FLOW);
  return true;
}

// For example, a count of 2118 over 175 ml (5.92 oz) gives about 358. The volume must be above
// zero, which the sub-page checks.
float vvwmpourer::Compute(float fMl) { return m_fAmount / (fMl * OZ_PER_ML); }

// The meter on slot 3 starts just before the dispense on slot 0 and ends
// with it.
void fcvfmpourer::Start() {
  if (m_iValve < 0 || m_iFlowMeter < 0) return;
  const uint8_t aGate[1] = {1};
  ctl::StartWrapFlowMonitor(POUR_SLOT, m_iFlowMeter, METER_SLOT, 0, 1, 1, aGate);
  ctl::StartCalibration(POUR_SLOT, m_iValve, 0, CAL_SECONDS, 0.0f);
  m_bRunning = 1;
}

bool fcvfmpourer::Poll() {
  // Waits for the meter slot, not the pour slot, because the count is read from there.
  if (!m_bRunning || !SlotIdle(METER_SLOT)) return m_bRunning != 0;
  m_bRunning = 0;
  m_fCount = ctl::GetDispensedAmount(METER_SLOT);
  return false;
}

void fcvfmpourer::Stop() {
  if (!m_bRunning) return;
  ctl::StopDispense(POUR_SLOT);
  ctl::StopDispense(METER_SLOT);
}

bool fcvfmpourer::CheckResult(widestr& wsMessage) {
  if (m_fCount >= MIN_COUNT) return false;
  wsMessage = vPhraseTable.GetText(PHRASE_NO_FLOW);
  return true;
}

float fcvfmpourer::Compute(float fMl) { return m_fCount / fMl; }

}  // namespace calpgclasses
