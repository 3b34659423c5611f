/*
 * Keeps one valve's settings in step in three places: the members, the valve's node in the
 * settings document and its controller module. LoadHardware settles function, technology and
 * calibration and hands the module to the controller; LoadFunction must follow it, because it
 * branches on that function to settle syrup, ratio, water, prices and flavour valves. Both replace
 * unusable entries with defaults, in many cases deleting them from the document as well. The
 * setters change member and document together, except that a new function or water kind also makes
 * vCfgSetting reload the valves. The model, the settings and the two syrup databases are shared
 * globals, so a change here can reach other valves.
 */
#include "cfgvalve.h"

#include <math.h>
#include <syslog.h>
#include <wchar.h>

#include <memory>

#include "base/dbg.h"
#include "base/util.h"
#include "base/xpath.h"
#include "base/xpathcontext.h"
#include "base/xpathitt.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "dispctllib/ctl.h"
#include "images.h"
#include "pages.h"
#include "winman/notifycode.h"

namespace {

// The position of a word is the number kept in m_eWater, so the order is fixed: "midcarb" is 2.
// Water valves search the first three words, brand valves all four.
const wchar_t* const WATER_WORDS[4] = {L"ncarb", L"carb", L"midcarb", L"premix"};
const wchar_t* const SO_WORDS[3] = {L"auto", L"ready", L"out"};
const wchar_t* const PRICE_MODE_WORDS[3] = {L"global", L"free", L"independent"};
// Indexed like m_afCal. Loading, deleting and writing share these paths, so a value is read back
// from where it was stored.
const wchar_t* const CAL_VALUE_NAMES[CFG_CAL_CNT] = {L"calibration/value", L"calibration/value2",
                                                     L"calibration/value3"};
const float DEFAULT_RATIO = 5.0f;

// Callers treat -1 for an unknown word just like a missing element.
int FindWord(const widestr& s, const wchar_t* const* ppWords, int iCount) {
  for (int i = 0; i < iCount; ++i)
    if (s == ppWords[i]) return i;
  return -1;
}

// With limits 3 and 8, 2 gives 3, 9 gives 8 and 5 stays. Infinities need no test of their own, as
// they end at one of the limits.
float ClampRatio(float f, float fMin, float fMax) {
  if (!(f >= fMin)) return fMin;  // also not a number
  return f > fMax ? fMax : f;
}

// A brand or flavour valve's ratio as read from a package or the settings:
// finite and inside the model's limits for its function, since it goes to
// the controller and divides the flow rates; a replaced one is logged.
float TakeRatio(float fRatio, bool bFlavor, const cfgmodelvalve* pModelValve) {
  const float f = ClampRatio(fRatio, bFlavor ? vCfgModel.m_fFlavRatioMin : vCfgModel.m_fRatioMin,
                             bFlavor ? vCfgModel.m_fFlavRatioMax : vCfgModel.m_fRatioMax);
  // Written as a negated equality; a ratio that is not a number equals nothing, so its replacement
  // is logged too.
  if (!(f == fRatio))
    syslog(LOG_NOTICE, "W: Ratio %g of valve %ls out of range, %g used\n", static_cast<double>(fRatio),
           pModelValve ? pModelValve->m_wsPhysical.c_str() : L"", static_cast<double>(f));
  return f;
}

}  // namespace

cfgvalve::cfgvalve()
    : m_pContext(nullptr),
      m_pModelValve(nullptr),
      m_iIndex(-1),
      m_iSyrup(-1),
      m_afCal(),
      m_fFmCal(0),
      m_fRatio(157.0f / 50.0f),
      m_eWater(0),
      m_bXcarb(0),
      m_bHasFm(0),
      m_eManagerSO(0),
      m_eFunction(NONE),
      m_eTech(0),
      m_eDrinkPriceMode(0) {}

cfgvalve::~cfgvalve() { delete m_pContext; }

// Takes ownership of pContext, which must not be the context already held, since that one is
// deleted first. The settings themselves are not read until the load methods run.
void cfgvalve::Attach(xpathcontext* pContext, int32_t iIndex) {
  delete m_pContext;
  m_pContext = pContext;
  m_iIndex = iIndex;
}

