/*
 * Keeps the machine settings twice: as fields for reading and as nodes of settings.xml in memory.
 * Load opens or creates the document, fills the fields while completing or repairing nodes, then
 * binds each valve record to its element. It needs vCfgModel loaded first, because valves are
 * matched by physical name. Setters limit or check the value, update the field and write the
 * matching node; Save puts the document on disk. Many switches are stored as the mere presence of
 * an empty element, some of them negated, so an empty document yields the defaults.
 */
#include "cfgsetting.h"

#include <libxml/tree.h>

#include <stdio.h>
#include <syslog.h>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/phrases.h"
#include "base/phrasetable.h"
#include "base/util.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "cfglocale.h"
#include "datalog.h"
#include "images.h"
#include "pages.h"
#include "so.h"
#include "ssman.h"
#include "winman/notifycode.h"

cfgsetting vCfgSetting;

// Indexed by the volume unit, 0 metric and 1 US, in the order of UNIT_WORDS. The two factors of a
// row are inverses: 0.033814 times 29.57353 is about 1.
const cfgunitvol vCfgUnitVol[CFG_UNIT_VOL_CNT] = {
    {28, 28, 1.0f, 1.0f, 0},
    {185, 187, 0.033814f, 29.57353f, 1},
};

const cfgunitvol vCfgUnitFlow[CFG_UNIT_VOL_CNT] = {
    {79, 79, 1.0f, 1.0f, 0},
    {186, 186, 0.033814024f, 29.57353f, 1},
};

namespace {

const wchar_t* const UNIT_WORDS[CFG_UNIT_VOL_CNT] = {L"metric", L"US"};
const wchar_t* const LIGHT_WORDS[LIGHT_COUNT] = {L"screen", L"nozzle", L"ribbon", L"accscreen"};
// Element names indexed by portion size; PORTION_POUR_DEFAULTS follows the same order.
const wchar_t* const PORTION_WORDS[CFG_PORTION_CNT] = {L"s", L"m", L"l", L"x"};
// LoadPortions and SetPortionValue both number the steps in this order, 0 pour, 1 settle and 2
// topoff, and pick the limit by that number.
const wchar_t* const STEP_WORDS[3] = {L"pour", L"settle", L"topoff"};
const float PORTION_POUR_DEFAULTS[CFG_PORTION_CNT] = {248, 343, 493, 730};
const float PORTION_VOLUME_MAX = 9999;
const float PORTION_SETTLE_MAX = 30;
const float PRICING_MIN = 0.5f;
const float PRICING_MAX = 3000;
const float PRICING_DEFAULT = 10;
const wchar_t* const CUSTOM_BACKGROUND = L"background.png";

// Limits of one delay in milliseconds. The loader raises a value below uMin to uMin and takes
// uDefault when the text is missing, unreadable or above CFG_MAX_DELAY_MS.
struct delayrule {
  const wchar_t* pszPath;
  uint32_t uMin;
  uint32_t uDefault;
};
const delayrule SS_RULE = {L"/settings/timing/ss", 10000, 60000};
const delayrule AUTOSLEEP_RULE = {L"/settings/timing/autosleep", 10000, 7200000};
const delayrule BRANDTO_RULE = {L"/settings/timing/brandto", 1000, 5000};
const delayrule DISPENSETO_RULE = {L"/settings/timing/dispenseto", 10000, 30000};

widestr PortionPath(uint32_t uSize) { return widestr(L"/settings/portions/") + PORTION_WORDS[uSize]; }
// Sensors count from 0 in the code and from 1 in the document: sensor 0 is so1.
widestr SensorPath(uint32_t uSO) { return widestr(L"/settings/so/so") + util::ULongToText(uSO + 1); }

float ClampFloat(float f, float fMin, float fMax) {
  if (!(f >= fMin)) return fMin;  // also not a number
  return f > fMax ? fMax : f;
}

}  // namespace

// ---------------------------------------------------------------- ribbon

cfgrgbribbon::cfgrgbribbon() : m_pDoc(nullptr), m_uBrightness(0), m_uSpeed(0), m_uType(0), m_uActive(1) {}

// Binds the ribbon to a document it does not own. The setters write through this pointer, so Load
// must run again before that document is freed, as cfgsetting::Load does.
void cfgrgbribbon::Load(xpathdoc* pDoc, const wchar_t* pszBase) {
  m_pDoc = pDoc;
  m_wsBase = pszBase;
  widestr s;
  uint32_t u = 0;
  m_uBrightness = pDoc->GetText(m_wsBase + L"/brightness", s) && util::ParseULong(s, u) ? u : 100;
  if (m_uBrightness > 100) m_uBrightness = 100;
  m_uSpeed = pDoc->GetText(m_wsBase + L"/speed", s) && util::ParseULong(s, u) ? u : 20;
  // Too high a speed falls back to the default, unlike brightness, which is cut to its maximum:
  // 150 in both gives brightness 100 and speed 20.
  if (m_uSpeed > 100) m_uSpeed = 20;
  m_uType = pDoc->GetText(m_wsBase + L"/type", s) && s == L"sequence" ? 1 : 0;
  m_vColors.clear();
  // Reading stops at the first sequence, the one SetColor and SetActive write to.
  std::unique_ptr<xpathitt> pIt(pDoc->Select(m_wsBase + L"/sequence[1]/color"));
  for (; pIt && pIt->IsValid(); pIt->Next()) {
    pIt->GetText(L".", s);
    m_vColors.push_back(rgbcolor(s));
  }
  m_uActive = pDoc->GetText(m_wsBase + L"/sequence[1]/active", s) && util::ParseULong(s, u) ? u : 1;
  // At least one color stays active. The node keeps its 0; the correction is made in memory.
  if (m_uActive == 0) m_uActive = 1;
}

