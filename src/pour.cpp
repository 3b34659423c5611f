#include "pour.h"

#include "base/os.h"
#include "cfgmodel.h"
#include "cfgvalve.h"
#include "datalog.h"
#include "dispctllib/ctl.h"
#include "pages.h"
#include "so.h"
#include "winman/notifycode.h"

namespace {

const float ML_TO_FLOZ = 0.033814024f;
const float FLOZ_TO_ML = 29.57353f;
const float QZK_FLOW_FACTOR = 197.15686f;
const unsigned CTL_RECOVERING = 3;  // ctl::GetSystemStatus: starting up or recovering
const wchar_t* const TYPE_TEXT[] = {L"normal", L"purge"};
enum : uint32_t { TYPE_NORMAL = 0, TYPE_PURGE = 1 };

struct pourrecord {
  uint32_t m_uFlags = 0;
  uint32_t m_uPourTime = 0;
  float m_fRatio = 0;
  float m_afVolumes[POUR_POSITIONS] = {};
  int32_t m_aiValves[POUR_POSITIONS] = {-1, -1, -1, -1, -1, -1, -1};
  uint32_t m_auTimes[POUR_POSITIONS] = {};
  float m_fTarget = 0;
  float m_fSettle = 0;
  float m_fTopoff = 0;
  uint32_t m_uState = POURSTATE::IDLE;
  bool m_bKeepPouring = false;
  bool m_bSoldOut = false;
  bool m_bNoFlow = false;
  uint32_t m_uPhaseStamp = 0;
  uint32_t m_uType = TYPE_NORMAL;
  uint32_t m_uSize = 0;
  // What the controller reported of the current dispense, kept for a pour
  // whose slot is lost: when it was first and last seen running, and the
  // largest amount read.
  bool m_bRunSeen = false;
  uint32_t m_uRunFirst = 0;
  uint32_t m_uRunLast = 0;
  float m_fSeenAmount = 0;
  bool m_bFailed = false;  // the slot was lost or the start refused
};

pourrecord vPour;

bool ValveExists(int32_t iValve) { return iValve >= 0 && static_cast<uint32_t>(iValve) < vCfgModel.GetValveCount(); }

bool CanStart() { return vPour.m_uState == POURSTATE::IDLE && ctl::HasCapabilities(0, 0); }

// Sold-out scan over the pour's valves; a purge primes a new supply and is
// never stopped by it.
void Scan() {
  if (vPour.m_uType == TYPE_PURGE) return;
  for (int32_t iValve : vPour.m_aiValves) {
    if (iValve >= 0 && so::IsValveSoldOut(static_cast<uint32_t>(iValve))) {
      vPour.m_bSoldOut = true;
      return;
    }
  }
}

void Stall() {
  if (ctl::IsFlowStalled(0)) vPour.m_bNoFlow = true;
}

bool MustStop() { return !vPour.m_bKeepPouring || vPour.m_bSoldOut || vPour.m_bNoFlow; }

// The amount comes from the controller's wire: a negative, NaN or absurd
// value counts as nothing rather than as undefined arithmetic.
float ValidAmount(float fAmount) { return !(fAmount > 0.0f) || fAmount > 4.0e6f ? 0.0f : fAmount; }

// A new dispense of the pour: nothing seen of it yet.
void ResetWatch() {
  pourrecord& p = vPour;
  p.m_bRunSeen = false;
  p.m_uRunFirst = p.m_uRunLast = 0;
  p.m_fSeenAmount = 0;
}

// Slot 0's state, read once per pass; notes when the controller reports the
// dispense running and the amounts it reports on the way.
int32_t WatchSlot() {
  pourrecord& p = vPour;
  const int32_t iState = ctl::GetDispenseState(0);
  // While the command layer recovers from a failed exchange it hears nothing
  // from the controller: the dispense counts as running only outside that.
  const bool bRunning = iState == DISPSTATE::RUNNING || iState == DISPSTATE::STOPPING || iState == DISPSTATE::BUSY;
  if (bRunning && ctl::GetSystemStatus() != CTL_RECOVERING) {
    const uint32_t uNow = os::GetTimeMs();
    if (!p.m_bRunSeen) p.m_uRunFirst = uNow;
    p.m_bRunSeen = true;
    p.m_uRunLast = uNow;
  }
  const float fAmount = ValidAmount(ctl::GetDispensedAmount(0));
  if (fAmount > p.m_fSeenAmount) p.m_fSeenAmount = fAmount;
  return iState;
}

// Adds a phase with the amount a (seconds or US fluid ounces) and, for a
// metered pour, e milliseconds of pouring.
void Accumulate(float fAmount, uint32_t uElapsed) {
  pourrecord& p = vPour;
  fAmount = ValidAmount(fAmount);
  if (!(p.m_uFlags & POURFLAG_METERED)) {
    // Timed: the controller reports seconds.
    uint32_t uMs = static_cast<uint32_t>(fAmount * 1000.0f);
    p.m_uPourTime += uMs;
    for (unsigned i = 0; i < POUR_POSITIONS; ++i) {
      if (p.m_aiValves[i] < 0) continue;
      p.m_auTimes[i] += uMs;
      p.m_afVolumes[i] += fAmount * pour::GetFlowRate(static_cast<uint32_t>(p.m_aiValves[i]));
    }
    return;
  }
  // Metered: the controller reports US fluid ounces.
  p.m_uPourTime += uElapsed;
  float fMl = fAmount * FLOZ_TO_ML;
  float fSeconds = static_cast<float>(uElapsed) / 1000.0f;
  if (p.m_uFlags & POURFLAG_RATIO_SPLIT) {
    p.m_afVolumes[1] += fMl / (p.m_fRatio + 1.0f);
    p.m_afVolumes[0] += fMl * (1.0f - 1.0f / (p.m_fRatio + 1.0f));
  } else {
    p.m_afVolumes[0] += fMl;
    if (p.m_aiValves[1] >= 0) p.m_afVolumes[1] += fSeconds * pour::GetFlowRate(static_cast<uint32_t>(p.m_aiValves[1]));
  }
  for (unsigned i = 0; i < 2; ++i) {
    if (p.m_aiValves[i] >= 0) p.m_auTimes[i] += uElapsed;
  }
  for (unsigned i = 2; i < POUR_POSITIONS; ++i) {
    if (p.m_aiValves[i] < 0) continue;
    p.m_auTimes[i] += uElapsed;
    p.m_afVolumes[i] += fSeconds * pour::GetFlowRate(static_cast<uint32_t>(p.m_aiValves[i]));
  }
}

// A dispense that ended as the controller reported it.
void AccumulateEnded() { Accumulate(ctl::GetDispensedAmount(0), os::GetElapsedMs(vPour.m_uPhaseStamp)); }

// A dispense whose slot was lost (controller reset, link given up) or whose
// start was refused: what the controller reported of it counts, so the pour
// is recorded with what it poured so far. A timed dispense reports its
// seconds only at its end; the time it was reported running stands in.
void AccumulateLost() {
  pourrecord& p = vPour;
  const uint32_t uRun = p.m_bRunSeen ? p.m_uRunLast - p.m_uRunFirst : 0;
  if (p.m_uFlags & POURFLAG_METERED) {
    Accumulate(p.m_fSeenAmount, p.m_bRunSeen ? p.m_uRunLast - p.m_uPhaseStamp : 0);
  } else {
    const float fRun = static_cast<float>(uRun) / 1000.0f;
    Accumulate(p.m_fSeenAmount > fRun ? p.m_fSeenAmount : fRun, 0);
  }
  p.m_bFailed = true;
}

void Finish() {
  pourrecord& p = vPour;
  bool bMetered = (p.m_uFlags & POURFLAG_METERED) != 0;
  bool bSplit = bMetered && (p.m_uFlags & POURFLAG_RATIO_SPLIT) != 0;
  uint8_t abFromTime[POUR_POSITIONS] = {
      static_cast<uint8_t>(bMetered ? 0 : 1), static_cast<uint8_t>(bSplit ? 0 : 1), 1, 1, 1, 1, 1};
  datalog::LogDispense(TYPE_TEXT[p.m_uType], p.m_uSize, p.m_uPourTime, p.m_aiValves, p.m_auTimes, p.m_afVolumes,
                       abFromTime, 0);
  p.m_uState = POURSTATE::IDLE;
  // A pour cut short by the controller is no success: it ends as one that
  // stopped flowing, which every page already takes as a finished pour.
  uint32_t uResult = POURRESULT::OK;
  if (p.m_bSoldOut)
    uResult = POURRESULT::SOLDOUT;
  else if (p.m_bNoFlow || p.m_bFailed)
    uResult = POURRESULT::NOFLOW;
  pages::PostEvent(-1, notifycode::POUR_DONE, uResult, 0);
}

void ResetTotals() {
  pourrecord& p = vPour;
  p.m_uPourTime = 0;
  for (unsigned i = 0; i < POUR_POSITIONS; ++i) {
    p.m_auTimes[i] = 0;
    p.m_afVolumes[i] = 0;
  }
  p.m_uPhaseStamp = os::GetTimeMs();
  p.m_bKeepPouring = true;
  p.m_bSoldOut = false;
  p.m_bNoFlow = false;
  p.m_bFailed = false;
  ResetWatch();
}

// Takes the portion into the record; false for a volume of 0 or less.
bool TakePortion(const pourportion* pPortion, uint32_t uSize) {
  pourrecord& p = vPour;
  p.m_uFlags = 0;
  p.m_fTarget = p.m_fSettle = p.m_fTopoff = 0;
  if (pPortion != nullptr) {
    if (!(pPortion->m_fPour > 0)) return false;
    p.m_fTarget = pPortion->m_fPour;
    p.m_fSettle = pPortion->m_fSettle;
    p.m_fTopoff = pPortion->m_fTopoff;
    p.m_uFlags = POURFLAG_PORTION;
  }
  p.m_uType = TYPE_NORMAL;
  p.m_uSize = pPortion != nullptr && uSize == 0 ? 1 : uSize;
  return true;
}

// Additives, conversion, sold-out refusal and the dispense.
bool CommonStart(uint32_t uAddMask) {
  pourrecord& p = vPour;
  for (unsigned i = 2; i < POUR_POSITIONS; ++i) p.m_aiValves[i] = -1;
  unsigned uNext = 2;
  for (uint32_t uBit = 0; uBit < 8 && uNext < POUR_POSITIONS; ++uBit) {
    if (!(uAddMask & (1u << uBit))) continue;
    p.m_aiValves[uNext++] = vCfgSetting.GetFlavorValve(uBit);
  }
  float fTarget = p.m_fTarget;
  float fTopoff = p.m_fTopoff;
  if (p.m_uFlags & POURFLAG_PORTION) {
    if (p.m_uFlags & POURFLAG_METERED) {
      fTarget *= ML_TO_FLOZ;
      fTopoff *= ML_TO_FLOZ;
    } else {
      float fFlow = 0;
      for (int32_t iValve : p.m_aiValves) {
        if (iValve >= 0) fFlow += pour::GetFlowRate(static_cast<uint32_t>(iValve));
      }
      // No flow rate to convert with: a timed portion cannot be measured.
      if (!(fFlow > 0)) return false;
      fTarget /= fFlow;
      fTopoff /= fFlow;
    }
  } else {
    fTarget = 0;  // a free pour runs until stopped
    fTopoff = 0;
  }
  for (int32_t iValve : p.m_aiValves) {
    if (iValve >= 0 && so::IsValveSoldOut(static_cast<uint32_t>(iValve))) return false;
  }
  p.m_fTarget = fTarget;
  p.m_fTopoff = fTopoff;
  ctl::StartDispense(0, p.m_aiValves, p.m_uFlags, p.m_fTarget, p.m_fRatio);
  ResetTotals();
  if (!(p.m_uFlags & POURFLAG_PORTION)) {
    p.m_uState = POURSTATE::FREE;
  } else if (p.m_fSettle > 0 && p.m_fTopoff > 0) {
    p.m_uState = POURSTATE::PORTION;
  } else {
    p.m_uState = POURSTATE::FINISH;
  }
  return true;
}

bool StartPurge(int32_t iValve, unsigned uPosition) {
  pourrecord& p = vPour;
  if (iValve < 0) return false;
  for (int32_t& i : p.m_aiValves) i = -1;
  p.m_aiValves[uPosition] = iValve;
  p.m_uFlags = 0;
  p.m_fTarget = p.m_fSettle = p.m_fTopoff = 0;
  ctl::StartDispense(0, p.m_aiValves, 0, 0.0f, 0.0f);
  p.m_uSize = 0;
  p.m_uType = TYPE_PURGE;
  ResetTotals();
  p.m_uState = POURSTATE::FREE;
  return true;
}

}  // namespace