// Afterwards the load methods return at once and Write and Delete do nothing. Function, syrup and
// calibration keep their last values.
void cfgvalve::Detach() {
  delete m_pContext;
  m_pContext = nullptr;
  m_iIndex = -1;
  m_bfFlavors.ClearAll();
}

widestr cfgvalve::FloatText(float fValue) {
  wchar_t awc[15];
  // The longest finite result, such as "-1.234567e-38", has 13 characters and fits with its
  // terminator. Seven digits also hide the binary tail of a float, so 3.14f is stored as "3.14".
  swprintf(awc, 15, L"%.7g", static_cast<double>(fValue));
  return widestr(awc);
}

bool cfgvalve::Write(const wchar_t* pszPath, const widestr& value) {
  return m_pContext && m_pContext->SetText(pszPath, value);
}

void cfgvalve::Delete(const wchar_t* pszPath) {
  if (m_pContext) m_pContext->DeleteNodes(pszPath);
}

float cfgvalve::GetCalibration(uint32_t uIdx) const {
  DBG_ASSERT(uIdx<CFG_CAL_CNT);
  return m_afCal[uIdx];
}

// Flavour valves and valves without a function report 0, although LoadFunction sets their m_eWater
// to carb.
int32_t cfgvalve::GetWater() const { return m_eFunction == WATER || m_eFunction == BRAND ? m_eWater : 0; }

// One bit per model valve index: valve 37 is bit 5 of word 1. The words grow on demand, so an
// index past the last word simply means off.
bool cfgvalve::HasFlavorValve(uint32_t uIdx) const {
  if (uIdx / 32 >= m_bfFlavors.m_uWords) return false;
  return (m_bfFlavors.m_pdwWords[uIdx / 32] >> (uIdx % 32)) & 1;
}

uint32_t cfgvalve::GetSolenoidCount() const { return cfgmodel::GetSolenoidCount(m_eFunction, m_eTech); }

