/*
 * Runs purge, calibration and hand dispensing of the valves from a scrolling set of tiles, and
 * tests their solenoids. OnNotify routes taps by control id, and the chosen task decides what a
 * tile's button does. m_aiSlot records which valve pours on which dispense slot, with -1 for free.
 * Stopping a pour does not free its slot: Tick does that once the controller reports it idle, and
 * Tick also starts held pours and refreshes the solenoid states.
 */
#include "pages/servicepg.h"

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "dispctllib/ctl.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "pour.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};

constexpr uint32_t PHRASE_TITLE = 137, PHRASE_TEST = 44;
constexpr uint32_t TASK_PHRASE[3] = {42, 113, 43};

constexpr uint32_t SLOTS = 4;
constexpr int32_t VISIBLE_ROWS = 3;

// Tile t: column t mod 4 across the page, row t div 4 from the right.
int32_t TileX(uint32_t t) { return 749 - 265 * static_cast<int32_t>(t / 4); }
// Tile 5, for example, is at x 484 and y 230: the second row and the second column.
int32_t TileY(uint32_t t) { return 70 + 160 * static_cast<int32_t>(t % 4); }

int32_t ValveCount() { return static_cast<int32_t>(vCfgModel.GetValveCount()); }

bool IsIncompatibleBrand(const cfgvalve& v) { return v.GetFunction() == cfgvalve::BRAND && !HasCompatibleWater(v); }

// Faults of one logical solenoid; a board the machine does not have, or one
// that did not answer the scan, is not connected.
bool AddFaults(int32_t iSolenoid, unsigned& uFaults) {
  // The board number sits above the low four bits, so there are 16 solenoids to a board: number 35
  // is on board 2. The fault query takes the low eight bits of the whole number, not the position
  // on the board.
  const unsigned uBoard = (static_cast<unsigned>(iSolenoid) >> 4) & 0xFF;
  if (uBoard >= vCfgModel.GetValveCtlCount() || uBoard >= CTL_NUM_BOARDS || !ctl::IsBoardPresent(uBoard)) return false;
  // Faults are added to those already collected, so a valve with two solenoids ends up with the
  // faults of both.
  uFaults |= ctl::GetModuleFaults(static_cast<unsigned>(iSolenoid) & 0xFF);
  return true;
}

}  // namespace

servicepg::servicepg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_task(pMan, pMan->GetOrientation() ^ orient::SWAP, this, SERVICE_TASK_ID),
      m_caption(pMan, 0, this),
      m_scroll(pMan, pMan->GetOrientation(), this, SERVICE_SCROLL_ID),
      m_test(pMan, pMan->GetOrientation(), this, SERVICE_TEST_ID),
      m_iTask(SERVICE_PURGE),
      m_iRow(0),
      m_bTesting(0),
      m_aiSlot{-1, -1, -1, -1},
      m_iHeld(-1) {
  PlaceTaskStrip(m_caption, m_task, TASK_PHRASE, m_scroll);
  m_test.SetPhrase(PHRASE_TEST);
  m_test.SetPos(85, 70);
  for (uint32_t t = 0; t < SERVICE_TILE_COUNT; ++t) {
    // The tile's index is its control id, which is how OnNotify tells tile taps from the other
    // controls.
    m_apTiles[t] = new valvetile(pMan, this, static_cast<int32_t>(t), true);
    m_apTiles[t]->Place(TileX(t), TileY(t));
  }
}

servicepg::~servicepg() {
  for (valvetile* p : m_apTiles) delete p;
}

int servicepg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::CLICK:
    case notifycode::HOLD:
    case notifycode::RELEASE:
      if (iArg1 == SERVICE_TASK_ID)
        OnTaskSelect(iCode, static_cast<uint32_t>(iArg2));
      else if (iArg1 >= 0 && iArg1 < static_cast<int>(SERVICE_TILE_COUNT))
        OnValveButton(iCode, iArg1);
      else if (iArg1 == SERVICE_TEST_ID)
        OnTestSolenoids(iCode);
      return 1;
    case notifycode::SHOWN:
      OnShown();
      return 1;
    case notifycode::IMAGES:
      // The tiles show library images, which a reload replaces; filling a
      // tile resets its button, so the buttons are said again after.
      RefreshTiles();
      UpdateButtons();
      return 0;
    case notifycode::SCROLL:
      if (iArg1 == SERVICE_SCROLL_ID) {
        m_iRow = static_cast<int32_t>(m_scroll.GetPos());
        RefreshTiles();
        UpdateButtons();
      }
      return 0;
    case notifycode::BACK:
      // The four slots are stopped before the page is left, without looking at which of them
      // m_aiSlot marks as taken.
      for (uint32_t k = 0; k < SLOTS; ++k) ctl::StopDispense(k);
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}

