// The settings' valve tables: brand, flavour and water buttons, the water
// valve serving each technology and water kind, and the sold-out sensor
// targets.
#include <memory>

#include "base/dbg.h"
#include "base/phrasetable.h"
#include "base/util.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "cfgsetting.h"
#include "images.h"
#include "pages.h"
#include "winman/notifycode.h"

namespace {

// The index is also the slot in m_aiWaterBtnValve: slot 0 is soda, slot 1 is water. IsSodaButton
// relies on soda being first.
const wchar_t* const WATERBTN_PATHS[CFG_WATERBTN_CNT] = {L"/settings/waterbtns/soda", L"/settings/waterbtns/water"};
const uint32_t TEXT_CO2_LOW = 123;

// Sensors count from 0 in the code and from 1 in the document, so uSO 0 is "so1" and uSO 9 is
// "so10".
widestr SensorPath(uint32_t uSO) { return widestr(L"/settings/so/so") + util::ULongToText(uSO + 1); }

}  // namespace

cfgvalve& cfgsetting::GetValve(uint32_t uIdx) {
  DBG_ASSERT(uIdx<vCfgModel.GetValveCount());
  return m_avValve[uIdx];
}

int32_t cfgsetting::GetBrandValve(uint32_t uBtn) const { return uBtn < CFG_BRANDBTN_CNT ? m_aiBrandBtn[uBtn] : -1; }
int32_t cfgsetting::GetFlavorValve(uint32_t uBtn) const { return uBtn < CFG_FLAVOR_CNT ? m_aiFlavorBtn[uBtn] : -1; }
int32_t cfgsetting::GetWaterValve(uint32_t uBtn) const { return uBtn < CFG_WATERBTN_CNT ? m_aiWaterBtn[uBtn] : -1; }

// Button positions are packed, so position 0 is not necessarily soda. With no soda valve and water
// on valve 5, m_aiWaterBtn[0] is 5 while slot 0 of m_aiWaterBtnValve is -1, and the answer is
// false. That is why the valves are compared and not the positions.
bool cfgsetting::IsSodaButton(uint32_t uBtn) const {
  return uBtn < CFG_WATERBTN_CNT && m_aiWaterBtn[uBtn] >= 0 && m_aiWaterBtn[uBtn] == m_aiWaterBtnValve[0];
}

int32_t cfgsetting::GetWaterBtnValve(uint32_t uIdx) const {
  DBG_ASSERT(uIdx<2);
  return m_aiWaterBtnValve[uIdx];
}

// Takes a slot (0 soda, 1 water), not a packed button position. A valve whose function is not
// WATER clears the slot just as -1 does.
void cfgsetting::SetWaterBtnValve(uint32_t uIdx, int32_t iValve) {
  DBG_ASSERT(uIdx<2);
  DBG_ASSERT(iValve<(int)vCfgModel.GetValveCount());
  if (iValve < -1) iValve = -1;
  if (iValve == m_aiWaterBtnValve[uIdx]) return;
  if (iValve >= 0 && m_avValve[iValve].GetFunction() == cfgvalve::WATER) {
    // The document stores the valve's physical name, which ReloadValves turns back into an index
    // through the model.
    Write(WATERBTN_PATHS[uIdx], vCfgModel.GetValve(static_cast<uint32_t>(iValve)).m_wsPhysical);
    m_aiWaterBtnValve[uIdx] = iValve;
  } else {
    Write(WATERBTN_PATHS[uIdx], widestr());
    m_aiWaterBtnValve[uIdx] = -1;
  }
  // The packed tables are derived from the slots, so they are rebuilt before the pages are told of
  // the change.
  RebuildButtonTables();
  pages::PostEvent(-1, notifycode::VALVES, 0, 0);
}

// Both button positions are turned into valve indices first, because HasFlavorValve works on
// valves. An unassigned or out-of-range button gives false.
bool cfgsetting::BrandHasFlavor(uint32_t uBrandBtn, uint32_t uFlavorBtn) const {
  const int32_t iBrand = GetBrandValve(uBrandBtn);
  const int32_t iFlavor = GetFlavorValve(uFlavorBtn);
  if (iBrand < 0 || iFlavor < 0) return false;
  return m_avValve[iBrand].HasFlavorValve(static_cast<uint32_t>(iFlavor));
}

