/*
 * Runs a timed pour-and-rest programme on dispense slot 0 as a state machine that Tick moves on by
 * at most one state a call. A click only records a request. Tick then has StartRun sort the valves
 * into two bit sets and work out the run's length, and NextBatch draws batches from those sets
 * until both are empty. Pouring and resting alternate within a batch, both timed from the shared
 * phase start. The counts of cycles and batches still to come feed the bar and the time label.
 * Stopping and finishing both wait for the slot to report idle before the page moves on.
 */
#include "pages/conditionpg.h"

#include "base/os.h"
#include "base/util.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "dispctllib/ctl.h"
#include "gfx/bmpfont.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 82, PHRASE_INFO = 83, PHRASE_ONE = 84, PHRASE_ALL = 85, PHRASE_SKIP = 86,
                   PHRASE_STOP = 87;

// One batch: twelve cycles of a 6 s pour and a 2 s rest.
constexpr uint32_t POUR_MS = 6000, REST_MS = 2000, CYCLE_MS = POUR_MS + REST_MS, CYCLES = 12,
                   BATCH_MS = CYCLE_MS * CYCLES;
constexpr uint32_t BATCH_MAX = 4;
// The bar lies one pixel inside the frame, which the constructor sets at 194, 70 with a size of 30
// by 502. Change the two together.
constexpr int32_t BAR_X = 195, BAR_Y = 71, BAR_W = 28, BAR_MAX = 500;

// Counts the set bits. Each round clears the lowest one, so 13 (binary 1101) goes to 12, 8 and 0,
// giving three.
uint32_t Members(uint32_t uSet) {
  uint32_t n = 0;
  for (; uSet; uSet &= uSet - 1) ++n;
  return n;
}

}  // namespace

conditionpg::conditionpg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_info(pMan, pMan->GetOrientation(), this),
      m_one(pMan, pMan->GetOrientation(), this, CONDITION_ONE_ID),
      m_all(pMan, pMan->GetOrientation(), this, CONDITION_ALL_ID),
      m_skip(pMan, pMan->GetOrientation(), this, CONDITION_SKIP_ID),
      m_frame(this, 0xFF000000),
      m_bar(this, 0xFFFFFFFF),
      m_time(pMan, pMan->GetOrientation(), this),
      m_iState(IDLE),
      m_uGeneral(0),
      m_uPriority(0),
      m_aiBatch{-1, -1, -1, -1, -1, -1, -1},
      m_uTotal(0),
      m_uBatchesLeft(0),
      m_uCyclesLeft(0),
      m_uPhaseStart(0) {
  m_info.SetRect({729, 70, 230, 628});
  m_info.SetAlign(0, 0x10);
  m_info.SetPadV(5);
  m_info.SetWrap(true);
  m_info.SetPhrase(PHRASE_INFO);
  cmnctl::PlaceButtons({{&m_one, {624, 234, 100, 300}, PHRASE_ONE},
                        {&m_all, {489, 234, 100, 300}, PHRASE_ALL},
                        {&m_skip, {354, 234, 100, 300}, PHRASE_SKIP}},
                       vFontMedium);
  m_frame.SetRect({194, 70, 30, 502});
  m_frame.SetZ(0);
  m_bar.SetRect({BAR_X, BAR_Y, BAR_W, 1});
  m_bar.SetZ(1);
  m_time.SetRect({194, 572, 30, 126});
  m_time.SetAlign(2, 0x20);
  m_time.SetFont(vFontMedium);
  ShowProgress(false);
}

int conditionpg::OnNotify(control*, int iCode, int iArg1, int) {
  switch (iCode) {
    case notifycode::SHOWN:
      OnShown();
      return 1;
    case notifycode::BACK:
      ctl::StopDispense(0);
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    case notifycode::CLICK:
      // A start counts only while idle and is merely noted here; the next Tick sets up the run.
      if ((iArg1 == CONDITION_ONE_ID || iArg1 == CONDITION_ALL_ID) && m_iState == IDLE) {
        m_iState = iArg1 == CONDITION_ONE_ID ? START_ONE : START_ALL;
      } else if (iArg1 == CONDITION_SKIP_ID) {
        if (m_iState == IDLE) {
          // Going back first takes this page off the trail, so that calibration replaces it
          // instead of stacking on top.
          navtrail::Back();
          navtrail::GoTo(pageid::CAL);
        } else {
          ctl::StopDispense(0);
          m_iState = STOPPING;
        }
      }
      return 0;
    default:
      return 0;
  }
}