void servicepg::OnShown() {
  navtrail::SetTitleId(PHRASE_TITLE);
  m_iRow = SetValveRows(m_scroll, VISIBLE_ROWS);
  RefreshTiles();
  UpdateButtons();
  // This comes last because it gives the buttons the phrase and hold mode of the selected task and
  // then sets their states once more.
  SetTask(static_cast<int32_t>(m_task.GetSelection()));
}

void servicepg::RefreshTiles() {
  const int32_t iFirst = First();
  for (uint32_t t = 0; t < SERVICE_TILE_COUNT; ++t) {
    const int32_t v = iFirst + static_cast<int32_t>(t);
    // Tiles beyond the last valve are hidden: with 10 valves and the first tile on valve 4, tiles
    // 0 to 5 are filled.
    if (v < ValveCount())
      m_apTiles[t]->Fill(&vCfgSetting.GetValve(static_cast<uint32_t>(v)),
                         vCfgModel.GetValve(static_cast<uint32_t>(v)).m_wsPhysical);
    else
      m_apTiles[t]->Show(false);
  }
}

// Returns the slot a valve holds, or -1 if it has none. Asking for -1 finds a free slot instead,
// which is how UpdateButtons uses it.
int32_t servicepg::SlotOf(int32_t iValve) const {
  for (uint32_t k = 0; k < SLOTS; ++k)
    if (m_aiSlot[k] == iValve) return static_cast<int32_t>(k);
  return -1;
}

void servicepg::UpdateButtons() {
  const bool bFree = SlotOf(-1) >= 0;
  for (uint32_t t = 0; t < SERVICE_TILE_COUNT; ++t) {
    valvetile& tile = *m_apTiles[t];
    if (!tile.IsShown()) continue;
    const int32_t v = First() + static_cast<int32_t>(t);
    const cfgvalve& valve = vCfgSetting.GetValve(static_cast<uint32_t>(v));
    const bool bBusy = SlotOf(v) >= 0;
    // The order of the tests matters. A pouring valve is highlighted before free slots are looked
    // at, so with the four slots taken it can still be tapped to stop while the idle valves are
    // disabled. For dispensing, StartValvePour is asked with true as its second argument and only
    // the answer is used; Tick passes false and then takes slot 0.
    uint32_t uState;
    if (valve.GetFunction() == cfgvalve::NONE)
      uState = BTN_DISABLED;
    else if (m_iTask == SERVICE_CALIBRATE)
      uState = IsIncompatibleBrand(valve) ? BTN_DISABLED : BTN_NORMAL;
    else if (bBusy)
      uState = BTN_HIGHLIGHT;
    else if (m_iTask == SERVICE_PURGE)
      uState = bFree ? BTN_NORMAL : BTN_DISABLED;
    else
      uState = pour::StartValvePour(v, true, false, 0.0f) ? BTN_NORMAL : BTN_DISABLED;
    tile.GetButton().SetState(uState);
  }
}

// The task indexes TASK_PHRASE, so it must lie between 0 and 2. Only dispensing puts the buttons
// in hold mode, because it works on hold and release instead of clicks.
void servicepg::SetTask(int32_t iTask) {
  m_iTask = iTask;
  for (valvetile* p : m_apTiles) {
    p->GetButton().SetPhrase(TASK_PHRASE[iTask]);
    p->GetButton().SetHoldMode(iTask == SERVICE_DISPENSE);
  }
  UpdateButtons();
}

void servicepg::OnValveButton(int iCode, int32_t iId) {
  const int32_t v = iId + First();
  if (v >= ValveCount()) return;
  if (vCfgSetting.GetValve(static_cast<uint32_t>(v)).GetFunction() == cfgvalve::NONE) return;
  if (m_iTask == SERVICE_DISPENSE) {
    if (iCode == notifycode::HOLD) {
      // Only the wish is noted here; Tick starts the pour and takes slot 0.
      m_iHeld = v;
    } else if (iCode == notifycode::RELEASE) {
      // The held valve is forgotten as well as stopped, since Tick would otherwise start it again
      // as soon as slot 0 is free.
      m_iHeld = -1;
      ctl::StopDispense(0);
    }
  } else if (iCode == notifycode::CLICK) {
    if (m_iTask == SERVICE_PURGE)
      Purge(v);
    else
      Calibrate(v);
  }
}

// A second tap on a purging valve stops it; otherwise the valve alone pours
// on the first slot that is free and idle.
void servicepg::Purge(int32_t iValve) {
  const int32_t k = SlotOf(iValve);
  if (k >= 0) {
    ctl::StopDispense(static_cast<unsigned>(k));
    return;
  }
  for (uint32_t s = 0; s < SLOTS; ++s) {
    // Both checks are needed: the page's own record must be free and the controller must have
    // finished with the slot. If no slot passes, the tap has no effect.
    if (m_aiSlot[s] != -1 || ctl::GetDispenseState(s) != DISPSTATE::IDLE) continue;
    const int32_t aiModules[7] = {iValve, -1, -1, -1, -1, -1, -1};
    ctl::StartDispense(s, aiModules, 0, 0.0f, 0.0f);
    m_aiSlot[s] = iValve;
    UpdateButtons();
    return;
  }
}