namespace pour {

void Init() {
  vPour = pourrecord();
  vPour.m_uState = POURSTATE::IDLE;
  vPour.m_uType = TYPE_NORMAL;
}

bool StartBrandPour(uint32_t uBrandBtn, uint32_t uAddMask, const pourportion* pPortion, uint32_t uSize,
                    uint8_t bUseWater, uint32_t uWaterKind) {
  if (!CanStart()) return false;
  pourrecord& p = vPour;
  if (!TakePortion(pPortion, uSize)) return false;
  int32_t iBrand = vCfgSetting.GetBrandValve(uBrandBtn);
  if (!ValveExists(iBrand)) return false;
  cfgvalve& brand = vCfgSetting.GetValve(static_cast<uint32_t>(iBrand));
  int32_t iKind = bUseWater ? static_cast<int32_t>(uWaterKind) : brand.GetWater();
  int32_t iWater = -1;
  if (iKind != CFG_WATER_PREMIX) {
    if (brand.GetFunction() != cfgvalve::BRAND) return false;
    iWater = vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(iBrand), iKind);
    if (!ValveExists(iWater)) return false;
    p.m_fRatio = brand.GetRatio();
    if (vCfgSetting.GetValve(static_cast<uint32_t>(iWater)).GetTech() == CFG_TECH_QZK)
      p.m_uFlags |= POURFLAG_RATIO_SPLIT | POURFLAG_METERED;
  }
  p.m_aiValves[0] = iWater;
  p.m_aiValves[1] = iBrand;
  return CommonStart(uAddMask);
}

