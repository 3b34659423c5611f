/*
 * Sets lamp brightness by writing decimal numbers into files that stay open between writes. Open
 * looks up each channel's range and file under its configured name and keeps the descriptor in
 * vPwm. SetPercent and SetLevel differ only in the divisor they hand to Write, which ignores a
 * channel that has no descriptor.
 */
#include "linux/pwm.h"

#include <fcntl.h>
#include <stdio.h>
#include <syslog.h>
#include <unistd.h>

#include "base/dbg.h"
#include "base/filesys.h"
#include "linux/linuxsyscfg.h"

namespace {

const wchar_t* const CHANNEL_NAME[PWMCOUNT] = {L"backlight", L"nozzle", L"ribbon",        L"red",
                                               L"green",     L"blue",   L"auxtsbacklight"};

struct pwmstate {
  pwmrec m_aRecs[PWMCOUNT];
  // -1 marks a channel without an open file, so setting a light before Open does nothing. Zero
  // could not serve, as it is a valid descriptor.
  int m_aiFd[PWMCOUNT] = {-1, -1, -1, -1, -1, -1, -1};
};
pwmstate vPwm;

void Write(uint32_t iIdx, int32_t iN, int32_t iD) {
  int iFd = vPwm.m_aiFd[iIdx];
  if (iFd < 0) return;
  const pwmrec& rec = vPwm.m_aRecs[iIdx];
  // Signed 32-bit as on the target: a falling range gives a negative span.
  int32_t iSpan = static_cast<int32_t>(rec.m_uMax - rec.m_uMin);
  // The product is formed in 64 bits because a wide span times 255 can exceed 32. For a range of
  // 200 to 1000, 25 percent gives 800 x 25 / 100 + 200 = 400; for a falling range of 1000 to 0 it
  // gives -250 + 1000 = 750.
  int32_t iValue = static_cast<int32_t>(static_cast<int64_t>(iSpan) * iN / iD + static_cast<int32_t>(rec.m_uMin));
  char szText[16];
  int iLen = snprintf(szText, sizeof(szText), "%u", static_cast<uint32_t>(iValue));
  ssize_t iPut = write(iFd, szText, static_cast<size_t>(iLen));
  (void)iPut;
}

}  // namespace

namespace pwm {

void Open() {
  for (uint32_t i = 0; i < PWMCOUNT; ++i) {
    syscfg::GetPwm(CHANNEL_NAME[i], vPwm.m_aRecs[i]);
    vPwm.m_aiFd[i] = -1;
    const widestr& sPath = vPwm.m_aRecs[i].m_sBrightness;
    if (sPath.GetLength() == 0) continue;
    const char* pszPath = syscfg::Narrow(sPath.c_str());
    if (pszPath) vPwm.m_aiFd[i] = open(filesys::RootedPath(pszPath).c_str(), O_WRONLY | O_CLOEXEC);
    if (vPwm.m_aiFd[i] < 0) syslog(LOG_ERR, "Error opening PWM chan %u\n", i);
  }
}

void Close() {
  for (uint32_t i = 0; i < PWMCOUNT; ++i) {
    if (vPwm.m_aiFd[i] >= 0) close(vPwm.m_aiFd[i]);
    vPwm.m_aiFd[i] = -1;
  }
}

void SetPercent(uint32_t iIdx, uint32_t nPercent) {
  DBG_ASSERT(iIdx<PWMCOUNT);
  DBG_ASSERT(nPercent<=100);
  Write(iIdx, static_cast<int32_t>(nPercent), 100);
}

void SetLevel(uint32_t iIdx, uint8_t uLevel) {
  DBG_ASSERT(iIdx<PWMCOUNT);
  Write(iIdx, uLevel, 255);
}

}  // namespace pwm