void cfgvalve::LoadHardware() {
  if (!m_pContext || m_iIndex < 0) return;
  m_pModelValve = &vCfgModel.GetValve(static_cast<uint32_t>(m_iIndex));
  const cfgmodelvalve& mv = *m_pModelValve;
  const cfgvalveconf* pK = nullptr;
  widestr s;
  const bool bHasType = m_pContext->GetText(L"type", s);
  // A stored "none" is a choice and is kept. A missing type is different and falls back to the
  // model's current configuration.
  const bool bNone = bHasType && s == L"none";
  if (!bNone) {
    if (bHasType) {
      cfgvalveconf c;
      if (cfgmodel::ParseValveConfig(*m_pContext, c)) pK = mv.FindConfig(c.m_iType, c.m_iTech);
    }
    // Reached when the type is missing, cannot be parsed or is not offered by this model valve.
    // The refused entries are removed so that the document does not contradict the configuration
    // used instead.
    if (!pK) {
      Delete(L"type");
      Delete(L"tech");
      pK = mv.FindConfig(mv.m_iCurType, mv.m_iCurTech);
    }
  }

  ctlmodule mod = {};
  if (!pK) {
    // No configuration: the controller module is switched off and the
    // calibration values stay as they were.
    m_eFunction = NONE;
    m_eTech = 0;
    m_bHasFm = 0;
    mod.nType = MODTYPE::NONE;
    ctl::SetModule(static_cast<unsigned>(m_iIndex), &mod);
    return;
  }

  const cfgvalveconf& k = *pK;
  m_eFunction = k.m_iType;
  m_eTech = k.m_iTech;
  m_bHasFm = k.m_bHasFm && mv.m_iFlowMeter >= 0 ? 1 : 0;

  if (m_eFunction == WATER) {
    // The search stops before "premix", so on a water valve that word counts as missing and the
    // configuration's own kind applies.
    int iKind = m_pContext->GetText(L"water", s) ? FindWord(s, WATER_WORDS, 3) : -1;
    m_eWater = iKind < 0 ? k.m_iWater : iKind;
    // Records which valve supplies this kind of water for this technology. If two valves share
    // both, the one loaded last stays in the table.
    if (m_eTech >= 0 && m_eTech < static_cast<int32_t>(CFG_TECH_CLASS_CNT) && m_eWater >= 0 && m_eWater < 3)
      vCfgSetting.m_aaiWaterValve[m_eTech][m_eWater] = m_iIndex;
  }

  std::unique_ptr<xpathitt> pCal(m_pContext->Select(L"calibration"));
  cfgvalveconf cc;
  // Stored calibration carries the type and technology it was made for. It counts only if both
  // equal the present ones; otherwise every value comes from the configuration and the element is
  // dropped.
  const bool bCalMatches = pCal && pCal->IsValid() && cfgmodel::ParseValveConfig(*pCal, cc) &&
                           cc.m_iType == m_eFunction && cc.m_iTech == m_eTech;
  // Ends the iteration before Delete can remove the node it stands on.
  pCal.reset();
  if (!bCalMatches) {
    for (uint32_t i = 0; i < CFG_CAL_CNT; ++i) m_afCal[i] = k.m_afCal[i];
    m_fFmCal = k.m_fFmCal;
    Delete(L"calibration");
  } else {
    bool bAnyCounted = false;
    for (uint32_t i = 0; i < CFG_CAL_CNT; ++i) {
      float f = 0;
      if (m_pContext->GetText(CAL_VALUE_NAMES[i], s) && util::ParseFloat(s, f) &&
          cfgmodel::IsCalibrationValid(i, m_eFunction, m_eTech, f)) {
        m_afCal[i] = f;
        bAnyCounted = true;
      } else {
        // Each value falls back by itself: a bad second value leaves a good first one in force.
        m_afCal[i] = k.m_afCal[i];
        Delete(CAL_VALUE_NAMES[i]);
      }
    }
    float f = 0;
    if (m_pContext->GetText(L"calibration/flowmeter", s) && util::ParseFloat(s, f) &&
        cfgmodel::IsFlowMeterCalValid(m_eFunction, m_eTech, f)) {
      m_fFmCal = f;
    } else {
      m_fFmCal = k.m_fFmCal;
      // With at least one usable value only the flow meter entry goes. With none, the element
      // would hold just its type and technology, so it is removed whole.
      if (bAnyCounted)
        Delete(L"calibration/flowmeter");
      else
        Delete(L"calibration");
    }
  }

  switch (m_eTech) {
    case CFG_TECH_FCV:
      mod.nType = MODTYPE::FCV;
      break;
    case CFG_TECH_QZK:
      // This technology has two module types, one for water valves and one for syrup valves.
      mod.nType = m_eFunction == WATER ? MODTYPE::VOLWM : MODTYPE::VOLSM;
      break;
    case CFG_TECH_QZR:
      mod.nType = MODTYPE::QZR;
      break;
    default:
      mod.nType = MODTYPE::NONE;
      break;
  }
  mod.nChan1 = static_cast<uint8_t>(mv.m_iLogical);
  mod.nChan2 = static_cast<uint8_t>(mv.m_iLogical2);
  for (uint32_t i = 0; i < CFG_CAL_CNT; ++i) mod.afCal[i] = m_afCal[i];
  ctl::SetModule(static_cast<unsigned>(m_iIndex), &mod);
}