void conditionpg::OnShown() {
  navtrail::SetTitleId(PHRASE_TITLE);
  const int iValve = pages::GetCurrentValve();
  // With no current valve, or a number past the model's count, the button gets an empty name
  // instead of an out-of-range lookup.
  m_one.SetParamText(0, iValve >= 0 && static_cast<uint32_t>(iValve) < vCfgModel.GetValveCount()
                            ? vCfgModel.GetValve(static_cast<uint32_t>(iValve)).m_wsPhysical
                            : widestr());
  m_one.SetState(BTN_NORMAL);
  m_all.SetState(BTN_NORMAL);
  m_skip.SetPhrase(PHRASE_SKIP);
  ShowProgress(false);
  m_iState = IDLE;
}

void conditionpg::ShowProgress(bool bShown) {
  m_frame.SetVisible(bShown);
  m_bar.SetVisible(bShown);
  m_time.SetVisible(bShown);
}

// The current valve pours in the last batch; with all valves, so does the
// first QZK water valve, whose water the others need when they are
// calibrated.
void conditionpg::StartRun(bool bAll) {
  m_one.SetState(bAll ? BTN_DISABLED : BTN_HIGHLIGHT);
  m_all.SetState(bAll ? BTN_HIGHLIGHT : BTN_DISABLED);
  m_skip.SetPhrase(PHRASE_STOP);
  m_bar.SetRect({BAR_X, BAR_Y, BAR_W, 1});
  m_time.SetText(widestr());
  ShowProgress(true);
  const int iCurrent = pages::GetCurrentValve();
  // The sets are 32-bit masks with one bit per valve. A number outside 0 to 31 gives an empty set,
  // as shifting by it would be undefined; a run of one valve then finds nothing to pour and goes
  // straight to done.
  const uint32_t uCurrent = iCurrent >= 0 && iCurrent < 32 ? 1u << iCurrent : 0;
  m_uGeneral = 0;
  m_uPriority = 0;
  if (!bAll) {
    m_uPriority = uCurrent;
  } else {
    bool bWaterSeen = false;
    const uint32_t uCount = vCfgModel.GetValveCount();
    for (uint32_t v = 0; v < uCount && v < 32; ++v) {
      const cfgvalve& valve = vCfgSetting.GetValve(v);
      if (valve.GetTech() != CFG_TECH_QZK) continue;
      if (!bWaterSeen && valve.GetFunction() == cfgvalve::WATER) {
        bWaterSeen = true;
        m_uPriority |= 1u << v;
      } else {
        m_uGeneral |= 1u << v;
      }
    }
    // The current valve moves between the sets rather than being copied, so it pours in one batch
    // only. If it is itself the first water valve it is already in the priority set.
    if (m_uGeneral & uCurrent) {
      m_uGeneral &= ~uCurrent;
      m_uPriority |= uCurrent;
    }
  }
  // Rounds up to whole batches: 5 general and 2 priority valves give (7 + 3) / 4 = 2, hence 192000
  // ms in all.
  m_uBatchesLeft = bAll ? (Members(m_uGeneral) + Members(m_uPriority) + BATCH_MAX - 1) / BATCH_MAX : 1;
  m_uTotal = BATCH_MS * m_uBatchesLeft;
  m_iState = NEXT_BATCH;
}