void cfgrgbribbon::Write(const wchar_t* pszChild, const widestr& value) {
  // Before the first Load there is no document, so a change stays in memory.
  if (m_pDoc) m_pDoc->SetText(m_wsBase + pszChild, value);
}

void cfgrgbribbon::SetBrightness(uint32_t uValue) {
  if (uValue == m_uBrightness) return;
  m_uBrightness = uValue > 100 ? 100 : uValue;
  Write(L"/brightness", util::ULongToText(m_uBrightness));
}

void cfgrgbribbon::SetSpeed(uint32_t uValue) {
  if (uValue == m_uSpeed) return;
  m_uSpeed = uValue > 100 ? 100 : uValue;
  Write(L"/speed", util::ULongToText(m_uSpeed));
}

// A type above 1 is ignored, not limited, since the types are a choice and not a range.
void cfgrgbribbon::SetType(uint32_t uType) {
  if (uType > 1 || uType == m_uType) return;
  m_uType = uType;
  Write(L"/type", uType ? L"sequence" : L"spectrum");
}

// Zero is refused, to keep the same minimum as Load. The count is not compared with the stored
// colors; GetColor returns a default color for an index that has none.
bool cfgrgbribbon::SetActive(uint32_t uCount) {
  if (uCount == 0) return false;
  if (uCount != m_uActive) {
    m_uActive = uCount;
    Write(L"/sequence[1]/active", util::ULongToText(uCount));
  }
  return true;
}

rgbcolor cfgrgbribbon::GetColor(uint32_t uIdx) const { return uIdx < m_vColors.size() ? m_vColors[uIdx] : rgbcolor(); }

bool cfgrgbribbon::SetColor(uint32_t uIdx, const rgbcolor& color) {
  if (uIdx > m_uActive) return false;
  // A gap is filled with default colors in memory, while the document receives just the color
  // being set.
  if (m_vColors.size() <= uIdx) m_vColors.resize(uIdx + 1);
  m_vColors[uIdx] = color;
  // XPath positions start at 1, so index 0 goes to color[1].
  Write((widestr(L"/sequence[1]/color[") + util::ULongToText(uIdx + 1) + L"]").c_str(), color.ToText());
  return true;
}

// ---------------------------------------------------------------- settings

cfgsetting::cfgsetting()
    : m_uBrandCount(0),
      m_uFlavorCount(0),
      m_uWaterCount(0),
      m_uVolumeUnit(0),
      m_bUse12Hour(0),
      m_aPortion(),
      m_abPortionDisabled(),
      m_auSOMask(),
      m_bRatioMode(0),
      m_bInterfaceMode(0),
      m_bNutrition(1),
      m_bCustBg(0),
      m_uMainPage(0),
      m_bSSEnabled(0),
      m_bAutoSleep(0),
      m_bBrandTo(0),
      m_bDispenseTo(0),
      m_uSSTime(0),
      m_uAutoSleepTime(0),
      m_uBrandToTime(0),
      m_uDispenseToTime(0),
      m_auLight(),
      m_uLocale(0),
      m_uInterfaceLock(0),
      m_bCustBgAvailable(0),
      m_fDrinkUnit(PRICING_DEFAULT),
      m_fPricingTick(PRICING_DEFAULT),
      m_bSSDPUseCustom(0) {
  // The empty mark is -1 because 0 is a valid valve index.
  for (int32_t& i : m_aiBrandBtn) i = -1;
  for (int32_t& i : m_aiFlavorBtn) i = -1;
  for (int32_t& i : m_aiWaterBtn) i = -1;
  for (int32_t& i : m_aiWaterBtnValve) i = -1;
  for (auto& row : m_aaiWaterValve)
    for (int32_t& i : row) i = -1;
}

cfgsetting::~cfgsetting() {
  // The valve records are bound to nodes of the document, so they let go before it is freed.
  for (cfgvalve& v : m_avValve) v.Detach();
  m_pDoc.reset();
}

// Returns false when there is no document, so a setter called before the first successful Load
// changes its field alone.
bool cfgsetting::Write(const widestr& path, const widestr& value) { return m_pDoc && m_pDoc->SetText(path, value); }

void cfgsetting::Delete(const widestr& path) {
  if (m_pDoc) m_pDoc->DeleteNodes(path);
}

// Serves as the test for switches: the text is thrown away, since an empty element already counts
// as set.
bool cfgsetting::Exists(const widestr& path) const {
  widestr s;
  return m_pDoc && m_pDoc->GetText(path, s);
}

// A document of another kind (from a stick, say) is no settings document:
// every path the settings read would miss it, so it is taken as no file.
xpathdoc* cfgsetting::OpenDoc(const char* pszPath) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(pszPath));
  if (!pDoc) return nullptr;
  xmlNodePtr pRoot = xmlDocGetRootElement(pDoc->GetDoc());
  // A document without elements has no root, so that is tested before the name is read.
  if (pRoot == nullptr || xmlStrcmp(pRoot->name, reinterpret_cast<const xmlChar*>("settings")) != 0) return nullptr;
  // Ownership passes to the caller; on the early returns the unique_ptr frees the document.
  return pDoc.release();
}