void cfgvalve::LoadFunction() {
  if (!m_pContext || m_iIndex < 0) return;
  m_pModelValve = &vCfgModel.GetValve(static_cast<uint32_t>(m_iIndex));
  m_iSyrup = -1;
  widestr s;

  if (m_eFunction == BRAND || m_eFunction == FLAVOR) {
    const bool bBrand = m_eFunction == BRAND;
    const cfgsyrupdb& db = bBrand ? static_cast<const cfgsyrupdb&>(vBrandDb) : vFlavorDb;
    const wchar_t* pszOwn = bBrand ? L"brand" : L"flavor";
    // A brand valve for which no water kind is counted stays without a syrup, but its stored brand
    // is left untouched in the document, so a later load can still find it.
    if (!bBrand || vCfgSetting.GetWaterKindCount(static_cast<uint32_t>(m_iIndex)) != 0) {
      const bool bHas = m_pContext->GetText(pszOwn, s);
      const int32_t iFound = bHas && s.GetLength() ? db.FindById(s) : -1;
      if (iFound < 0) {
        // A missing, empty or unknown id ends up as an empty element, and m_iSyrup stays -1.
        Write(pszOwn, widestr());
      } else {
        m_iSyrup = iFound;
        images::AddRef(bBrand ? CFG_BRAND_IMAGE_MASK : CFG_FLAVOR_IMAGE_MASK, static_cast<uint32_t>(iFound));
      }
    }
    Delete(bBrand ? L"flavor" : L"brand");

    // The package's default is held to the limits as a stored ratio is.
    const float fDefault = m_iSyrup >= 0 ? db.GetRatio(m_iSyrup, vCfgSetting.GetRatioMode()) : DEFAULT_RATIO;
    float fRatio = fDefault;
    if (m_pContext->GetText(L"ratio", s)) {
      const float f = static_cast<float>(wcstod(s.c_str(), nullptr));
      // Text that is no number converts to 0 and is deleted here, as is 0.5. A stored ratio of 1
      // or more stays in the document even when the model's limits change the value used.
      if (!(f >= 1.0f))
        Delete(L"ratio");
      else
        fRatio = f;
    }
    m_fRatio = TakeRatio(fRatio, !bBrand, m_pModelValve);

    if (bBrand) {
      int iKind = -1;
      if (m_pContext->GetText(L"water", s)) {
        iKind = FindWord(s, WATER_WORDS, 4);
        if (iKind < 0) Delete(L"water");
      }
      if (iKind == CFG_WATER_PREMIX) {
        // Premix needs no water valve: the choice is kept as stored.
        m_eWater = CFG_WATER_PREMIX;
      } else {
        // Without a usable word the syrup's default kind is requested, or carb when there is no
        // syrup. The resolved kind is kept in memory and not written back.
        if (iKind < 0) iKind = static_cast<int>(m_iSyrup >= 0 ? db.GetWater(m_iSyrup) : 1);
        m_eWater = vCfgSetting.ResolveWaterKind(static_cast<uint32_t>(m_iIndex), iKind, nullptr);
      }
      if (m_pContext->GetText(L"xcarb", s) && (s == L"yes" || s == L"no"))
        m_bXcarb = s == L"yes" ? 1 : 0;
      else
        m_bXcarb = m_iSyrup >= 0 ? db.GetXcarb(m_iSyrup) : 0;
    } else {
      m_eWater = CFG_WATER_CARB;
      m_bXcarb = 0;
      Delete(L"water");
    }
  } else {
    Delete(L"brand");
    Delete(L"flavor");
    m_fRatio = DEFAULT_RATIO;
    Delete(L"ratio");
    m_bXcarb = 0;
    // A water valve keeps the kind LoadHardware has just read, and its element with it.
    if (m_eFunction != WATER) {
      m_eWater = CFG_WATER_CARB;
      Delete(L"water");
    }
  }

  int iSO = m_pContext->GetText(L"managerso", s) ? FindWord(s, SO_WORDS, 3) : -1;
  if (iSO < 0) {
    iSO = SO_AUTO;
    Write(L"managerso", L"auto");
  }
  m_eManagerSO = iSO;

  int iMode = m_pContext->GetText(L"drinkpricemode", s) ? FindWord(s, PRICE_MODE_WORDS, 3) : -1;
  m_eDrinkPriceMode = iMode < 0 ? PRICE_GLOBAL : iMode;
  m_DrinkPrice = price();
  // The stored price is read in independent mode alone; one that cannot be parsed or is negative
  // leaves the default price in place.
  if (m_eDrinkPriceMode == PRICE_INDEPENDENT && m_pContext->GetText(L"drinkprice", s)) {
    price p;
    if (p.Parse(s) && !p.Less(price())) m_DrinkPrice = p;
  }

  m_bfFlavors.ClearAll();
  std::unique_ptr<xpathitt> pIt(m_pContext->Select(L"flavorvalves[1]/physical"));
  for (; pIt && pIt->IsValid(); pIt->Next()) {
    pIt->GetText(L".", s);
    const int32_t iValve = vCfgModel.FindValveByName(s);
    // Valves are stored by physical name; a name this model does not have gets no bit but remains
    // in the document.
    if (iValve < 0) continue;
    m_bfFlavors.GrowToWord(static_cast<uint32_t>(iValve) / 32);
    m_bfFlavors.m_pdwWords[iValve / 32] |= 1u << (iValve % 32);
  }
}