bool cfgsetting::WaterHasFlavor(uint32_t uWaterBtn, uint32_t uFlavorBtn) const {
  const int32_t iWater = GetWaterValve(uWaterBtn);
  const int32_t iFlavor = GetFlavorValve(uFlavorBtn);
  if (iWater < 0 || iFlavor < 0) return false;
  return m_avValve[iWater].HasFlavorValve(static_cast<uint32_t>(iFlavor));
}

// Packs the buttons in valve order without gaps, so a button's position shifts when an earlier
// valve changes its function or loses its syrup. Entries past each count stay -1. It must run
// after every change to the valves or to m_aiWaterBtnValve.
void cfgsetting::RebuildButtonTables() {
  m_uBrandCount = 0;
  m_uFlavorCount = 0;
  for (int32_t& i : m_aiBrandBtn) i = -1;
  for (int32_t& i : m_aiFlavorBtn) i = -1;
  for (int32_t& i : m_aiWaterBtn) i = -1;
  for (uint32_t u = 0; u < vCfgModel.GetValveCount(); ++u) {
    const cfgvalve& v = m_avValve[u];
    // A valve without a syrup gets no brand or flavour button. Valves beyond a full table are
    // passed over as well.
    if (v.GetSyrup() < 0) continue;
    if (v.GetFunction() == cfgvalve::BRAND && m_uBrandCount < CFG_BRANDBTN_CNT)
      m_aiBrandBtn[m_uBrandCount++] = static_cast<int32_t>(u);
    else if (v.GetFunction() == cfgvalve::FLAVOR && m_uFlavorCount < CFG_FLAVOR_CNT)
      m_aiFlavorBtn[m_uFlavorCount++] = static_cast<int32_t>(u);
  }
  m_uWaterCount = 0;
  for (int32_t iValve : m_aiWaterBtnValve)
    if (iValve >= 0) m_aiWaterBtn[m_uWaterCount++] = iValve;
}

// Reloads everything that depends on the valves. The order matters: the water table is emptied,
// the valves are loaded, the water slots are checked against the loaded functions, and the button
// tables are built last from all of these.
void cfgsetting::ReloadValves() {
  images::ClearRefCounts(0x7FD1);
  images::AddRef(CFG_BRAND_IMAGE_MASK, 0);
  images::AddRef(CFG_BRAND_IMAGE_MASK, 1);
  // -1 means that no valve serves the pair. Emptying the table first keeps entries of an earlier
  // load from surviving.
  for (auto& row : m_aaiWaterValve)
    for (int32_t& i : row) i = -1;
  const uint32_t uCount = vCfgModel.GetValveCount();
  // Two passes: every valve has its hardware loaded before the first one loads its function.
  for (uint32_t u = 0; u < uCount; ++u) m_avValve[u].LoadHardware();
  for (uint32_t u = 0; u < uCount; ++u) m_avValve[u].LoadFunction();

  widestr s;
  for (uint32_t b = 0; b < CFG_WATERBTN_CNT; ++b) {
    // A missing node, an unknown name or a valve that is not a water valve all end as -1, and the
    // node is then blanked so that document and field agree.
    const int32_t iValve = m_pDoc && m_pDoc->GetText(WATERBTN_PATHS[b], s) ? vCfgModel.FindValveByName(s) : -1;
    if (iValve >= 0 && m_avValve[iValve].GetFunction() == cfgvalve::WATER) {
      m_aiWaterBtnValve[b] = iValve;
    } else {
      m_aiWaterBtnValve[b] = -1;
      Write(WATERBTN_PATHS[b], widestr());
    }
  }
  RebuildButtonTables();
  pages::PostEvent(-1, notifycode::VALVES, 0, 0);
}