bool cfgsetting::Load() {
  // Works on a local pointer, so when neither opening nor creating succeeds, the document in use
  // and its fields stay as they were.
  std::unique_ptr<xpathdoc> pNew(OpenDoc(filesys::GetPath(FSDIR_DATA, nullptr, L"settings.xml", false)));
  if (!pNew) {
    syslog(LOG_NOTICE, "Could not open settings.xml\n");
    // An empty document is a normal start: the loading steps below supply the defaults and write
    // many of them into it.
    pNew.reset(xpathdoc::Create(L"settings"));
    if (!pNew) {
      syslog(LOG_CRIT, "Could not create settings document\n");
      return false;
    }
  }
  // The old document lives on until every valve record and the ribbon are
  // bound to the new one, so nothing ever reads a freed node.
  std::unique_ptr<xpathdoc> pOld(std::move(m_pDoc));
  m_pDoc = std::move(pNew);
  xpathdoc& doc = *m_pDoc;
  widestr s;

  m_uVolumeUnit = doc.GetText(L"/settings/units/volume", s) && s == L"US" ? 1 : 0;
  m_bUse12Hour = Exists(L"/settings/formats/time/use12hour") ? 1 : 0;
  pages::PostEvent(-1, notifycode::UNITS, 0, 0);

  const uint32_t uLocale = doc.GetText(L"/settings/locale", s) ? vCfgLocale.FindLocale(s) : 0;
  if (uLocale > 0) {
    m_uLocale = uLocale;
    vCfgLocale.SetLocale(uLocale, false);
  } else {
    // No stored locale, or one vCfgLocale does not know, is remembered as 0 while locale 1 is
    // applied. The node is left as it is.
    m_uLocale = 0;
    vCfgLocale.SetLocale(1, false);
  }

  m_uMainPage = 0;

  const bool bRatio = doc.GetText(L"/settings/modes/ratio", s);
  if (bRatio && s == L"ice") {
    m_bRatioMode = 1;
  } else {
    m_bRatioMode = 0;
    // Missing or unknown text is replaced, so the document states the mode in effect.
    if (!bRatio || s != L"no ice") Write(L"/settings/modes/ratio", L"no ice");
  }

  // A lock, 1 for self and 2 for crew, outranks the stored mode and overwrites it. Without a lock,
  // any text other than self ends up as crew.
  if (m_uInterfaceLock == 2) {
    m_bInterfaceMode = 1;
    Write(L"/settings/modes/interface", L"crew");
  } else if (m_uInterfaceLock == 1) {
    m_bInterfaceMode = 0;
    Write(L"/settings/modes/interface", L"self");
  } else {
    const bool bMode = doc.GetText(L"/settings/modes/interface", s);
    if (bMode && s == L"self") {
      m_bInterfaceMode = 0;
    } else {
      m_bInterfaceMode = 1;
      if (!bMode || s != L"crew") Write(L"/settings/modes/interface", L"crew");
    }
  }

  m_bCustBg = Exists(L"/settings/modes/custbg") ? 1 : 0;
  ApplyCustBgImage();
  m_bNutrition = Exists(L"/settings/modes/nonutrition") ? 0 : 1;

  LoadLights();
  m_Ribbon.Load(m_pDoc.get(), L"/settings/lighting/rgbribbon/idle");
  LoadTiming();
  LoadPortions();
  LoadSoldOut();
  LoadPricing();
  LoadDayparts();
  BindValves();
  pOld.reset();

  ReloadValves();
  // The configuration tells the data logger which valves have sensors: the
  // sold-out state of the new sensor masks goes first.
  so::UpdateSoldOut();
  pages::SetMainPage(0);
  datalog::SendConfiguration();
  return true;
}

bool cfgsetting::Save() {
  if (!m_pDoc) return false;
  // The result is taken from writing the file alone; the sync and the message to the data logger
  // follow even when that failed.
  const bool bOk = m_pDoc->Save(filesys::GetPath(FSDIR_DATA, nullptr, L"settings.xml", false));
  filesys::Sync();
  datalog::SendConfiguration();
  return bOk;
}

// Load and SetCustBg both end up here, which keeps the image slot in step with the switch; when it
// is off, the slot gets an empty name.
void cfgsetting::ApplyCustBgImage() {
  if (m_bCustBg)
    images::SetImageEx(IMGCAT_CUSTOM, 0, FSDIR_DATAIMAGES, CUSTOM_BACKGROUND, 0, 1);
  else
    images::SetImage(IMGCAT_CUSTOM, 0, widestr());
}

void cfgsetting::LoadLights() {
  widestr s;
  for (int i = 0; i < LIGHT_COUNT; ++i) {
    const widestr base = widestr(L"/settings/lighting/") + LIGHT_WORDS[i];
    int32_t iLevel = 0;
    uint32_t uIdle = 100;
    // An idle level that is missing, unreadable or out of range is replaced by 100 in the document
    // too: 130 becomes 100.
    if (m_pDoc->GetText(base + L"/idle", s) && util::ParseLong(s, iLevel) && iLevel >= 0 && iLevel <= 100)
      uIdle = static_cast<uint32_t>(iLevel);
    else
      Write(base + L"/idle", L"100");
    if (i == 0 && uIdle < 2) uIdle = 2;  // the screen never goes dark
    // Dispense follows idle unless it has a readable value of its own, which is limited and not
    // replaced. Idle 40 without a dispense node gives 40 for both, and a dispense of 130 gives
    // 100. Nothing is written back here.
    uint32_t uDispense = uIdle;
    if (m_pDoc->GetText(base + L"/dispense", s) && util::ParseLong(s, iLevel))
      uDispense = static_cast<uint32_t>(iLevel < 0 ? 0 : (iLevel > 100 ? 100 : iLevel));
    m_auLight[i][0] = uIdle;
    m_auLight[i][1] = uDispense;
  }
}