// Changes the document and lets the reload bring the members into line. It needs a valve that has
// been loaded once, since m_pModelValve is set there.
bool cfgvalve::SetConfig(int32_t iFunction, int32_t iTech) {
  if (!m_pContext || !m_pModelValve) return false;
  if (iFunction == NONE) {
    Write(L"type", L"none");
    Delete(L"tech");
  } else {
    // The range tests come first because both numbers index the word tables below.
    if (iFunction < 0 || iFunction > FLAVOR || iTech < 0 || iTech > CFG_TECH_QZR ||
        !m_pModelValve->FindConfig(iFunction, iTech))
      return false;
    Write(L"type", CFG_TYPE_WORDS[iFunction]);
    Write(L"tech", CFG_TECH_WORDS[iTech]);
  }
  // Water kind and ratio belonged to the former function, so they go before the reload. The
  // flavour rules come last, as they depend on the function and syrups then in force.
  Delete(L"water");
  Delete(L"ratio");
  vCfgSetting.ReloadValves();
  ApplyFlavorCombos();
  return true;
}

// Must run before a new value is written. WriteCalibrationConfig labels the whole element with the
// present configuration, so values left from another one would then pass as current. The caller
// has checked m_pContext.
void cfgvalve::DeleteStaleCalibration() {
  std::unique_ptr<xpathitt> pCal(m_pContext->Select(L"calibration"));
  if (!pCal || !pCal->IsValid()) return;
  cfgvalveconf cc;
  const bool bMatches =
      cfgmodel::ParseValveConfig(*pCal, cc) && cc.m_iType == m_eFunction && cc.m_iTech == m_eTech;
  pCal.reset();
  if (!bMatches) Delete(L"calibration");
}

void cfgvalve::WriteCalibrationConfig() {
  Write(L"calibration/type", CFG_TYPE_WORDS[m_eFunction]);
  Write(L"calibration/tech", m_eTech >= 0 && m_eTech <= CFG_TECH_QZR ? CFG_TECH_WORDS[m_eTech] : L"");
}

bool cfgvalve::SetCalibration(uint32_t uIdx, float fValue) {
  DBG_ASSERT(uIdx<CFG_CAL_CNT);
  if (!m_pContext || m_iIndex < 0) return false;
  // A value the controller would refuse (or assert on) is never stored.
  if (!cfgmodel::IsCalibrationValid(uIdx, m_eFunction, m_eTech, fValue)) return false;
  if (m_afCal[uIdx] == fValue) return true;
  m_afCal[uIdx] = fValue;
  DeleteStaleCalibration();
  Write(CAL_VALUE_NAMES[uIdx], FloatText(fValue));
  WriteCalibrationConfig();
  // Works on a copy of the current module, so its type, channels and other calibration values are
  // passed on unchanged.
  const ctlmodule* pOld = ctl::GetModule(static_cast<unsigned>(m_iIndex));
  ctlmodule mod = *pOld;
  mod.afCal[uIdx] = fValue;
  ctl::SetModule(static_cast<unsigned>(m_iIndex), &mod);
  return true;
}

// Needs a flow meter in use. Unlike SetCalibration it updates just the member and the document,
// with no call to the controller.
bool cfgvalve::SetFlowMeterCal(float fValue) {
  if (!m_pContext || !m_bHasFm) return false;
  if (!cfgmodel::IsFlowMeterCalValid(m_eFunction, m_eTech, fValue)) return false;
  if (m_fFmCal == fValue) return true;
  m_fFmCal = fValue;
  DeleteStaleCalibration();
  Write(L"calibration/flowmeter", FloatText(fValue));
  WriteCalibrationConfig();
  return true;
}

void cfgvalve::SetRatio(float fValue) {
  const bool bFlavor = m_eFunction == FLAVOR;
  const float f = ClampRatio(fValue, bFlavor ? vCfgModel.m_fFlavRatioMin : vCfgModel.m_fRatioMin,
                             bFlavor ? vCfgModel.m_fFlavRatioMax : vCfgModel.m_fRatioMax);
  // Compares after clamping: with a limit of 8 and a ratio of 8, a request for 9 writes nothing.
  if (f == m_fRatio) return;
  m_fRatio = f;
  Write(L"ratio", FloatText(f));
}