bool StartWaterPour(uint32_t uWaterBtn, uint32_t uAddMask, const pourportion* pPortion, uint32_t uSize) {
  if (!CanStart()) return false;
  pourrecord& p = vPour;
  if (!TakePortion(pPortion, uSize)) return false;
  int32_t iWater = vCfgSetting.GetWaterValve(uWaterBtn);
  if (!ValveExists(iWater)) return false;
  if (vCfgSetting.GetValve(static_cast<uint32_t>(iWater)).GetTech() == CFG_TECH_QZK) p.m_uFlags |= POURFLAG_METERED;
  p.m_aiValves[0] = iWater;
  p.m_aiValves[1] = -1;
  return CommonStart(uAddMask);
}

bool StartBrandPurge(uint32_t uBrandBtn) {
  if (!CanStart()) return false;
  return StartPurge(vCfgSetting.GetBrandValve(uBrandBtn), 1);
}

bool StartAdditivePurge(uint32_t uAddMask) {
  if (!CanStart() || uAddMask == 0) return false;
  uint32_t uBit = 0;
  while (!(uAddMask & (1u << uBit))) ++uBit;
  return StartPurge(vCfgSetting.GetFlavorValve(uBit), 2);
}

bool StartValvePour(int32_t iValve, bool bCheckOnly, bool bHasTarget, float fTarget) {
  if (iValve < 0 || !ctl::HasCapabilities(0, 0) || !ValveExists(iValve)) return false;
  cfgvalve& valve = vCfgSetting.GetValve(static_cast<uint32_t>(iValve));
  int32_t aiValves[POUR_POSITIONS] = {-1, -1, -1, -1, -1, -1, -1};
  float fRatio = 1.0f;
  bool bMetered = false;
  switch (valve.GetFunction()) {
    case cfgvalve::BRAND: {
      if (valve.GetSyrup() < 0) return false;
      int32_t iWater = -1;
      if (valve.GetWater() != CFG_WATER_PREMIX) {
        iWater = vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(iValve), valve.GetWater());
        if (iWater < 0) return false;
      }
      aiValves[0] = iWater;
      aiValves[1] = iValve;
      fRatio = valve.GetRatio();
      bMetered = valve.GetTech() == CFG_TECH_QZK || valve.GetTech() == CFG_TECH_QZR;
      break;
    }
    case cfgvalve::FLAVOR: {
      if (valve.GetSyrup() < 0) return false;
      int32_t iWater = vCfgSetting.FindWaterValve(CFG_WATER_NCARB, CFG_TECH_FCV);
      if (iWater < 0) return false;
      aiValves[0] = iWater;
      aiValves[2] = iValve;
      fRatio = valve.GetRatio();
      bMetered = valve.GetTech() == CFG_TECH_QZK;
      break;
    }
    case cfgvalve::WATER:
      aiValves[0] = iValve;
      break;
    default:
      return false;
  }
  if (bCheckOnly) return true;
  uint32_t uFlags = bMetered ? (bHasTarget ? 12u : 8u) : (bHasTarget ? 4u : 0u);
  ctl::StartDispense(0, aiValves, uFlags, bHasTarget ? fTarget : 0.0f, fRatio);
  return true;
}

