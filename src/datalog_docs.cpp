// The documents the program sends the data logger: events, pours and the
// status, and the status step that decides when a new status is due.
#include <memory>

#include "base/os.h"
#include "base/util.h"
#include "base/xpathdoc.h"
#include "bitfield.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cfgvalve.h"
#include "datalog.h"
#include "secure.h"
#include "so.h"
#include "version.h"

namespace {

const wchar_t* const MODE_TEXT[] = {L"normal", L"idle", L"locked", L"special"};
const wchar_t* const ROLE_TEXT[] = {L"water", L"brand", L"additive"};
// Module roles of the configuration by valve function (none is never sent).
const wchar_t* const FUNCTION_ROLE_TEXT[] = {L"", L"water", L"brand", L"additive"};
const wchar_t* const TECH_TEXT[] = {L"N/A", L"FCV", L"QZK", L"QZR"};
const wchar_t* const WATER_TEXT[] = {L"noncarb", L"carb", L"midcarb", L"premix"};
// Passed to the so functions in place of a valve index, so it must stay outside the range of valve
// numbers, which start at 0.
const int32_t CO2_TARGET = -1;

// The status as last evaluated, with the flag that a document is due. SendConfiguration writes the
// monitored fields, EvaluateInputs the other inputs, the setters the mode and diagnostic;
// BuildStatus only reads.
struct datalogstatus {
  uint32_t m_uModeType = DLOGMODE_SPECIAL;
  widestr m_wsModeName;
  uint8_t m_bDiagnostic = 0;
  uint8_t m_bSoftwareLocked = 0;
  uint8_t m_bCo2Monitored = 0;
  uint8_t m_bCo2MonitoredReported = 0;
  uint8_t m_bCo2Out = 0;
  // Stays set until a document has been built and handed on, so a failed build loses no change.
  uint8_t m_bChanged = 1;
  uint32_t m_uEvalTime = 0;
  uint8_t m_bFrozen = 0;
  bitfield m_used;
  bitfield m_monitored;
  // Copy of m_monitored at the last evaluation; a difference makes a new status due after the
  // configuration changed what is monitored.
  bitfield m_monitoredReported;
  bitfield m_hardwareOut;
  bitfield m_softwareAuto;
  bitfield m_softwareOut;
};

datalogstatus vDatalogStatus;

using ctxptr = std::unique_ptr<xpathcontext>;

// A context on the root element, where the children of a new document go.
xpathcontext* RootOf(xpathdoc& doc) { return xpathcontext::FromNode(xmlDocGetRootElement(doc.GetDoc())); }

// Bits past the allocated words read as off, so a field not yet written needs no set-up. Index 37
// is word 1, bit 5.
bool TestBit(const bitfield& bits, uint32_t uIdx) {
  uint32_t uWord = uIdx / 32;
  return uWord < bits.m_uWords && (bits.m_pdwWords[uWord] >> (uIdx % 32) & 1u) != 0;
}

// A loop bound rather than the position of a set bit: 2 words give 64, and the loop still has to
// test each index.
uint32_t HighestBit(const bitfield& bits) { return bits.m_uWords * 32; }

void SetBit(bitfield& bits, uint32_t uIdx, bool bOn) {
  bits.GrowToWord(uIdx / 32);
  uint32_t dwBit = 1u << (uIdx % 32);
  if (bOn) {
    bits.m_pdwWords[uIdx / 32] |= dwBit;
  } else {
    bits.m_pdwWords[uIdx / 32] &= ~dwBit;
  }
}

// Stores the new value of a bit; true when it differs from the stored one.
bool UpdateBit(bitfield& bits, uint32_t uIdx, bool bOn) {
  // An absent bit counts as off, so storing off there returns early and allocates nothing.
  if (TestBit(bits, uIdx) == bOn) return false;
  SetBit(bits, uIdx, bOn);
  return true;
}

bool UpdateFlag(uint8_t& bFlag, bool bOn) {
  if ((bFlag != 0) == bOn) return false;
  bFlag = bOn ? 1 : 0;
  return true;
}

uint32_t ValveCount() {
  uint32_t uCount = vCfgModel.GetValveCount();
  return uCount < MAX_VALVES ? uCount : MAX_VALVES;
}

// Lockout and sold-out inputs against what the last status reported.
void EvaluateInputs() {
  datalogstatus& st = vDatalogStatus;
  bool bChanged = UpdateFlag(st.m_bSoftwareLocked, secure::GetAccessState() == SECURE_ACCESS_LOCKED);
  // The non-short-circuit |= matters: every update must run to store its new value, even when an
  // earlier one already found a change.
  bChanged |= UpdateFlag(st.m_bCo2MonitoredReported, st.m_bCo2Monitored != 0);
  bChanged |= UpdateFlag(st.m_bCo2Out, so::IsTargetActive(CO2_TARGET));
  st.m_used.ClearAll();
  uint32_t uCount = ValveCount();
  for (uint32_t v = 0; v < uCount; ++v) {
    if (vCfgSetting.GetValve(v).GetFunction() != cfgvalve::NONE) SetBit(st.m_used, v, true);
  }
  for (uint32_t v = 0; v < uCount; ++v) {
    bool bMonitored = TestBit(st.m_monitored, v);
    // Compared before the test for use, so a change of monitoring counts for valves without a
    // function too.
    bChanged |= UpdateBit(st.m_monitoredReported, v, bMonitored);
    if (!TestBit(st.m_used, v)) continue;
    bChanged |= UpdateBit(st.m_hardwareOut, v, so::IsTargetActive(static_cast<int32_t>(v)));
    int32_t iManager = vCfgSetting.GetValve(v).GetManagerSO();
    // Auto counts only for a monitored valve; on an unmonitored one neither software bit is set
    // and the status says nominal.
    bChanged |= UpdateBit(st.m_softwareAuto, v, iManager == cfgvalve::SO_AUTO && bMonitored);
    bChanged |= UpdateBit(st.m_softwareOut, v, iManager == cfgvalve::SO_OUT);
  }
  if (bChanged) st.m_bChanged = 1;
}

widestr ModeText(uint32_t uType) { return uType < 4 ? widestr(MODE_TEXT[uType]) : widestr(); }

// Turns the stored state into a document without reading any input, so a status sent while frozen
// still shows the last evaluated values. Returns null when the document, its root context or the
// soldout element can't be made; otherwise the caller owns the result.
xpathdoc* BuildStatus() {
  datalogstatus& st = vDatalogStatus;
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"dispstatus"));
  if (!pDoc) return nullptr;
  ctxptr pRoot(RootOf(*pDoc));
  if (!pRoot) return nullptr;
  pRoot->AddTextChild(L"modetype", ModeText(st.m_uModeType));
  pRoot->AddTextChild(L"modename", st.m_wsModeName);
  pRoot->AddTextChild(L"dlogdiagnostic", st.m_bDiagnostic ? L"1" : L"0");
  ctxptr pLock(pRoot->AddChild(L"lockout", L""));
  if (pLock) pLock->AddTextChild(L"software", st.m_bSoftwareLocked ? L"locked" : L"unlocked");
  ctxptr pSold(pRoot->AddChild(L"soldout", L""));
  if (!pSold) return nullptr;
  if (st.m_bCo2Monitored) {
    ctxptr pCo2(pSold->AddChild(L"co2", L""));
    if (pCo2) pCo2->AddTextChild(L"hardware", st.m_bCo2Out ? L"out" : L"nominal");
  }
  for (uint32_t v = 0; v < HighestBit(st.m_used); ++v) {
    if (!TestBit(st.m_used, v)) continue;
    ctxptr pMod(pSold->AddChild(L"module", L""));
    if (!pMod) continue;
    pMod->AddTextChild(L"index", util::ULongToText(v));
    const wchar_t* pszSoft = TestBit(st.m_softwareAuto, v)  ? L"auto"
                             : TestBit(st.m_softwareOut, v) ? L"out"
                                                            : L"nominal";
    pMod->AddTextChild(L"software", pszSoft);
    if (TestBit(st.m_monitored, v)) pMod->AddTextChild(L"hardware", TestBit(st.m_hardwareOut, v) ? L"out" : L"nominal");
  }
  pSold.reset();
  pLock.reset();
  pRoot.reset();
  return pDoc.release();
}

}  // namespace