// The first valve matching both technology and water kind wins at once. Otherwise the last valve
// of the technology is taken, then the last of the kind. If valves 3 and 5 share only the
// technology, the result is 5. Without any candidate it is -1.
int32_t cfgsetting::FindWaterValve(int32_t iKind, int32_t iTech) const {
  int32_t iLastOfTech = -1;
  int32_t iLastOfKind = -1;
  for (uint32_t u = 0; u < vCfgModel.GetValveCount(); ++u) {
    const cfgvalve& v = m_avValve[u];
    if (v.GetFunction() != cfgvalve::WATER) continue;
    const bool bTech = v.GetTech() == iTech;
    const bool bKind = v.GetWater() == iKind;
    if (bTech && bKind) return static_cast<int32_t>(u);
    if (bTech) iLastOfTech = static_cast<int32_t>(u);
    if (bKind) iLastOfKind = static_cast<int32_t>(u);
  }
  // For this technology a valve that matches only the kind is not accepted, so the result can be
  // -1 although a valve of that kind exists.
  if (iTech == CFG_TECH_QZK) return iLastOfTech;
  return iLastOfTech >= 0 ? iLastOfTech : iLastOfKind;
}

namespace {
// QZR brand valves pour with the QZK water valves.
int32_t TechClass(int32_t iTech) {
  if (iTech == CFG_TECH_QZR) return CFG_TECH_QZK;
  // Any technology outside the table shares row 0, which keeps the row index in range for all
  // callers.
  return iTech >= 0 && iTech < static_cast<int32_t>(CFG_TECH_CLASS_CNT) ? iTech : 0;
}
}  // namespace

void cfgsetting::CheckBrandValve(uint32_t uBrandValve) const {
  DBG_ASSERT(uBrandValve<vCfgModel.GetValveCount());
  DBG_ASSERT(m_avValve[uBrandValve].GetFunction()==cfgvalve::BRAND);
}

int32_t cfgsetting::GetTechClass(uint32_t uBrandValve) const { return TechClass(m_avValve[uBrandValve].GetTech()); }

// Reads the table entry as it is, without falling back to another kind; ResolveWaterKind does
// that. Kind 3 can be asked for here although GetWaterKinds never lists it.
int32_t cfgsetting::GetWaterValveFor(uint32_t uBrandValve, int32_t iKind) const {
  CheckBrandValve(uBrandValve);
  if (iKind < 0 || iKind >= static_cast<int32_t>(CFG_WATER_KIND_CNT)) return -1;
  return m_aaiWaterValve[GetTechClass(uBrandValve)][iKind];
}

// Lists the kinds that have a valve, in ascending order, and returns their number. piKinds needs
// room for three entries, or may be null when only the count is wanted.
uint32_t cfgsetting::GetWaterKinds(uint32_t uBrandValve, int32_t* piKinds) const {
  CheckBrandValve(uBrandValve);
  const int32_t iClass = GetTechClass(uBrandValve);
  uint32_t n = 0;
  for (int32_t k = 0; k < 3; ++k)
    if (m_aaiWaterValve[iClass][k] >= 0) {
      if (piKinds) piKinds[n] = k;
      ++n;
    }
  return n;
}

uint32_t cfgsetting::GetWaterKindCount(uint32_t uBrandValve) const { return GetWaterKinds(uBrandValve, nullptr); }

uint32_t cfgsetting::GetWaterKindCountForTech(int32_t iTech) const {
  const int32_t iClass = TechClass(iTech);
  uint32_t n = 0;
  for (int32_t k = 0; k < 3; ++k)
    if (m_aaiWaterValve[iClass][k] >= 0) ++n;
  return n;
}

// Tries the wanted kind, then carb if midcarb was wanted, then midcarb, then the first kind there
// is. Wanting ncarb with only carb and midcarb present gives midcarb at position 1. With no kinds
// at all the result is carb at position 0, so a caller must check the count separately.
int32_t cfgsetting::ResolveWaterKind(uint32_t uBrandValve, int32_t iWanted, uint32_t* puPos) const {
  int32_t aiKinds[3];
  const uint32_t n = GetWaterKinds(uBrandValve, aiKinds);
  int32_t iResult = CFG_WATER_CARB;
  uint32_t uPos = 0;
  auto find = [&](int32_t iKind) {
    for (uint32_t i = 0; i < n; ++i)
      if (aiKinds[i] == iKind) {
        iResult = iKind;
        uPos = i;
        return true;
      }
    return false;
  };
  // Each successful find has already stored the result and position, and the short-circuit stops
  // the later tries from overwriting them.
  if (n > 0 && !find(iWanted) && !(iWanted == CFG_WATER_MIDCARB && find(CFG_WATER_CARB)) &&
      !find(CFG_WATER_MIDCARB)) {
    iResult = aiKinds[0];
    uPos = 0;
  }
  if (puPos) *puPos = uPos;
  return iResult;
}