// Removes the stored ratio so that later loads follow the syrup's default too. Without a syrup the
// database gives 5, which is then held to the limits.
void cfgvalve::ResetRatio() {
  Delete(L"ratio");
  const cfgsyrupdb& db = m_eFunction == FLAVOR ? static_cast<const cfgsyrupdb&>(vFlavorDb) : vBrandDb;
  m_fRatio = TakeRatio(db.GetRatio(m_iSyrup, vCfgSetting.GetRatioMode()), m_eFunction == FLAVOR, m_pModelValve);
}

void cfgvalve::SetWater(int32_t iKind) {
  if (iKind < 0 || iKind > CFG_WATER_PREMIX || iKind == m_eWater) return;
  if (m_eFunction == BRAND) {
    m_eWater = iKind;
    Write(L"water", WATER_WORDS[iKind]);
  } else if (m_eFunction == WATER && iKind <= CFG_WATER_MIDCARB) {
    m_eWater = iKind;
    Write(L"water", WATER_WORDS[iKind]);
    vCfgSetting.ReloadValves();  // the water-valve table depends on it
  }
}

void cfgvalve::SetXcarb(bool bOn) {
  if (m_eFunction != BRAND || (m_bXcarb != 0) == bOn) return;
  m_bXcarb = bOn ? 1 : 0;
  Write(L"xcarb", bOn ? L"yes" : L"no");
}

void cfgvalve::SetFlavorValve(uint32_t uIdx, bool bOn) {
  const cfgmodelvalve& fv = vCfgModel.GetValve(uIdx);
  // Leaving when nothing changes keeps a name from being appended twice.
  if (HasFlavorValve(uIdx) == bOn) return;
  if (bOn) {
    // Appended to the first list, the one the loader reads.
    int iCount = 0;
    if (m_pContext) {
      std::unique_ptr<xpathitt> pIt(m_pContext->Select(L"flavorvalves[1]/physical"));
      if (pIt) iCount = pIt->GetCount();
    }
    // XPath positions start at 1, so with two entries the new one is physical[3].
    Write(widestr(L"flavorvalves[1]/physical[") + util::LongToText(iCount + 1) + L"]", fv.m_wsPhysical);
    m_bfFlavors.GrowToWord(uIdx / 32);
    m_bfFlavors.m_pdwWords[uIdx / 32] |= 1u << (uIdx % 32);
  } else {
    // Matches by text in every list, not just the first, and so removes duplicates as well. The
    // name is quoted as an XPath literal because it may itself contain quotes.
    Delete(widestr(L"flavorvalves/physical[string()=") + xpath::QuoteLiteral(fv.m_wsPhysical) + L"]");
    m_bfFlavors.m_pdwWords[uIdx / 32] &= ~(1u << (uIdx % 32));
  }
}

// The flavour valve needs a syrup with an id. A water valve then accepts it; a brand valve asks
// its brand's combination list.
bool cfgvalve::IsFlavorAllowed(uint32_t uFlavorValve) const {
  if (uFlavorValve >= vCfgModel.GetValveCount()) return false;
  const cfgvalve& f = vCfgSetting.m_avValve[uFlavorValve];
  if (f.m_eFunction != FLAVOR || f.m_iSyrup < 0) return false;
  const widestr id = vFlavorDb.GetId(f.m_iSyrup);
  if (id.GetLength() == 0) return false;
  if (m_eFunction == WATER) return true;
  if (m_eFunction != BRAND || m_iSyrup < 0) return false;
  // The default applies to unlisted flavours and a listed one gets the opposite: default 1 refuses
  // a listed id, default 0 allows it. The loop stops at the first match, so an id listed twice is
  // not flipped back.
  bool bAllow = vBrandDb.GetComboAllow(m_iSyrup) != 0;
  const uint32_t uCount = vBrandDb.GetComboCount(m_iSyrup);
  for (uint32_t j = 0; j < uCount; ++j) {
    if (vBrandDb.GetComboId(m_iSyrup, j) == id) {
      bAllow = !bAllow;
      break;
    }
  }
  return bAllow;
}

void cfgvalve::ApplyFlavorCombos() {
  // The element and the bits are cleared together, so memory and document
  // name the same flavour valves afterwards.
  Delete(L"flavorvalves");
  m_bfFlavors.ClearAll();
  if (m_eFunction != WATER && m_eFunction != BRAND) return;
  for (uint32_t v = 0; v < vCfgModel.GetValveCount(); ++v) SetFlavorValve(v, IsFlavorAllowed(v));
}

