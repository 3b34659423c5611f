/*
 * Answers questions about the board from one parsed XML document held in vSysCfg. Load opens it,
 * passes screen size and touch calibration to the touch code, copies the component entries and
 * asks the system manager for its own version. Settings, GPIO and PWM lookups query the document
 * on each call, while presence, name, version and feature lookups read the copied entries. Load
 * must run first: without a document, settings and records come back empty or at their defaults.
 * Later hot-plug messages reach the touch screen through DevAdd and DevRem.
 */
#include "linux/linuxsyscfg.h"

#include <stdio.h>
#include <syslog.h>

#include <new>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/util.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "linux/linuxtouch.h"
#include "sysman/sysman.h"

namespace {

const char SYSTEM_XML[] = "/var/system.xml";
const wchar_t SETTINGS_PATH[] = L"/system/settings/";
const wchar_t GPIO_PATH[] = L"/system/gpiolist/gpio[name=";
const wchar_t PWM_PATH[] = L"/system/pwmlist/pwm[name=";
const wchar_t PATH_CLOSE[] = L"]";
// The null slot is SYSCFG_SYSMAN, whose entry is filled by OnSystemInfo and not from the document.
const wchar_t* const ENTRY_PATH[SYSCFG_CNT] = {L"/system/osimg", nullptr, L"/system/sysmodule", L"/system/platform"};

struct syscfgstate {
  xpathdoc* m_pDoc = nullptr;
  char* m_pNarrow = nullptr;
  size_t m_uNarrowLen = 0;
  syscfgentry m_aEntries[SYSCFG_CNT];
};
syscfgstate vSysCfg;

void FreeNarrow() {
  delete[] vSysCfg.m_pNarrow;
  vSysCfg.m_pNarrow = nullptr;
  vSysCfg.m_uNarrowLen = 0;
}

widestr GetChild(const xpathcontext& ctx, const wchar_t* pszChild) {
  widestr s;
  ctx.GetText(xpathstr(pszChild), s);
  return s;
}

// Decimal text as a signed 32-bit value; absent or invalid text reads as 0.
int32_t GetInt(const xpathcontext& ctx, const wchar_t* pszChild) {
  int32_t iValue = 0;
  if (!util::ParseLong(GetChild(ctx, pszChild).c_str(), iValue)) iValue = 0;
  return iValue;
}

// Leaves uValue alone on failure, so a caller can preset a default.
bool GetUnsigned(const xpathcontext& ctx, const wchar_t* pszChild, uint32_t& uValue) {
  widestr s;
  if (!ctx.GetText(xpathstr(pszChild), s)) return false;
  uint32_t u = 0;
  if (!util::ParseULong(s.c_str(), u)) return false;
  uValue = u;
  return true;
}

bool GetFraction(const xpathcontext& ctx, const wchar_t* pszChild, float& fValue) {
  widestr s;
  double d = 0;
  if (!ctx.GetText(xpathstr(pszChild), s) || !util::ParseDouble(s.c_str(), d)) return false;
  fValue = static_cast<float>(d);
  // Written as a negated test so that NaN, for which >= is false, also becomes 0.
  if (!(fValue >= 0.0f)) fValue = 0.0f;
  if (fValue > 1.0f) fValue = 1.0f;
  return true;
}

// The caller deletes the returned iterator. It can be null, or not valid when no entry has the
// name, so both must be tested before use.
xpathitt* SelectNamed(const wchar_t* pszList, const wchar_t* pszName) {
  if (!vSysCfg.m_pDoc) return nullptr;
  widestr sExpr = widestr(pszList) + xpath::QuoteLiteral(pszName ? pszName : L"").c_str();
  sExpr += PATH_CLOSE;
  return vSysCfg.m_pDoc->Select(xpathstr(sExpr));
}

void LoadDisplays() {
  xpathitt* pItt = vSysCfg.m_pDoc->Select(xpathstr(L"/system/fblist/fb"));
  for (; pItt && pItt->IsValid(); pItt->Next()) {
    if (GetChild(*pItt, L"name") != L"MainLCD") continue;
    int32_t iX = GetInt(*pItt, L"xres");
    int32_t iY = GetInt(*pItt, L"yres");
    if (iX > 0 && iY > 0) touch::SetScreenSize(0, iX, iY);
  }
  delete pItt;
}

// An input without a device path is passed over. Absent calibration values read as 0, and equal
// limits make the touch map send every point to 0,0. If several entries match, the last one
// stands.
void LoadInputs() {
  xpathitt* pItt = vSysCfg.m_pDoc->Select(xpathstr(L"/system/inputlist/input"));
  for (; pItt && pItt->IsValid(); pItt->Next()) {
    if (GetChild(*pItt, L"name") != L"MainTouch") continue;
    widestr sDevice = GetChild(*pItt, L"value");
    if (sDevice.GetLength() == 0) continue;
    touch::Open(0, sDevice.c_str(), GetInt(*pItt, L"rot"), GetInt(*pItt, L"xmin"), GetInt(*pItt, L"xmax"),
                GetInt(*pItt, L"ymin"), GetInt(*pItt, L"ymax"));
  }
  delete pItt;
}

void LoadEntries() {
  for (int i = 0; i < SYSCFG_CNT; ++i) {
    syscfgentry& entry = vSysCfg.m_aEntries[i];
    // The reset comes before the null test, so a reload also empties the system manager's entry
    // until its answer arrives.
    entry = syscfgentry();
    if (!ENTRY_PATH[i]) continue;
    xpathitt* pItt = vSysCfg.m_pDoc->Select(xpathstr(ENTRY_PATH[i]));
    if (pItt && pItt->IsValid()) {
      entry.m_bPresent = 1;
      entry.m_sName = GetChild(*pItt, L"name");
      entry.m_sUnid = GetChild(*pItt, L"unid");
      entry.m_sVersion = GetChild(*pItt, L"version");
      xpathitt* pFeat = pItt->Select(xpathstr(L"featureset/feature"));
      for (; pFeat && pFeat->IsValid(); pFeat->Next()) {
        widestr sWord = GetChild(*pFeat, L".");
        if (sWord.GetLength() > 0) entry.m_setFeatures.insert(sWord);
      }
      delete pFeat;
    }
    delete pItt;
  }
}

}  // namespace

