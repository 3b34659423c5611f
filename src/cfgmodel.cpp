/*
 * Turns conf.xml into an in-memory table of valves, each with its wiring and the type and tech
 * combinations it accepts, and passes the machine delays to ctl. Load does the work: it reads the
 * delays and ratio limits, then fills one table entry per valve element, running each candidate
 * configuration through ParseValveConfig, AreSolenoidsWired and FindConfig. The document is closed
 * when Load returns, so lookups by index or name work on the table alone. The static rules about
 * calibration and solenoid counts need no loaded model.
 */
#include "cfgmodel.h"

#include <stdio.h>
#include <syslog.h>

#include <memory>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/util.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "dispctllib/ctl.h"

cfgmodel vCfgModel;

const wchar_t* const CFG_TYPE_WORDS[4] = {L"none", L"water", L"brand", L"flavor"};
const wchar_t* const CFG_TECH_WORDS[4] = {L"", L"FCV", L"QZK", L"QZR"};

namespace {

// The position is the stored CFG_WATER number. CFG_WATER_PREMIX has no word here, so
// ParseValveConfig does not produce it.
const wchar_t* const WATER_WORDS[3] = {L"ncarb", L"carb", L"midcarb"};

// The position is the delay index handed to ctl::SetDelay, so these names and DELAY_DEFAULTS must
// keep the same order.
const wchar_t* const DELAY_NAMES[CFG_DELAY_CNT] = {
    L"WaterOn",   L"WaterOff",   L"BrandOn",   L"BrandOff",   L"FlavorOn",   L"FlavorOff",
    L"VVWaterOn", L"VVWaterOff", L"VVBrandOn", L"VVBrandOff", L"VVFlavorOn", L"VVFlavorOff",
};
const uint16_t DELAY_DEFAULTS[CFG_DELAY_CNT] = {0, 0, 50, 0, 75, 0, 0, 0, 0, 0, 0, 0};

// Calibration value 1 by tech (FCV, QZK, QZR) and type (water, brand, flavor).
const float DEFAULT_CAL[3][3] = {
    {36.97f, 36.97f, 1.84f},
    {358.0f, 0.074f, 0.074f},
    {0.0f, 0.0f, 0.0f},
};

int FindWord(const widestr& s, const wchar_t* const* ppWords, int iCount) {
  for (int i = 0; i < iCount; ++i)
    if (s == ppWords[i]) return i;
  return -1;
}

// A solenoid or flow-meter number: -1 when missing, logged and -1 when it is
// not a number from 0 to 255.
int32_t ReadWire(const xpathcontext& ctx, const wchar_t* pszChild, const char* pszError) {
  widestr s;
  if (!ctx.GetText(pszChild, s)) return -1;
  int32_t iValue = 0;
  if (util::ParseLong(s, iValue) && iValue >= 0 && iValue <= 255) return iValue;
  syslog(LOG_ERR, pszError, static_cast<int>(iValue));
  return -1;
}

double ReadNumber(const xpathcontext& ctx, const wchar_t* pszPath, double dDefault) {
  widestr s;
  double d = 0;
  if (ctx.GetText(pszPath, s) && util::ParseDouble(s, d)) return d;
  return dDefault;
}

double Clamp(double d, double dMin, double dMax) { return d < dMin ? dMin : (d > dMax ? dMax : d); }

}  // namespace

cfgmodelvalve::cfgmodelvalve()
    : m_iLogical(-1), m_iLogical2(-1), m_iFlowMeter(-1), m_iCurType(0), m_iCurTech(0), m_aConf() {}

const cfgvalveconf* cfgmodelvalve::FindConfig(int32_t iType, int32_t iTech) const {
  for (const cfgvalveconf& c : m_aConf) {
    if (c.m_iType == 0) break;
    if (c.m_iType == iType && c.m_iTech == iTech) return &c;
  }
  return nullptr;
}

cfgmodel::cfgmodel()
    : m_fRatioMin(2),
      m_fRatioMax(12),
      m_fFlavRatioMin(2),
      m_fFlavRatioMax(30),
      m_uValveCtlCount(0),
      m_uValveCount(0),
      m_auDelay() {}

const cfgmodelvalve& cfgmodel::GetValve(uint32_t uIdx) const {
  DBG_ASSERT(uIdx<MAX_VALVES);
  return m_aValves[uIdx];
}

int32_t cfgmodel::FindValveByName(const wchar_t* pszName) const {
  // An unnamed valve cannot be named by a document: the empty name finds none.
  if (!pszName || !*pszName) return -1;
  // Stops at the count because a reload with fewer valves leaves the old names in the entries
  // behind it.
  for (uint32_t i = 0; i < m_uValveCount; ++i)
    if (m_aValves[i].m_wsPhysical == pszName) return static_cast<int32_t>(i);
  return -1;
}