void Release() { vPour.m_bKeepPouring = false; }

bool IsIdle() { return vPour.m_uState == POURSTATE::IDLE; }

bool IsControllerReady() { return ctl::HasCapabilities(0, 0); }

void Tick() {
  pourrecord& p = vPour;
  switch (p.m_uState) {
    case POURSTATE::FINISH: {
      Scan();
      Stall();
      const int32_t iState = WatchSlot();
      if (iState < 0) {
        AccumulateLost();
        Finish();
        break;
      }
      if (MustStop() && iState > DISPSTATE::STOPPING) ctl::StopDispense(0);
      if (iState == DISPSTATE::IDLE) {
        AccumulateEnded();
        Finish();
      }
      break;
    }
    case POURSTATE::PORTION: {
      Scan();
      Stall();
      const int32_t iState = WatchSlot();
      if (iState < 0) {
        AccumulateLost();
        Finish();
      } else if (MustStop()) {
        ctl::StopDispense(0);
        p.m_uState = POURSTATE::FINISH;
      } else if (iState == DISPSTATE::IDLE) {
        AccumulateEnded();
        p.m_uPhaseStamp = os::GetTimeMs();
        p.m_uState = POURSTATE::SETTLE;
      }
      break;
    }
    case POURSTATE::SETTLE:
      Scan();
      if (!p.m_bKeepPouring || p.m_bSoldOut) {
        Finish();
        break;
      }
      if (static_cast<float>(os::GetElapsedMs(p.m_uPhaseStamp)) >= p.m_fSettle * 1000.0f) {
        ctl::StartDispense(0, p.m_aiValves, p.m_uFlags, p.m_fTopoff, p.m_fRatio);
        p.m_uPhaseStamp = os::GetTimeMs();
        ResetWatch();
        p.m_uState = POURSTATE::FINISH;
      }
      break;
    case POURSTATE::FREE: {
      const int32_t iState = WatchSlot();
      if (iState < 0) {
        AccumulateLost();
        Finish();
        break;
      }
      if (iState > DISPSTATE::STOPPING) {
        Scan();
        Stall();
        if (MustStop()) {
          ctl::StopDispense(0);
        } else if (vCfgSetting.GetDispenseToEnabled() &&
                   os::GetElapsedMs(p.m_uPhaseStamp) >= vCfgSetting.GetDispenseToTime()) {
          ctl::StopDispense(0);
        }
      }
      if (iState == DISPSTATE::IDLE) {
        AccumulateEnded();
        Finish();
      }
      break;
    }
    default:
      break;
  }
}