namespace datalog {

// Starts the 250 ms period now with a status already due, so the first document is built by the
// first TickStatus at least 250 ms later.
void InitStatus() {
  datalogstatus& st = vDatalogStatus;
  st.m_uModeType = DLOGMODE_SPECIAL;
  st.m_wsModeName = L"boot";
  st.m_bDiagnostic = 0;
  st.m_bSoftwareLocked = 0;
  st.m_bCo2Monitored = st.m_bCo2MonitoredReported = st.m_bCo2Out = 0;
  st.m_bFrozen = 0;
  st.m_bChanged = 1;
  st.m_uEvalTime = os::GetTimeMs();
}

// Marks the status as due without building it, so several mode changes within one period end in
// one document with the last mode.
void SetMode(uint32_t uType, const widestr& wsName) {
  datalogstatus& st = vDatalogStatus;
  if (uType == st.m_uModeType && wsName == st.m_wsModeName) return;
  st.m_uModeType = uType;
  st.m_wsModeName = wsName;
  st.m_bChanged = 1;
}

void SetDiagnostic(bool bOn) {
  datalogstatus& st = vDatalogStatus;
  if ((st.m_bDiagnostic != 0) == bOn) return;
  st.m_bDiagnostic = bOn ? 1 : 0;
  st.m_bChanged = 1;
}

// Stops only the reading of inputs: a mode or diagnostic change still sends a status while frozen.
void FreezeStatus(bool bFrozen) { vDatalogStatus.m_bFrozen = bFrozen ? 1 : 0; }

void TickStatus() {
  datalogstatus& st = vDatalogStatus;
  if (os::GetElapsedMs(st.m_uEvalTime) < DLOG_STATUS_PERIOD_MS) return;
  st.m_uEvalTime = os::GetTimeMs();
  if (!st.m_bFrozen) EvaluateInputs();
  if (!st.m_bChanged) return;
  xpathdoc* pDoc = BuildStatus();
  if (pDoc == nullptr) return;  // tried again at the next evaluation
  SetStatusDocument(pDoc);
  st.m_bChanged = 0;
}

// Builds and queues the event at once. If the document or its root context can't be made, the
// event is dropped without notice to the caller.
void LogEvent(const widestr& wsSubsystem, const widestr& wsType, const widestr& wsDetails) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"event"));
  if (!pDoc) return;
  ctxptr pRoot(RootOf(*pDoc));
  if (!pRoot) return;
  pRoot->AddTextChild(L"subsystem", wsSubsystem);
  pRoot->AddTextChild(L"type", wsType);
  pRoot->AddTextChild(L"details", wsDetails);
  pRoot.reset();
  Enqueue(pDoc.release(), DLOGDOC_EVENT);
}