void cfgsetting::LoadTiming() {
  // Three of these elements switch something off by being present and autosleep switches it on, so
  // an empty document enables everything in this group except autosleep.
  m_bSSEnabled = Exists(L"/settings/modes/noss") ? 0 : 1;
  m_bAutoSleep = Exists(L"/settings/modes/autosleep") ? 1 : 0;
  m_bBrandTo = Exists(L"/settings/modes/nobrandto") ? 0 : 1;
  m_bDispenseTo = Exists(L"/settings/modes/nodispenseto") ? 0 : 1;
  // The two ends are treated differently: a brandto of 400 is raised to 1000, while one above
  // CFG_MAX_DELAY_MS gives the default 5000. The node is not corrected.
  auto read = [this](const delayrule& r) {
    widestr s;
    uint32_t u = 0;
    if (!m_pDoc->GetText(r.pszPath, s) || !util::ParseULong(s, u) || u > CFG_MAX_DELAY_MS) return r.uDefault;
    return u < r.uMin ? r.uMin : u;
  };
  m_uSSTime = read(SS_RULE);
  m_uAutoSleepTime = read(AUTOSLEEP_RULE);
  m_uBrandToTime = read(BRANDTO_RULE);
  m_uDispenseToTime = read(DISPENSETO_RULE);
}

void cfgsetting::LoadPortions() {
  widestr s;
  for (uint32_t u = 0; u < CFG_PORTION_CNT; ++u) {
    const widestr base = PortionPath(u);
    cfgportion& p = m_aPortion[u];
    // A size the document does not mention gets the full set of defaults, is enabled and is
    // written out, so later loads take the other path.
    if (!Exists(base)) {
      p.m_fPour = PORTION_POUR_DEFAULTS[u];
      p.m_fSettle = 0;
      p.m_fTopoff = 0;
      m_abPortionDisabled[u] = 0;
      Write(base + L"/pour", cfgvalve::FloatText(p.m_fPour));
      Write(base + L"/settle", L"0");
      Write(base + L"/topoff", L"0");
      continue;
    }
    // Same order as STEP_WORDS, so k selects the field, the element name, the limit and the
    // default together.
    float* apf[3] = {&p.m_fPour, &p.m_fSettle, &p.m_fTopoff};
    for (uint32_t k = 0; k < 3; ++k) {
      const widestr path = base + L"/" + STEP_WORDS[k];
      const float fMax = k == 1 ? PORTION_SETTLE_MAX : PORTION_VOLUME_MAX;
      const float fDefault = k == 0 ? PORTION_POUR_DEFAULTS[u] : 0.0f;
      double d = 0;
      // A missing step is created, pour with its default number and the others empty. Unreadable
      // text gives the default in memory, and a number out of range is limited: a settle of 45
      // loads as 30.
      if (!m_pDoc->GetText(path, s)) {
        *apf[k] = fDefault;
        Write(path, k == 0 ? cfgvalve::FloatText(fDefault) : widestr());
      } else {
        *apf[k] = util::ParseDouble(s, d) ? ClampFloat(static_cast<float>(d), 0, fMax) : fDefault;
      }
    }
    m_abPortionDisabled[u] = Exists(base + L"/disabled") ? 1 : 0;
  }
}

void cfgsetting::LoadSoldOut() {
  widestr s;
  for (uint32_t u = 0; u < SO_COUNT; ++u) {
    const widestr base = SensorPath(u);
    uint64_t uMask = 0;
    bool bFound = false;
    if (Exists(base)) {
      if (Exists(base + L"/co2")) {
        // Bit 0 stands for the co2 element; the bits for valves come from GetSOTargetBit and are
        // combined with it, so one sensor can cover several targets.
        uMask |= 1;
        bFound = true;
      }
      std::unique_ptr<xpathitt> pIt(m_pDoc->Select(base + L"/valve"));
      for (; pIt && pIt->IsValid(); pIt->Next()) {
        pIt->GetText(L".", s);
        const int32_t iValve = vCfgModel.FindValveByName(s);
        // A name the model does not know is skipped and its element stays, unless the sensor turns
        // out to have no valid target and is emptied below.
        if (iValve < 0) continue;
        uMask |= GetSOTargetBit(iValve);
        bFound = true;
      }
      // Releases the iterator before the steps below change the nodes it walked over.
      pIt.reset();
      // The older form names one valve as the sensor's own text.
      if (m_pDoc->GetText(base + L"/text()", s)) {
        const int32_t iValve = vCfgModel.FindValveByName(s);
        if (iValve >= 0) {
          uMask |= GetSOTargetBit(iValve);
          bFound = true;
          const widestr name = s;
          // Moves the name into the current form: the sensor's own text goes, and a valve child is
          // added unless one with that name exists, which would list the valve twice.
          Delete(base + L"/text()");
          if (!Exists(base + L"/valve[string()=" + xpath::QuoteLiteral(name) + L"]")) {
            std::unique_ptr<xpathcontext> pSensor(m_pDoc->GetOrCreateElement(base));
            if (pSensor) pSensor->AddTextChild(L"valve", name);
          }
        }
      }
    }
    if (!bFound) {
      // A sensor without a usable target is replaced by an empty element, which also removes
      // unknown names it held.
      Delete(base);
      Write(base, widestr());
    }
    m_auSOMask[u] = uMask;
  }
}