bool cfgmodel::IsConfigValid(const cfgvalveconf& conf) {
  return conf.m_iType != CFG_TYPE_NONE && conf.m_iTech != CFG_TECH_NONE &&
         !(conf.m_iType == CFG_TYPE_WATER && conf.m_iTech == CFG_TECH_QZR);
}

uint32_t cfgmodel::GetSolenoidCount(int32_t iType, int32_t iTech) {
  if (iType == CFG_TYPE_NONE) return 0;
  // AreSolenoidsWired tests the same condition, so a change to which valves need two solenoids
  // belongs in both places.
  if (iTech == CFG_TECH_QZK && iType != CFG_TYPE_WATER) return 2;
  return 1;
}

bool cfgmodel::IsCalibrationValid(uint32_t uIdx, int32_t /*iType*/, int32_t iTech, float fValue) {
  DBG_ASSERT(uIdx<CFG_CAL_CNT);
  // The first value of FCV and QZK must be positive, and a not-a-number fails the comparison too.
  // QZR is exempt, which keeps its default of 0 valid.
  if (uIdx == 0 && (iTech == CFG_TECH_FCV || iTech == CFG_TECH_QZK)) return fValue > 0.0f;
  return true;
}

bool cfgmodel::IsFlowMeterCalValid(int32_t /*iType*/, int32_t /*iTech*/, float fValue) { return fValue >= 0.1f; }

float cfgmodel::GetDefaultCalibration(uint32_t uIdx, int32_t iType, int32_t iTech) {
  // Guards the table index, which has no row or column for none: QZK with brand reads
  // DEFAULT_CAL[1][1], 0.074. The second and third values default to 0.
  if (uIdx != 0 || iType < CFG_TYPE_WATER || iType > CFG_TYPE_FLAVOR || iTech < CFG_TECH_FCV || iTech > CFG_TECH_QZR)
    return 0.0f;
  return DEFAULT_CAL[iTech - 1][iType - 1];
}

bool cfgmodel::ParseValveConfig(const xpathcontext& ctx, cfgvalveconf& conf) {
  conf = cfgvalveconf();
  widestr s;
  const bool bHasWater = ctx.GetText(L"water", s);
  int iWater = bHasWater ? FindWord(s, WATER_WORDS, 3) : -1;
  // iWater itself keeps -1 for a missing or unknown word, so the soda case below can tell that
  // from an explicit ncarb.
  conf.m_iWater = iWater < 0 ? CFG_WATER_NCARB : iWater;

  if (ctx.GetText(L"type", s)) {
    int iType = FindWord(s, CFG_TYPE_WORDS, 4);
    if (iType >= 0) {
      conf.m_iType = iType;
    } else if (s == L"soda") {
      // Soda is carbonated water unless the water element holds a known word: soda with ncarb
      // stays ncarb.
      conf.m_iType = CFG_TYPE_WATER;
      if (iWater < 0) conf.m_iWater = CFG_WATER_CARB;
    } else {
      syslog(LOG_ERR, "E: Unknown valve type %ls\n", s.c_str());
    }
  }

  if (!ctx.GetText(L"tech", s)) {
    // A missing tech means FCV, whereas an unknown or empty one becomes none and makes the
    // configuration invalid.
    conf.m_iTech = CFG_TECH_FCV;
  } else {
    int iTech = FindWord(s, CFG_TECH_WORDS, 4);
    if (iTech <= 0) {
      syslog(LOG_ERR, "E: Unknown valve tech %ls\n", s.c_str());
      iTech = 0;
    }
    conf.m_iTech = iTech;
  }

  static const wchar_t* const CAL_NAMES[CFG_CAL_CNT] = {L"calibration", L"calibration2", L"calibration3"};
  // Runs after type and tech are settled because the fallback depends on both: a brand FCV valve
  // without calibration elements gets 36.97, 0 and 0.
  for (uint32_t i = 0; i < CFG_CAL_CNT; ++i) {
    float f = 0;
    if (ctx.GetText(CAL_NAMES[i], s) && util::ParseFloat(s, f))
      conf.m_afCal[i] = f;
    else
      conf.m_afCal[i] = GetDefaultCalibration(i, conf.m_iType, conf.m_iTech);
  }
  conf.m_bHasFm = ctx.GetText(L"flowmeter", s) ? 1 : 0;
  float fFm = 0;
  // The lower limit is the one in IsFlowMeterCalValid; a missing, unreadable or smaller value
  // becomes 100.
  conf.m_fFmCal = ctx.GetText(L"fmcalibration", s) && util::ParseFloat(s, fFm) && fFm >= 0.1f ? fFm : 100.0f;
  return IsConfigValid(conf);
}