void conditionpg::NextBatch() {
  // Entries not filled below stay at -1, so no valve of the previous batch is left in the list.
  for (int32_t& i : m_aiBatch) i = -1;
  if (!m_uGeneral && !m_uPriority) {
    m_iState = DONE;
    return;
  }
  uint32_t n = 0;
  for (uint32_t v = 0; v < 32 && n < BATCH_MAX; ++v) {
    if (!(m_uGeneral & (1u << v))) continue;
    m_aiBatch[n++] = static_cast<int32_t>(v);
    m_uGeneral &= ~(1u << v);
  }
  // Priority valves join only when all of them fit, which keeps them together at the end. With 7
  // general and 2 priority valves the batches are 4, 3 and 2, since 3 + 2 exceeds four.
  if (n + Members(m_uPriority) <= BATCH_MAX) {
    for (uint32_t v = 0; v < 32; ++v)
      if (m_uPriority & (1u << v)) m_aiBatch[n++] = static_cast<int32_t>(v);
    m_uPriority = 0;
  }
  if (m_uBatchesLeft) --m_uBatchesLeft;
  // Counts the cycles after the one now starting, hence 11 and not 12.
  m_uCyclesLeft = CYCLES - 1;
  m_uPhaseStart = os::GetTimeMs();
  Pour();
  m_iState = POURING;
}

void conditionpg::Pour() { ctl::StartDispense(0, m_aiBatch, 0, 0.0f, 0.0f); }

// The time left and the bar stay within their range however late a tick
// comes. Seconds left round up, so a run starts at its full time and the
// label reads 0:00 only at the end.
void conditionpg::ShowRemaining(int64_t iRemaining) {
  if (iRemaining < 0) iRemaining = 0;
  if (iRemaining > static_cast<int64_t>(m_uTotal)) iRemaining = m_uTotal;
  // The bar grows as time runs out: with 48000 of 96000 ms left it is 500 - 250 = 250 pixels high.
  // The test for zero avoids a division by zero.
  const int64_t iHeight = m_uTotal ? BAR_MAX - BAR_MAX * iRemaining / static_cast<int64_t>(m_uTotal) : BAR_MAX;
  m_bar.SetRect({BAR_X, BAR_Y, BAR_W, static_cast<uint32_t>(iHeight)});
  m_time.SetText(util::DurationToText(static_cast<uint32_t>((iRemaining + 999) / 1000), 1));
}

void conditionpg::Tick() {
  // Unsigned subtraction keeps the elapsed time right when the 32-bit millisecond count wraps.
  const uint32_t uElapsed = os::GetTimeMs() - m_uPhaseStart;
  // Time owed after the current cycle. It is 64-bit and signed so that a late tick makes the sums
  // below negative, which ShowRemaining clamps, instead of wrapping to a huge value.
  const int64_t iAhead = static_cast<int64_t>(CYCLE_MS) * m_uCyclesLeft + static_cast<int64_t>(BATCH_MS) * m_uBatchesLeft;
  switch (m_iState) {
    case START_ONE:
    case START_ALL:
      StartRun(m_iState == START_ALL);
      break;
    case STOPPING:
      if (ctl::GetDispenseState(0) == DISPSTATE::IDLE) {
        m_one.SetState(BTN_NORMAL);
        m_all.SetState(BTN_NORMAL);
        m_skip.SetPhrase(PHRASE_SKIP);
        ShowProgress(false);
        m_iState = IDLE;
      }
      break;
    case NEXT_BATCH:
      NextBatch();
      break;
    case POURING:
      ShowRemaining(iAhead + CYCLE_MS - uElapsed);
      if (uElapsed >= POUR_MS) {
        // The rest is timed from now, not from when the pour was due to end, so a late tick
        // lengthens the run but never shortens a rest.
        m_uPhaseStart = os::GetTimeMs();
        ctl::StopDispense(0);
        m_iState = RESTING;
      }
      break;
    case RESTING:
      ShowRemaining(iAhead + REST_MS - uElapsed);
      if (uElapsed >= REST_MS) {
        if (m_uCyclesLeft == 0) {
          m_iState = NEXT_BATCH;
        } else {
          --m_uCyclesLeft;
          m_uPhaseStart = os::GetTimeMs();
          Pour();
          m_iState = POURING;
        }
      }
      break;
    case DONE:
      // The last rest has ended, but the page is left only once the slot reports idle.
      if (ctl::GetDispenseState(0) == DISPSTATE::IDLE) {
        m_iState = IDLE;
        navtrail::Back();
        navtrail::GoTo(pageid::CAL);
      }
      break;
    default:
      break;
  }
  controlstack::Tick();
}