float GetFlowRate(uint32_t uValve) {
  if (!ValveExists(static_cast<int32_t>(uValve))) return 0;
  cfgvalve& valve = vCfgSetting.GetValve(uValve);
  int32_t iFunction = valve.GetFunction();
  switch (valve.GetTech()) {
    case CFG_TECH_FCV:
      if (iFunction == cfgvalve::WATER) return valve.GetCalibration(0);
      if (iFunction == cfgvalve::BRAND) {
        if (valve.GetWater() == CFG_WATER_PREMIX) return valve.GetCalibration(0);
        int32_t iWater = vCfgSetting.GetWaterValveFor(uValve, valve.GetWater());
        // A ratio of 0 would give an endless flow: no flow rate then.
        if (!ValveExists(iWater) || !(valve.GetRatio() > 0)) return 0;
        return vCfgSetting.GetValve(static_cast<uint32_t>(iWater)).GetCalibration(0) / valve.GetRatio();
      }
      if (iFunction == cfgvalve::FLAVOR) {
        int32_t iWater = vCfgSetting.FindWaterValve(CFG_WATER_NCARB, CFG_TECH_FCV);
        if (!ValveExists(iWater) || !(valve.GetRatio() > 0)) return 0;
        return vCfgSetting.GetValve(static_cast<uint32_t>(iWater)).GetCalibration(0) / valve.GetRatio();
      }
      return 0;
    case CFG_TECH_QZK:
      return iFunction == cfgvalve::BRAND ? valve.GetCalibration(0) * QZK_FLOW_FACTOR : 0;
    default:
      return 0;
  }
}

float GetValveFlowRate(int32_t iValve) { return iValve < 0 ? 0 : GetFlowRate(static_cast<uint32_t>(iValve)); }

void SetPourCallback(pourcallback, void*) {}

void ArmPourCallback() {}

}  // namespace pour