// The arrays run in parallel by slot: slot 0 is water, 1 brand, 2 to 6 additives. A module that
// can't be created abandons the whole pour, so no partial list is queued.
void LogDispense(const widestr& wsType, uint32_t uSize, uint32_t uPourTime, const int32_t aiModules[7],
                 const uint32_t auTimes[7], const float afVolumes[7], const uint8_t abFromTime[7], uint32_t uFlags) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"dispense"));
  if (!pDoc) return;
  ctxptr pRoot(RootOf(*pDoc));
  if (!pRoot) return;
  pRoot->AddTextChild(L"type", wsType);
  pRoot->AddTextChild(L"size", util::ULongToText(uSize));
  pRoot->AddTextChild(L"pourtime", util::ULongToText(uPourTime));
  ctxptr pMods(pRoot->AddChild(L"modules", L""));
  if (!pMods) return;
  for (unsigned p = 0; p < 7; ++p) {
    // A negative module number marks an empty slot; the index sent for a used slot is the module
    // number, not the slot.
    if (aiModules[p] < 0) continue;
    ctxptr pMod(pMods->AddChild(L"module", L""));
    if (!pMod) return;
    pMod->AddTextChild(L"index", util::LongToText(aiModules[p]));
    pMod->AddTextChild(L"role", ROLE_TEXT[p < 2 ? p : 2]);
    ctxptr pTime(pMod->AddChild(L"time", util::ULongToText(auTimes[p])));
    // With bit 0 of the flags clear, the time is marked as taken from the pour time.
    if (pTime && !(uFlags & 1u)) pTime->SetAttribute(L"from", L"pourtime");
    ctxptr pVol(pMod->AddChild(L"volume", util::FloatToText(3, afVolumes[p])));
    if (pVol && abFromTime[p]) pVol->SetAttribute(L"from", L"time");
  }
  pMods.reset();
  pRoot.reset();
  Enqueue(pDoc.release(), DLOGDOC_DISPENSE);
}