void cfgvalve::ApplyFlavorCombo(uint32_t uFlavorValve) {
  if (m_eFunction != WATER && m_eFunction != BRAND) return;
  SetFlavorValve(uFlavorValve, IsFlavorAllowed(uFlavorValve));
}

void cfgvalve::SetSyrup(int32_t iSyrup) {
  if (iSyrup != m_iSyrup && (m_eFunction == BRAND || m_eFunction == FLAVOR)) {
    const bool bBrand = m_eFunction == BRAND;
    const cfgsyrupdb& db = bBrand ? static_cast<const cfgsyrupdb&>(vBrandDb) : vFlavorDb;
    const uint32_t uMask = bBrand ? CFG_BRAND_IMAGE_MASK : CFG_FLAVOR_IMAGE_MASK;
    // Image references follow m_iSyrup: the old syrup's is given up before the new one is taken,
    // and -1 holds none.
    if (m_iSyrup >= 0) images::Release(uMask, static_cast<uint32_t>(m_iSyrup));
    const widestr id = db.GetId(iSyrup);
    // An index without a record, such as -1, gives an empty id and leaves the valve without a
    // syrup. The lookups below then return the database defaults.
    if (id.GetLength() == 0) {
      m_iSyrup = -1;
    } else {
      m_iSyrup = iSyrup;
      images::AddRef(uMask, static_cast<uint32_t>(iSyrup));
    }
    Write(bBrand ? L"brand" : L"flavor", id);
    m_fRatio = TakeRatio(db.GetRatio(iSyrup, vCfgSetting.GetRatioMode()), !bBrand, m_pModelValve);
    // A stored ratio, like the water kind below, was chosen for the previous syrup and would
    // override the new defaults at the next load.
    Delete(L"ratio");
    if (bBrand) {
      m_eWater = vCfgSetting.ResolveWaterKind(static_cast<uint32_t>(m_iIndex),
                                              static_cast<int32_t>(db.GetWater(iSyrup)), nullptr);
      m_bXcarb = db.GetXcarb(iSyrup);
      Delete(L"water");
      ApplyFlavorCombos();
    } else {
      // Every valve, valve 0 included, re-applies the rule for this flavour.
      for (uint32_t v = 0; v < vCfgModel.GetValveCount(); ++v)
        vCfgSetting.m_avValve[v].ApplyFlavorCombo(static_cast<uint32_t>(m_iIndex));
    }
  }
  // Done even when the syrup is unchanged or the valve takes none, so a call also serves as a
  // refresh.
  vCfgSetting.RebuildButtonTables();
  pages::PostEvent(-1, notifycode::VALVES, 0, 0);
}

void cfgvalve::SetManagerSO(int32_t iState) {
  if (iState < SO_AUTO || iState > SO_OUT || iState == m_eManagerSO) return;
  m_eManagerSO = iState;
  Write(L"managerso", SO_WORDS[iState]);
}

void cfgvalve::SetDrinkPriceMode(int32_t iMode) {
  if (iMode == m_eDrinkPriceMode) return;
  if (iMode == PRICE_FREE) {
    m_eDrinkPriceMode = iMode;
    Write(L"drinkpricemode", L"free");
    Delete(L"drinkprice");
  } else if (iMode == PRICE_INDEPENDENT) {
    m_eDrinkPriceMode = iMode;
    Write(L"drinkpricemode", L"independent");
    // The price in memory is stored at once, because the loader looks for it in this mode.
    Write(L"drinkprice", m_DrinkPrice.Format());
  } else {
    // Any other value means global, which is stored as the absence of both elements; the loader
    // reads a missing mode as global.
    m_eDrinkPriceMode = PRICE_GLOBAL;
    Delete(L"drinkprice");
    Delete(L"drinkpricemode");
  }
}

void cfgvalve::SetDrinkPrice(const price& p) {
  // A negative price is stored as 0, as the loader reads it.
  const price q = p.Less(price()) ? price() : p;
  if (q.Equals(m_DrinkPrice)) return;
  m_DrinkPrice = q;
  Write(L"drinkprice", q.Format());
}