// ---------------------------------------------------------------- sold-out targets

uint64_t cfgsetting::GetSOMask(uint32_t uSO) const {
  DBG_ASSERT(uSO<SO_COUNT);
  return m_auSOMask[uSO];
}

bool cfgsetting::IsSOTarget(uint32_t uSO, int32_t iTarget) const {
  DBG_ASSERT(uSO<SO_COUNT);
  const uint64_t uBit = GetSOTargetBit(iTarget);
  return uBit && (m_auSOMask[uSO] & uBit);
}

// Bit 0 is the CO2 supply and valve n is bit n + 1, so valve 31 needs bit 32 and the mask must be
// 64 bits wide. 0 means that the target does not exist.
uint64_t cfgsetting::GetSOTargetBit(int32_t iTarget) {
  if (iTarget == -1) return 1;
  if (iTarget < 0 || iTarget >= static_cast<int32_t>(MAX_VALVES)) return 0;
  return 1ull << (iTarget + 1);
}

// Keeps mask and document in step. A target already in the wanted state, or one without a bit,
// changes nothing.
void cfgsetting::SetSOTarget(uint32_t uSO, int32_t iTarget, bool bOn) {
  DBG_ASSERT(uSO<SO_COUNT);
  if (iTarget >= static_cast<int32_t>(vCfgModel.GetValveCount())) return;
  const uint64_t uBit = GetSOTargetBit(iTarget);
  if (!uBit || ((m_auSOMask[uSO] & uBit) != 0) == bOn) return;
  const widestr base = SensorPath(uSO);
  const widestr name = iTarget >= 0 ? vCfgModel.GetValve(static_cast<uint32_t>(iTarget)).m_wsPhysical : widestr();
  // A sensor's valves are sibling elements told apart by their text, so the path selects by name.
  // Quoting keeps a quote character in a name from ending the literal.
  const widestr valvePath = base + L"/valve[string()=" + xpath::QuoteLiteral(name) + L"]";
  if (!bOn) {
    m_auSOMask[uSO] &= ~uBit;
    if (iTarget == -1)
      Delete(base + L"/co2");
    else if (name.GetLength())
      Delete(valvePath);
    return;
  }
  // A valve without a physical name is kept in the mask alone, as there is no text to store for
  // it.
  m_auSOMask[uSO] |= uBit;
  if (!Exists(base)) Write(base, widestr());
  if (iTarget == -1) {
    if (!Exists(base + L"/co2")) Write(base + L"/co2", widestr());
  } else if (name.GetLength() && !Exists(valvePath) && m_pDoc) {
    std::unique_ptr<xpathcontext> pSensor(m_pDoc->GetOrCreateElement(base));
    if (pSensor) pSensor->AddTextChild(L"valve", name);
  }
}

// Removes everything below the "so" element, then writes an empty element for each sensor again.
void cfgsetting::ClearSOTargets() {
  for (uint64_t& u : m_auSOMask) u = 0;
  Delete(L"/settings/so/node()");
  for (uint32_t u = 0; u < SO_COUNT; ++u) Write(SensorPath(u), widestr());
}

uint32_t cfgsetting::GetSOTargetCount() const { return vCfgModel.GetValveCount() + SO_EXTRA_TARGETS; }

// Position 0 is the CO2 supply and the valves follow, so position 5 is valve 4. GetSOTargetCount
// includes the extra place.
int32_t cfgsetting::GetSOTarget(uint32_t uPos) const { return uPos == 0 ? -1 : static_cast<int32_t>(uPos) - 1; }

int32_t cfgsetting::GetSOExtraTarget(uint32_t uIdx) const {
  DBG_ASSERT(uIdx<SO_EXTRA_TARGETS);
  return -1;
}

// Only the CO2 supply has a name here; a valve gives an empty string.
widestr cfgsetting::GetSOTargetName(int32_t iTarget) const {
  return iTarget == -1 ? vPhraseTable.GetTextCopy(TEXT_CO2_LOW) : widestr();
}