void cfgsetting::LoadPricing() {
  widestr s;
  // A volume outside the limits gives the default and is not clamped: a tick of 0.2 loads as 10,
  // whereas SetPricingTick(0.2) stores 0.5.
  auto readVolume = [this, &s](const wchar_t* pszPath) {
    double d = 0;
    if (m_pDoc->GetText(pszPath, s) && util::ParseDouble(s, d) && d >= PRICING_MIN && d <= PRICING_MAX)
      return static_cast<float>(d);
    return PRICING_DEFAULT;
  };
  // A price that does not parse, or is less than a default-constructed one, becomes the
  // default-constructed one.
  auto readPrice = [this, &s](const wchar_t* pszPath) {
    price p;
    if (m_pDoc->GetText(pszPath, s) && p.Parse(s) && !p.Less(price())) return p;
    return price();
  };
  m_fPricingTick = readVolume(L"/settings/pricing/tick");
  m_DrinkGlobalPrice = readPrice(L"/settings/pricing/drink/global");
  m_fDrinkUnit = readVolume(L"/settings/pricing/drink/unit");
  m_TransFee = readPrice(L"/settings/pricing/transfee");
}

void cfgsetting::LoadDayparts() {
  m_vSSDP.clear();
  std::unique_ptr<xpathcontext> pDP(m_pDoc->GetOrCreateElement(L"/settings/ssdayparts"));
  m_bSSDPUseCustom = Exists(L"/settings/ssdayparts/usecustom") ? 1 : 0;
  widestr s;
  std::unique_ptr<xpathitt> pIt(m_pDoc->Select(L"/settings/ssdayparts/daypart"));
  for (; pIt && pIt->IsValid(); pIt->Next()) {
    cfgssdp dp;
    // The file name is the key by which FindSSDP, StoreSSDP and RemoveSSDP find an entry, so one
    // without it is left out of the list. Its node stays in the document.
    if (!pIt->GetText(L"file", dp.m_wsFile) || dp.m_wsFile.GetLength() == 0) continue;
    dp.m_bActive = pIt->GetText(L"active", s) ? 1 : 0;
    // A missing start or end time counts as 0.
    dp.m_uFrom = pIt->GetText(L"from", s) ? util::ParseClock(s) : 0;
    dp.m_uTo = pIt->GetText(L"to", s) ? util::ParseClock(s) : 0;
    m_vSSDP.push_back(dp);
  }
  pIt.reset();
  pDP.reset();
  // Called last, when the list is complete and no iterator is open on the document.
  ssman::MergePlaylistSettings();
}

void cfgsetting::BindValves() {
  // With all records detached, a negative GetIndex means not bound yet, and both loops below rely
  // on that.
  for (cfgvalve& v : m_avValve) v.Detach();
  widestr s;
  {
    std::unique_ptr<xpathitt> pIt(m_pDoc->Select(L"/settings/valves/valve"));
    for (; pIt && pIt->IsValid(); pIt->Next()) {
      const int32_t iValve = pIt->GetText(L"physical", s) ? vCfgModel.FindValveByName(s) : -1;
      // The first element naming a valve wins: a second one with the same name is deleted, and so
      // is an element whose valve the model does not know. With no model loaded each name would be
      // unknown, and the stored valve settings would be dropped from the document.
      if (iValve < 0 || m_avValve[iValve].GetIndex() >= 0) {
        pIt->DeleteNode();
        continue;
      }
      xpathcontext* pAuxContext = xpathcontext::FromNode(pIt->GetNode());
      DBG_ASSERT(pAuxContext);
      m_avValve[iValve].Attach(pAuxContext, iValve);
    }
  }
  // Valves without an element get a new one at the end of the valve list
  // the loader reads; it is addressed by the context returned, not by its
  // position, which would miss when the document holds several lists.
  for (uint32_t u = 0; u < vCfgModel.GetValveCount(); ++u) {
    if (m_avValve[u].GetIndex() >= 0) continue;
    std::unique_ptr<xpathcontext> pValves(m_pDoc->GetOrCreateElement(L"/settings/valves"));
    xpathcontext* pAuxContext = pValves ? pValves->AddChild(L"valve", L"") : nullptr;
    if (pAuxContext == nullptr) continue;  // left detached: its setters do nothing
    // Writes the key that the next load matches on; without it the new element would be deleted
    // there as unknown.
    pAuxContext->SetText(L"physical", vCfgModel.GetValve(u).m_wsPhysical);
    m_avValve[u].Attach(pAuxContext, static_cast<int32_t>(u));
  }
}

// ---------------------------------------------------------------- modes

void cfgsetting::SetRatioMode(uint8_t uMode) {
  if (uMode > 1 || uMode == m_bRatioMode) return;
  m_bRatioMode = uMode;
  Write(L"/settings/modes/ratio", uMode ? L"ice" : L"no ice");
}

bool cfgsetting::SetInterfaceMode(uint8_t uMode) {
  if (uMode > 1) return false;
  // A lock refuses the opposite mode only, so asking for the mode already locked in succeeds.
  if ((m_uInterfaceLock == 1 && uMode == 1) || (m_uInterfaceLock == 2 && uMode == 0)) return false;
  if (uMode != m_bInterfaceMode) {
    m_bInterfaceMode = uMode;
    Write(L"/settings/modes/interface", uMode ? L"crew" : L"self");
  }
  return true;
}