namespace syscfg {

void Load() {
  FreeNarrow();
  sysman::SetDevAddHandler(DevAdd, nullptr);
  sysman::SetDevRemHandler(DevRem, nullptr);
  delete vSysCfg.m_pDoc;
  vSysCfg.m_pDoc = xpathdoc::Open(filesys::RootedPath(SYSTEM_XML).c_str());
  if (!vSysCfg.m_pDoc) {
    syslog(LOG_ERR, "Could not load system.xml!\n");
    // The loaders below use m_pDoc without a null test, so an empty document stands in for one
    // that cannot be read.
    vSysCfg.m_pDoc = xpathdoc::Create(xpathstr(L"system"));
  }
  widestr sName;
  GetSetting(sName, L"name");
  syslog(LOG_NOTICE, "Running on system board \"%ls\"\n", sName.c_str());
  LoadDisplays();
  LoadInputs();
  LoadEntries();
  widestr sUsbPart;
  GetSetting(sUsbPart, L"usbpart");
  filesys::SetUsbPartition(sUsbPart);
  // Asked last, because LoadEntries clears the entry that OnSystemInfo fills.
  sysman::RequestSystemInfo(OnSystemInfo, nullptr);
}

// The copied entries are kept, so IsPresent and its neighbours still answer afterwards, while
// settings read as empty.
void Free() {
  FreeNarrow();
  delete vSysCfg.m_pDoc;
  vSysCfg.m_pDoc = nullptr;
  filesys::SetUsbPartition(widestr());
}

void GetSetting(widestr& sOut, const wchar_t* pszKey) {
  sOut = widestr();
  if (!vSysCfg.m_pDoc) return;
  widestr sExpr = widestr(SETTINGS_PATH) + pszKey;
  vSysCfg.m_pDoc->GetText(xpathstr(sExpr), sOut);
}

void GetGpio(const wchar_t* pszName, gpiorec& out) {
  out = gpiorec();
  xpathitt* pItt = SelectNamed(GPIO_PATH, pszName);
  if (pItt && pItt->IsValid()) {
    out.m_sExportId = GetChild(*pItt, L"exportid");
    out.m_sExport = GetChild(*pItt, L"export");
    out.m_sUnexport = GetChild(*pItt, L"unexport");
    out.m_sDirection = GetChild(*pItt, L"direction");
    out.m_sValue = GetChild(*pItt, L"value");
  }
  delete pItt;
}

// The fractions minsp and maxsp narrow the raw range: 0 to 200 with 0.25 and 0.75 gives 50 to 150.
// Both must be valid, otherwise the whole range stays. They may come in falling order, which
// leaves m_uMin above m_uMax.
void GetPwm(const wchar_t* pszName, pwmrec& out) {
  out = pwmrec();
  xpathitt* pItt = SelectNamed(PWM_PATH, pszName);
  if (!pItt || !pItt->IsValid()) {
    delete pItt;
    return;
  }
  out.m_sBrightness = GetChild(*pItt, L"brightness");
  uint32_t uMin = 0, uMax = 100;
  GetUnsigned(*pItt, L"min", uMin);
  GetUnsigned(*pItt, L"max", uMax);
  // Keeps the limits apart and rising: 100 and 100 become 100 and 101.
  if (uMax <= uMin) uMax = uMin + 1;
  float fMinSp = 0, fMaxSp = 0;
  if (GetFraction(*pItt, L"minsp", fMinSp) && GetFraction(*pItt, L"maxsp", fMaxSp)) {
    float fLo = static_cast<float>(uMin);
    float fHi = static_cast<float>(uMax);
    uint32_t uNewMin = static_cast<uint32_t>(fLo + fMinSp * (fHi - fLo));
    uint32_t uNewMax = static_cast<uint32_t>(fLo + fMaxSp * (fHi - fLo));
    // Equal results are moved one apart. For 0 to 10 with both fractions 0.5, 5 and 5 become 4 and
    // 5; with both 0 there is no room below, so 0 and 0 become 0 and 1.
    if (uNewMin == uNewMax) {
      if (uMin < uNewMin)
        uNewMin = uNewMin - 1;
      else
        uNewMax = uNewMax + 1;
    }
    uMin = uNewMin;
    uMax = uNewMax;
  }
  out.m_uMin = uMin;
  out.m_uMax = uMax;
  delete pItt;
}

bool IsPresent(int iSystem) {
  DBG_ASSERT(iSystem<SYSCFG_CNT);
  return vSysCfg.m_aEntries[iSystem].m_bPresent != 0;
}

void GetName(widestr& sOut, int iSystem) {
  DBG_ASSERT(iSystem<SYSCFG_CNT);
  sOut = vSysCfg.m_aEntries[iSystem].m_sName;
}

void GetUnid(widestr& sOut, int iSystem) {
  DBG_ASSERT(iSystem<SYSCFG_CNT);
  sOut = vSysCfg.m_aEntries[iSystem].m_sUnid;
}

void GetVersion(widestr& sOut, int iSystem) {
  DBG_ASSERT(iSystem<SYSCFG_CNT);
  sOut = vSysCfg.m_aEntries[iSystem].m_sVersion;
}

bool HasFeature(int iSystem, const widestr& sFeature) {
  DBG_ASSERT(iSystem<SYSCFG_CNT);
  const std::set<widestr>& set = vSysCfg.m_aEntries[iSystem].m_setFeatures;
  return set.find(sFeature) != set.end();
}

const char* Narrow(const wchar_t* psz) {
  size_t uLen = widestr::EncodeUtf8(psz, nullptr);
  // The buffer is replaced when the text does not fit and reused otherwise. m_uNarrowLen counts
  // the terminator: a size of 11 holds 10 bytes of text, and 11 bytes cause a new allocation.
  if (!vSysCfg.m_pNarrow || uLen >= vSysCfg.m_uNarrowLen) {
    FreeNarrow();
    vSysCfg.m_pNarrow = new (std::nothrow) char[uLen + 1];
    if (!vSysCfg.m_pNarrow) return nullptr;
    vSysCfg.m_uNarrowLen = uLen + 1;
  }
  widestr::EncodeUtf8(psz, vSysCfg.m_pNarrow);
  return vSysCfg.m_pNarrow;
}

// Missing parameters stay 0, and a repeated key takes its last value. The device is not opened
// here: touch::Open stores the path and calibration for the next poll.
void DevAdd(void*, const wchar_t* pszClass, const wchar_t* pszName, const wchar_t* pszPath, uint32_t uParamCount,
            const sysman::messageparam* pParams) {
  printf("DevAdd(x,%ls,%ls,%ls,%u,x)\n", pszClass, pszName, pszPath, uParamCount);
  fflush(stdout);
  if (widestr(pszClass) != L"input" || widestr(pszName) != L"MainTouch") return;
  int32_t aiCal[5] = {0, 0, 0, 0, 0};
  const wchar_t* const apszKeys[5] = {L"rot", L"xmin", L"xmax", L"ymin", L"ymax"};
  for (uint32_t i = 0; i < uParamCount; ++i) {
    widestr sKey(pParams[i].m_pszName);
    for (int k = 0; k < 5; ++k) {
      if (sKey != apszKeys[k]) continue;
      // As wcstol on the target: the leading number, 0 without one.
      int32_t iValue = 0;
      util::ParseLong(pParams[i].m_pszValue, iValue);
      aiCal[k] = iValue;
    }
  }
  touch::Open(0, pszPath, aiCal[0], aiCal[1], aiCal[2], aiCal[3], aiCal[4]);
}

void DevRem(void*, const wchar_t* pszClass, const wchar_t* pszName) {
  printf("DevRem(x,%ls,%ls)\n", pszClass, pszName);
  fflush(stdout);
  if (widestr(pszClass) == L"input" && widestr(pszName) == L"MainTouch") touch::Close(0);
}

void OnSystemInfo(void*, uint8_t uStatus, uint32_t uVersion, const wchar_t* pszFeatures) {
  if (uStatus != sysman::SYSMAN_ST_OK) return;
  syscfgentry& entry = vSysCfg.m_aEntries[SYSCFG_SYSMAN];
  entry.m_bPresent = 1;
  // The version packs fields of 8, 8 and 16 bits: 0x01020003 gives 1, 2 and 3.
  entry.m_sVersion = util::VersionToText(uVersion >> 24, (uVersion >> 16) & 0xFF, uVersion & 0xFFFF, false);
  entry.m_setFeatures.clear();
  if (!pszFeatures) return;
  const wchar_t* pszStart = pszFeatures;
  for (const wchar_t* p = pszFeatures;; ++p) {
    if (*p == L',' || *p == 0) {
      // An empty word before a comma is kept, one at the very end is not: "a,,b," gives "a", ""
      // and "b", and an empty text gives no words.
      if (*p == L',' || p != pszStart)
        entry.m_setFeatures.insert(widestr(pszStart, static_cast<unsigned>(p - pszStart)));
      if (*p == 0) break;
      pszStart = p + 1;
    }
  }
}

}  // namespace syscfg
