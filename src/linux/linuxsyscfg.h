// The board description "/var/system.xml": which board this is, where its
// devices are, how the touch screen is calibrated and which software
// components with which features are installed. Loaded once at process start
// and kept open for the life of the process.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include <set>

#include "base/widestr.h"
#include "sysman/sysmanmsg.h"

enum {
  SYSCFG_OSIMG = 0,
  SYSCFG_SYSMAN = 1,
  SYSCFG_SYSMODULE = 2,
  SYSCFG_PLATFORM = 3,
  SYSCFG_CNT = 4,
};

struct syscfgentry {
  uint8_t m_bPresent = 0;
  widestr m_sName;
  widestr m_sUnid;
  widestr m_sVersion;
  std::set<widestr> m_setFeatures;
};

// One sysfs GPIO line: export text, export and unexport files, direction and
// value files.
struct gpiorec {
  widestr m_sExportId;
  widestr m_sExport;
  widestr m_sUnexport;
  widestr m_sDirection;
  widestr m_sValue;
};

// One PWM channel: brightness file, raw values for 100 and 0 percent.
struct pwmrec {
  widestr m_sBrightness;
  uint32_t m_uMax = 100;
  uint32_t m_uMin = 0;
};

namespace syscfg {

// After the system-manager client is set up and before anything reads the
// board: registers the device handlers, parses the document (an empty one
// with root "system" when it cannot be read) and asks for the system info.
void Load();
void Free();

// Text of "/system/settings/<key>"; empty when absent.
void GetSetting(widestr& sOut, const wchar_t* pszKey);
void GetGpio(const wchar_t* pszName, gpiorec& out);
void GetPwm(const wchar_t* pszName, pwmrec& out);

bool IsPresent(int iSystem);
void GetName(widestr& sOut, int iSystem);
void GetUnid(widestr& sOut, int iSystem);
void GetVersion(widestr& sOut, int iSystem);
bool HasFeature(int iSystem, const widestr& sFeature);

// The text encoded as UTF-8 for the operating system, in one shared buffer
// valid until the next call; null when the buffer cannot be allocated.
const char* Narrow(const wchar_t* psz);

// System-manager hot-plug handlers and the system-information completion.
void DevAdd(void* pCtx, const wchar_t* pszClass, const wchar_t* pszName, const wchar_t* pszPath, uint32_t uParamCount,
            const sysman::messageparam* pParams);
void DevRem(void* pCtx, const wchar_t* pszClass, const wchar_t* pszName);
void OnSystemInfo(void* pCtx, uint8_t uStatus, uint32_t uVersion, const wchar_t* pszFeatures);

}  // namespace syscfg