// Takes effect at once by switching to the locked mode. Lifting the lock keeps that mode, because
// the earlier one is not remembered.
void cfgsetting::SetInterfaceLock(uint32_t uLock) {
  m_uInterfaceLock = uLock;
  if (uLock == 1 && m_bInterfaceMode == 1) {
    m_bInterfaceMode = 0;
    Write(L"/settings/modes/interface", L"self");
  } else if (uLock == 2 && m_bInterfaceMode == 0) {
    m_bInterfaceMode = 1;
    Write(L"/settings/modes/interface", L"crew");
  }
}

bool cfgsetting::SetCustBg(bool bOn) {
  // Just switching on needs an available image. Switching off is not checked, and
  // SetCustBgAvailable depends on that, since it clears the availability flag first.
  if (bOn && !m_bCustBgAvailable) return false;
  if (bOn == (m_bCustBg != 0)) return true;
  m_bCustBg = bOn ? 1 : 0;
  if (bOn)
    Write(L"/settings/modes/custbg", widestr());
  else
    Delete(L"/settings/modes/custbg");
  ApplyCustBgImage();
  return true;
}

// Losing the image also removes the switch from the document, so the background stays off when the
// image becomes available again.
void cfgsetting::SetCustBgAvailable(bool bAvailable) {
  m_bCustBgAvailable = bAvailable ? 1 : 0;
  if (!bAvailable && m_bCustBg) SetCustBg(false);
}

// The document records the exception: no element means nutrition is on, as Load expects.
void cfgsetting::SetNutritionEnabled(bool bOn) {
  m_bNutrition = bOn ? 1 : 0;
  if (bOn)
    Delete(L"/settings/modes/nonutrition");
  else
    Write(L"/settings/modes/nonutrition", widestr());
}

void cfgsetting::SetUIMode(uint32_t uIdx) {
  DBG_ASSERT(uIdx<PAGES_MAIN_COUNT);
  Delete(L"/settings/modes/ui");
  if (m_uMainPage != 0) {
    m_uMainPage = 0;
    pages::SetMainPage(0);
  }
}

// ---------------------------------------------------------------- switches and delays

void cfgsetting::SetSSEnabled(bool bOn) {
  // Stored negated, like the brandto and dispenseto switches; autosleep is the one in this group
  // stored directly. LoadTiming must use the same sense.
  m_bSSEnabled = bOn ? 1 : 0;
  if (bOn)
    Delete(L"/settings/modes/noss");
  else
    Write(L"/settings/modes/noss", widestr());
}

void cfgsetting::SetAutoSleepEnabled(bool bOn) {
  m_bAutoSleep = bOn ? 1 : 0;
  if (bOn)
    Write(L"/settings/modes/autosleep", widestr());
  else
    Delete(L"/settings/modes/autosleep");
}

void cfgsetting::SetBrandToEnabled(bool bOn) {
  m_bBrandTo = bOn ? 1 : 0;
  if (bOn)
    Delete(L"/settings/modes/nobrandto");
  else
    Write(L"/settings/modes/nobrandto", widestr());
}

void cfgsetting::SetDispenseToEnabled(bool bOn) {
  m_bDispenseTo = bOn ? 1 : 0;
  if (bOn)
    Delete(L"/settings/modes/nodispenseto");
  else
    Write(L"/settings/modes/nodispenseto", widestr());
}

namespace {
// Both ends are clamped here, unlike in LoadTiming, which answers too long a delay with the
// default.
uint32_t ClampDelay(uint32_t uMs, uint32_t uMin) {
  return uMs < uMin ? uMin : (uMs > CFG_MAX_DELAY_MS ? CFG_MAX_DELAY_MS : uMs);
}
}  // namespace

void cfgsetting::SetSSTime(uint32_t uMs) {
  m_uSSTime = ClampDelay(uMs, SS_RULE.uMin);
  Write(SS_RULE.pszPath, util::ULongToText(m_uSSTime));
}

void cfgsetting::SetAutoSleepTime(uint32_t uMs) {
  m_uAutoSleepTime = ClampDelay(uMs, AUTOSLEEP_RULE.uMin);
  Write(AUTOSLEEP_RULE.pszPath, util::ULongToText(m_uAutoSleepTime));
}

void cfgsetting::SetBrandToTime(uint32_t uMs) {
  // The limited value is the one stored: a request for 200 is kept and written as 1000, so the
  // next load reads the delay that is in effect.
  m_uBrandToTime = ClampDelay(uMs, BRANDTO_RULE.uMin);
  Write(BRANDTO_RULE.pszPath, util::ULongToText(m_uBrandToTime));
}

void cfgsetting::SetDispenseToTime(uint32_t uMs) {
  m_uDispenseToTime = ClampDelay(uMs, DISPENSETO_RULE.uMin);
  Write(DISPENSETO_RULE.pszPath, util::ULongToText(m_uDispenseToTime));
}

// ---------------------------------------------------------------- portions

bool cfgsetting::IsPortionEnabled(uint32_t uSize) const {
  DBG_ASSERT(uSize<4);
  return !m_abPortionDisabled[uSize];
}

void cfgsetting::SetPortionEnabled(uint32_t uSize, bool bOn) {
  DBG_ASSERT(uSize<4);
  // The field holds the disabled state, so it is negated before the comparison; an unchanged state
  // writes nothing.
  if (bOn == !m_abPortionDisabled[uSize]) return;
  m_abPortionDisabled[uSize] = bOn ? 0 : 1;
  if (bOn)
    Delete(PortionPath(uSize) + L"/disabled");
  else
    Write(PortionPath(uSize) + L"/disabled", widestr());
}