// QZK valves are conditioned before they are calibrated.
void servicepg::Calibrate(int32_t iValve) {
  const cfgvalve& valve = vCfgSetting.GetValve(static_cast<uint32_t>(iValve));
  if (IsIncompatibleBrand(valve)) return;
  uint32_t uPage;
  switch (valve.GetTech()) {
    case CFG_TECH_FCV:
      uPage = pageid::CAL;
      break;
    case CFG_TECH_QZK:
      uPage = pageid::CONDITION;
      break;
    case CFG_TECH_QZR:
      uPage = pageid::CALQZR;
      break;
    default:
      // A valve of any other technology has no calibration page here, so the tap is ignored.
      return;
  }
  pages::SetCurrentValve(iValve);
  navtrail::GoTo(uPage);
}

// A task change while valves pour stops them and keeps the task.
void servicepg::OnTaskSelect(int iCode, uint32_t uOption) {
  if (iCode != notifycode::CLICK) return;
  bool bStopped = false;
  for (uint32_t k = 0; k < SLOTS; ++k) {
    if (m_aiSlot[k] == -1) continue;
    ctl::StopDispense(k);
    bStopped = true;
  }
  // The strip already shows the new option, so the old one is selected again. The task can change
  // only by a later tap, once Tick has freed the slots.
  if (bStopped)
    m_task.Select(static_cast<uint32_t>(m_iTask));
  else if (uOption < 3)
    SetTask(static_cast<int32_t>(uOption));
}

void servicepg::OnTestSolenoids(int iCode) {
  // A second tap is ignored until Tick sees the running probe finished.
  if (iCode != notifycode::CLICK || m_bTesting) return;
  ctl::ProbeFaults();
  m_bTesting = 1;
  m_test.SetState(BTN_HIGHLIGHT);
}

solenoidstate servicepg::SolenoidOf(int32_t iValve) const {
  const cfgvalve& valve = vCfgSetting.GetValve(static_cast<uint32_t>(iValve));
  const cfgmodelvalve& model = vCfgModel.GetValve(static_cast<uint32_t>(iValve));
  const uint32_t uNeeded = valve.GetSolenoidCount();
  unsigned uFaults = 0;
  bool bConnected = true;
  // A valve without an assigned solenoid skips the query and counts as OK. The second solenoid
  // matters only for valves that need two, and one missing board makes the whole valve not
  // connected.
  if (uNeeded >= 1 && model.m_iLogical >= 0) bConnected = AddFaults(model.m_iLogical, uFaults);
  if (bConnected && uNeeded >= 2 && model.m_iLogical2 >= 0) bConnected = AddFaults(model.m_iLogical2, uFaults);
  if (!bConnected) return solenoidstate::NOT_CONNECTED;
  // Bit 0 stands for open and bit 1 for short. If the first solenoid reports 1 and the second 2,
  // the sum is 3 and the valve shows both.
  if (uFaults == 3) return solenoidstate::BOTH;
  if (uFaults & 1) return solenoidstate::OPEN;
  if (uFaults & 2) return solenoidstate::SHORT;
  return solenoidstate::OK;
}

void servicepg::Tick() {
  // The probe is checked before the tiles are updated, so they show its results in the same tick
  // in which it ends.
  if (m_bTesting && ctl::IsFaultProbeDone()) m_bTesting = 0;
  for (uint32_t t = 0; t < SERVICE_TILE_COUNT; ++t) {
    if (!m_apTiles[t]->IsShown()) continue;
    m_apTiles[t]->SetSolenoid(m_bTesting ? solenoidstate::TESTING : SolenoidOf(First() + static_cast<int32_t>(t)));
  }
  for (uint32_t k = 0; k < SLOTS; ++k) {
    if (m_aiSlot[k] == -1 || ctl::GetDispenseState(k) != DISPSTATE::IDLE) continue;
    // A freed slot can make other valves available again, so the button states are worked out
    // anew.
    m_aiSlot[k] = -1;
    UpdateButtons();
  }
  if (!m_bTesting) {
    bool bAllFree = true;
    for (int32_t i : m_aiSlot) bAllFree = bAllFree && i == -1;
    // The solenoid test is offered only when no valve holds a slot. While a probe runs this is
    // skipped, which keeps the highlight set by OnTestSolenoids.
    m_test.SetState(bAllFree ? BTN_NORMAL : BTN_DISABLED);
  }
  // A held pour that ends while the button is still held starts again.
  if (m_aiSlot[0] == -1 && m_iHeld >= 0 && m_task.GetSelection() == static_cast<uint32_t>(SERVICE_DISPENSE) &&
      pour::StartValvePour(m_iHeld, false, false, 0.0f)) {
    // Held pours are booked on slot 0, the one that a release stops. Taking it also keeps the next
    // tick from starting the same pour twice.
    m_aiSlot[0] = m_iHeld;
    UpdateButtons();
  }
  controlstack::Tick();
}