// Refreshes the monitored inputs first, then describes the software, platform and modules. The
// monitored state is stored even if building the document fails, and the next unfrozen status
// evaluation picks up the change.
void SendConfiguration() {
  datalogstatus& st = vDatalogStatus;
  uint32_t uCount = ValveCount();
  st.m_monitored.ClearAll();
  for (uint32_t v = 0; v < uCount; ++v) {
    if (so::IsTargetMonitored(static_cast<int32_t>(v))) SetBit(st.m_monitored, v, true);
  }
  st.m_bCo2Monitored = so::IsTargetMonitored(CO2_TARGET) ? 1 : 0;

  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"dispconf"));
  if (!pDoc) return;
  ctxptr pRoot(RootOf(*pDoc));
  if (!pRoot) return;
  ctxptr pSoftware(pRoot->AddChild(L"software", L""));
  if (!pSoftware) return;
  ctxptr pUi(pSoftware->AddChild(L"ui", L""));
  if (!pUi) return;
  pUi->AddTextChild(L"id", L"QrQ");
  pUi->AddTextChild(L"version",
                    util::VersionToText(version::GetMajor(), version::GetMinor(), version::GetBuild(), true));
  pUi->AddTextChild(L"vermajor", util::ULongToText(version::GetMajor()));
  pUi->AddTextChild(L"verminor", util::ULongToText(version::GetMinor()));
  pUi->AddTextChild(L"verbuild", util::ULongToText(version::GetBuild()));
  ctxptr pPlatform(pSoftware->AddChild(L"platform", L""));
  if (!pPlatform) return;
  pPlatform->AddTextChild(L"model", vCfgModel.GetName());
  ctxptr pLockout(pRoot->AddChild(L"lockout", L""));
  if (!pLockout) return;
  pLockout->AddTextChild(L"software", L"true");

  ctxptr pModules(pRoot->AddChild(L"modules", L""));
  if (!pModules) return;
  for (uint32_t v = 0; v < uCount; ++v) {
    const cfgvalve& valve = vCfgSetting.GetValve(v);
    int32_t iFunction = valve.GetFunction();
    // The role table lookup below relies on this range check.
    if (iFunction <= cfgvalve::NONE || iFunction > cfgvalve::FLAVOR) continue;
    ctxptr pMod(pModules->AddChild(L"module", L""));
    if (!pMod) return;
    pMod->AddTextChild(L"index", util::ULongToText(v));
    pMod->AddTextChild(L"role", FUNCTION_ROLE_TEXT[iFunction]);
    int32_t iTech = valve.GetTech();
    pMod->AddTextChild(L"tech", iTech >= 0 && iTech < 4 ? TECH_TEXT[iTech] : L"");
    int32_t iSyrup = valve.GetSyrup();
    // A brand or flavor valve with a negative syrup number gets no fluid element at all; a water
    // valve gets one even when its type is out of range, then empty.
    if (iFunction == cfgvalve::BRAND && iSyrup >= 0) {
      pMod->AddTextChild(L"fluid", vBrandDb.GetId(iSyrup));
    } else if (iFunction == cfgvalve::FLAVOR && iSyrup >= 0) {
      pMod->AddTextChild(L"fluid", vFlavorDb.GetId(iSyrup));
    } else if (iFunction == cfgvalve::WATER) {
      int32_t iWater = valve.GetWater();
      pMod->AddTextChild(L"fluid", iWater >= 0 && iWater < 4 ? WATER_TEXT[iWater] : L"");
    }
  }

  ctxptr pSold(pRoot->AddChild(L"soldout", L""));
  if (!pSold) return;
  if (st.m_bCo2Monitored) {
    ctxptr pCo2(pSold->AddChild(L"co2", L""));
    if (!pCo2) return;
    pCo2->AddTextChild(L"hardware", L"true");
  }
  for (uint32_t v = 0; v < uCount; ++v) {
    // Looser than the loop above: only valves without a function are skipped, matching the test
    // EvaluateInputs uses for m_used.
    if (vCfgSetting.GetValve(v).GetFunction() == cfgvalve::NONE) continue;
    ctxptr pMod(pSold->AddChild(L"module", L""));
    if (!pMod) return;
    pMod->AddTextChild(L"index", util::ULongToText(v));
    if (TestBit(st.m_monitored, v)) pMod->AddTextChild(L"hardware", L"true");
    pMod->AddTextChild(L"software", L"true");
  }
  // Every context into the tree is released, in reverse order of creation, before the queue takes
  // the document.
  pSold.reset();
  pModules.reset();
  pLockout.reset();
  pPlatform.reset();
  pUi.reset();
  pSoftware.reset();
  pRoot.reset();
  Enqueue(pDoc.release(), DLOGDOC_DISPCONF);
}

}  // namespace datalog