const cfgportion& cfgsetting::GetPortion(uint32_t uSize) const {
  DBG_ASSERT(uSize<4);
  return m_aPortion[uSize];
}

void cfgsetting::SetPortionValue(uint32_t uSize, uint32_t uStep, float fValue) {
  DBG_ASSERT(uSize<4);
  DBG_ASSERT(uStep<3);
  // Limits before comparing, so a settle of 45 counts as 30 and writes nothing when 30 is already
  // set. Not a number becomes 0.
  const float f = ClampFloat(fValue, 0, uStep == 1 ? PORTION_SETTLE_MAX : PORTION_VOLUME_MAX);
  cfgportion& p = m_aPortion[uSize];
  float* pf = uStep == 0 ? &p.m_fPour : (uStep == 1 ? &p.m_fSettle : &p.m_fTopoff);
  if (*pf == f) return;
  *pf = f;
  Write(PortionPath(uSize) + L"/" + STEP_WORDS[uStep], cfgvalve::FloatText(f));
}

// ---------------------------------------------------------------- lights

uint32_t cfgsetting::GetLightLevel(int iLight, int iState) const {
  DBG_ASSERT(iLight>=0);
  DBG_ASSERT(iLight<LIGHT_COUNT);
  DBG_ASSERT(iState>=0);
  DBG_ASSERT(iState<2);
  return m_auLight[iLight][iState];
}

void cfgsetting::SetLightLevel(int iLight, int iState, int32_t iLevel) {
  DBG_ASSERT(iLight>=0);
  DBG_ASSERT(iLight<LIGHT_COUNT);
  DBG_ASSERT(iState>=0);
  DBG_ASSERT(iState<2);
  // Limited while still signed: cast first, a level of -5 would turn into a huge number and end up
  // as 100 instead of 0.
  const uint32_t uLevel = static_cast<uint32_t>(iLevel < 0 ? 0 : (iLevel > 100 ? 100 : iLevel));
  if (m_auLight[iLight][iState] == uLevel) return;
  m_auLight[iLight][iState] = uLevel;
  // State 0 is idle and state 1 dispense, the order in which LoadLights fills the array.
  Write(widestr(L"/settings/lighting/") + LIGHT_WORDS[iLight] + (iState ? L"/dispense" : L"/idle"),
        util::ULongToText(uLevel));
}

// The ribbon light in the idle state is the one combination with a record. The caller gets a
// reference, and changes made through it go straight to the settings document.
cfgrgbribbon& cfgsetting::GetRibbon(int iLight, int iState) {
  DBG_ASSERT(iLight==LIGHT_RIBBON);
  DBG_ASSERT(iState==UI_IDLE);
  return m_Ribbon;
}

// ---------------------------------------------------------------- locale, units, clock

void cfgsetting::SetLocale(uint32_t uLocale, bool bQuiet) {
  vCfgLocale.SetLocale(uLocale, bQuiet);
  // Read back from vCfgLocale and not taken from the argument, so the field holds the locale that
  // is really current.
  m_uLocale = vCfgLocale.GetCurrentLocale();
  if (m_uLocale == 0) {
    // Locale 0 means no choice. The node is removed and locale 1 applied while m_uLocale stays 0,
    // the same state Load reaches when no locale is stored.
    Delete(L"/settings/locale");
    vCfgLocale.SetLocale(1, false);
  } else {
    // The id is stored and not the index, because Load finds the index again through FindLocale.
    Write(L"/settings/locale", vCfgLocale.GetLocaleId(m_uLocale));
  }
}

void cfgsetting::SetVolumeUnit(uint32_t uIdx) {
  DBG_ASSERT(uIdx<CFG_UNIT_VOL_CNT);
  // An unchanged unit returns early, which also keeps the UNITS event from being posted.
  if (uIdx == m_uVolumeUnit) return;
  m_uVolumeUnit = uIdx;
  Write(L"/settings/units/volume", UNIT_WORDS[uIdx]);
  pages::PostEvent(-1, notifycode::UNITS, 0, 0);
}

uint32_t cfgsetting::GetVolumeUnitText(uint32_t uIdx) const {
  DBG_ASSERT(uIdx<CFG_UNIT_VOL_CNT);
  return vCfgUnitVol[uIdx].m_uNameText;
}

bool cfgsetting::Can12Hour() const {
  // The phrase table decides: a non-empty text under this id rules the 12-hour clock out, and a
  // missing or empty one allows it.
  const wchar_t* psz = vPhraseTable.GetText(PHRASE_ID_NO_12HOUR);
  return !psz || !*psz;
}

void cfgsetting::SetUse12Hour(bool bOn) {
  if (bOn == (m_bUse12Hour != 0)) return;
  m_bUse12Hour = bOn ? 1 : 0;
  if (bOn)
    Write(L"/settings/formats/time/use12hour", widestr());
  else
    Delete(L"/settings/formats/time/use12hour");
  // The clock format shares the UNITS event with the volume unit, so listeners handle both in one
  // place.
  pages::PostEvent(-1, notifycode::UNITS, 0, 0);
}

// ---------------------------------------------------------------- pricing

void cfgsetting::SetDrinkGlobalPrice(const price& p) {
  const price q = p.Less(price()) ? price() : p;  // as the loader reads it
  // Compared after the lower limit is applied, so a negative price writes nothing when the limit
  // is already in force.
  if (q.Equals(m_DrinkGlobalPrice)) return;
  m_DrinkGlobalPrice = q;
  Write(L"/settings/pricing/drink/global", q.Format());
}