bool cfgmodel::AreSolenoidsWired(const cfgmodelvalve& valve, const cfgvalveconf& conf) const {
  if (conf.m_iType == CFG_TYPE_NONE) return true;
  if (conf.m_iTech == CFG_TECH_QZK && conf.m_iType != CFG_TYPE_WATER)
    return valve.m_iLogical >= 0 && valve.m_iLogical2 >= 0;
  return valve.m_iLogical >= 0;
}

bool cfgmodel::Load() {
  // Zeroed before the file is opened, so a failed load leaves a model without valves and not the
  // previous ones.
  m_uValveCount = 0;
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(filesys::GetPath(FSDIR_CONFIG, nullptr, L"conf.xml", false)));
  if (!pDoc) {
    printf("Could not open conf.xml\n");
    fflush(stdout);
    return false;
  }

  widestr s;
  for (uint32_t i = 0; i < CFG_DELAY_CNT; ++i) {
    uint16_t uValue = DELAY_DEFAULTS[i];
    int32_t iValue = 0;
    if (pDoc->GetText(widestr(L"/machine/delays/") + DELAY_NAMES[i], s) && util::ParseLong(s, iValue) && iValue >= 0)
      uValue = static_cast<uint16_t>(iValue);
    m_auDelay[i] = uValue;
    ctl::SetDelay(i, uValue);
  }

  pDoc->GetText(L"/machine/attributes/name", m_wsName);
  syslog(LOG_INFO, "Model is \"%ls\"\n", m_wsName.c_str());
  int32_t iCount = 0;
  m_uValveCtlCount = pDoc->GetText(L"/machine/attributes/valvectlcount", s) && util::ParseLong(s, iCount) && iCount > 0
                         ? static_cast<uint32_t>(iCount)
                         : 0;
  m_fRatioMin = static_cast<float>(Clamp(ReadNumber(*pDoc, L"/machine/attributes/ratio/min", 2), 1, 100));
  // The lower limit is the minimum just read, so the range cannot invert: min 5 with max 3 gives 5
  // to 5.
  m_fRatioMax = static_cast<float>(Clamp(ReadNumber(*pDoc, L"/machine/attributes/ratio/max", 12), m_fRatioMin, 100));
  m_fFlavRatioMin = static_cast<float>(Clamp(ReadNumber(*pDoc, L"/machine/attributes/flavratio/min", 2), 1, 100));
  m_fFlavRatioMax =
      static_cast<float>(Clamp(ReadNumber(*pDoc, L"/machine/attributes/flavratio/max", 30), m_fFlavRatioMin, 100));

  std::unique_ptr<xpathitt> pIt(pDoc->Select(L"/machine/valves/valve"));
  for (; pIt && pIt->IsValid() && m_uValveCount < MAX_VALVES; pIt->Next()) {
    cfgmodelvalve& v = m_aValves[m_uValveCount++];
    // Clears what an earlier load may have left in this slot, including its accepted
    // configurations.
    v = cfgmodelvalve();
    pIt->GetText(L"physical", v.m_wsPhysical);
    v.m_iLogical = ReadWire(*pIt, L"logical", "E: Invalid logical solenoid %d\n");
    v.m_iLogical2 = ReadWire(*pIt, L"logical2", "E: Invalid second logical solenoid %d\n");
    v.m_iFlowMeter = ReadWire(*pIt, L"flowmeter", "E: Invalid flowmeter index %d\n");

    uint32_t uConfs = 0;
    widestr wsMount;
    const bool bMount = pIt->GetText(L"mount", wsMount);
    if (bMount) {
      // The mount id is document text, so it is quoted as an XPath literal; a quote character in
      // it would otherwise break the expression.
      widestr wsExpr = widestr(L"/machine/mounts/mount[@id=") + xpath::QuoteLiteral(wsMount) + L"]/accept";
      std::unique_ptr<xpathitt> pAcc(pDoc->Select(wsExpr));
      for (; pAcc && pAcc->IsValid(); pAcc->Next()) {
        cfgvalveconf c;
        // A repeated type and tech is skipped, so the first accept element of a pair supplies the
        // calibration values.
        if (!ParseValveConfig(*pAcc, c) || !AreSolenoidsWired(v, c) || v.FindConfig(c.m_iType, c.m_iTech)) continue;
        if (uConfs < CFG_VALVE_CONF_CNT) v.m_aConf[uConfs++] = c;
      }
    }

    cfgvalveconf own;
    if (ParseValveConfig(*pIt, own) && AreSolenoidsWired(v, own)) {
      // Without a mount the valve accepts just its own configuration. With one, the mount's list
      // decides, and an own configuration missing from it leaves the current type and tech at 0.
      if (!bMount) v.m_aConf[0] = own;
      if (v.FindConfig(own.m_iType, own.m_iTech)) {
        v.m_iCurType = own.m_iType;
        v.m_iCurTech = own.m_iTech;
      }
    }
    if (v.m_wsPhysical.GetLength() == 0) syslog(LOG_ERR, "E: Valve has no name\n");
  }
  return true;
}