void cfgsetting::SetTransFee(const price& p) {
  const price q = p.Less(price()) ? price() : p;
  if (q.Equals(m_TransFee)) return;
  m_TransFee = q;
  Write(L"/settings/pricing/transfee", q.Format());
}

void cfgsetting::SetDrinkUnit(float fValue) {
  // Keeps the stored number inside the range that LoadPricing accepts; beyond it the next load
  // would read 10.
  const float f = ClampFloat(fValue, PRICING_MIN, PRICING_MAX);
  if (f == m_fDrinkUnit) return;
  m_fDrinkUnit = f;
  Write(L"/settings/pricing/drink/unit", cfgvalve::FloatText(f));
}

void cfgsetting::SetPricingTick(float fValue) {
  const float f = ClampFloat(fValue, PRICING_MIN, PRICING_MAX);
  if (f == m_fPricingTick) return;
  m_fPricingTick = f;
  Write(L"/settings/pricing/tick", cfgvalve::FloatText(f));
}

// ---------------------------------------------------------------- dayparts

void cfgsetting::SetSSDPUseCustom(bool bOn) {
  m_bSSDPUseCustom = bOn ? 1 : 0;
  if (bOn)
    Write(L"/settings/ssdayparts/usecustom", widestr());
  else
    Delete(L"/settings/ssdayparts/usecustom");
}

void cfgsetting::GetSSDP(uint32_t uIdx, widestr& file, bool& bActive, uint32_t& uFrom, uint32_t& uTo) const {
  DBG_ASSERT(uIdx<m_vSSDP.size());
  const cfgssdp& dp = m_vSSDP[uIdx];
  file = dp.m_wsFile;
  bActive = dp.m_bActive != 0;
  uFrom = dp.m_uFrom;
  uTo = dp.m_uTo;
}

// Takes the first entry with that file name. When there is none, the output arguments keep the
// values the caller gave them.
bool cfgsetting::FindSSDP(const wchar_t* pszFile, bool& bActive, uint32_t& uFrom, uint32_t& uTo) const {
  for (const cfgssdp& dp : m_vSSDP) {
    if (dp.m_wsFile != pszFile) continue;
    bActive = dp.m_bActive != 0;
    uFrom = dp.m_uFrom;
    uTo = dp.m_uTo;
    return true;
  }
  return false;
}

// Updates the entry with that file name or adds one, first in the list and then in the document,
// using the file name as the key in both.
void cfgsetting::StoreSSDP(const wchar_t* pszFile, bool bActive, uint32_t uFrom, uint32_t uTo) {
  cfgssdp* pEntry = nullptr;
  for (cfgssdp& dp : m_vSSDP)
    if (dp.m_wsFile == pszFile) {
      pEntry = &dp;
      break;
    }
  if (!pEntry) {
    m_vSSDP.push_back(cfgssdp{pszFile, 0, 0, 0});
    // Taken after push_back, which may move the entries and would leave an earlier pointer
    // dangling.
    pEntry = &m_vSSDP.back();
  }
  pEntry->m_bActive = bActive ? 1 : 0;
  pEntry->m_uFrom = uFrom;
  pEntry->m_uTo = uTo;

  // Without a document the list alone is updated.
  if (!m_pDoc) return;
  std::unique_ptr<xpathcontext> pElem;
  {
    std::unique_ptr<xpathitt> pIt(
        m_pDoc->Select(widestr(L"/settings/ssdayparts/daypart[file=") + xpath::QuoteLiteral(pszFile) + L"]"));
    // The clone is needed after this block, where the iterator no longer exists.
    if (pIt && pIt->IsValid()) pElem.reset(pIt->Clone());
  }
  if (!pElem) {
    std::unique_ptr<xpathcontext> pDP(m_pDoc->GetOrCreateElement(L"/settings/ssdayparts"));
    if (pDP) pElem.reset(pDP->AddChild(L"daypart", widestr()));
  }
  if (!pElem) return;
  pElem->SetText(L"file", pszFile);
  // LoadDayparts tests for the element and not its text, so an inactive entry must lose the
  // element; writing 0 into it would still count as active.
  if (bActive)
    pElem->SetText(L"active", widestr());
  else
    pElem->DeleteNodes(L"active");
  pElem->SetText(L"from", util::ClockToText(uFrom, true));
  pElem->SetText(L"to", util::ClockToText(uTo, true));
}

void cfgsetting::RemoveSSDP(const wchar_t* pszFile) {
  for (auto it = m_vSSDP.begin(); it != m_vSSDP.end(); ++it)
    if (it->m_wsFile == pszFile) {
      m_vSSDP.erase(it);
      // The loop has to end here, because erase invalidates the iterator.
      break;
    }
  Delete(widestr(L"/settings/ssdayparts/daypart[file=") + xpath::QuoteLiteral(pszFile) + L"]");
}

void cfgsetting::ClearSSDP() {
  m_vSSDP.clear();
  // Deletes the entries but leaves the ssdayparts element and its usecustom switch in place.
  Delete(L"/settings/ssdayparts/daypart");
}

namespace util {

// Looks the clock format up at each call, so a change through SetUse12Hour shows in the next text
// produced.
widestr TimeOfDayToText(uint32_t uSeconds, bool bWithSeconds) {
  return TimeOfDayToText(uSeconds, bWithSeconds, vCfgSetting.GetUse12Hour());
}

}  // namespace util
