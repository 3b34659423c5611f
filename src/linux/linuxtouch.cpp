/*
 * Turns raw Linux input events into screen coordinates and a pressed flag for one touch screen.
 * Open and SetScreenSize store their values and rebuild a linear map with integer coefficients
 * scaled by 4096. Poll does the device work: it opens or closes the descriptor to match the stored
 * path and reads records until none is waiting. HandleRecord gathers raw values and publishes the
 * mapped point at each sync event, where GetTouch picks it up, so the state moves on only while
 * Poll is being called.
 */
#include "linux/linuxtouch.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include "base/dbg.h"
#include "linux/linuxsyscfg.h"

namespace {

// The 32-bit input_event record: seconds (4), microseconds (4), type (u16),
// code (u16), value (i32), little-endian.
const uint32_t INPUT_RECORD_LEN = 16;
const uint16_t EV_SYN_TYPE = 0;
const uint16_t EV_KEY_TYPE = 1;
const uint16_t EV_ABS_TYPE = 3;
const uint16_t KEY_BTN_LEFT = 272;
const uint16_t KEY_BTN_TOUCH = 330;
const uint16_t ABS_X_CODE = 0;
const uint16_t ABS_Y_CODE = 1;
const int32_t MAP_DIVISOR = 4096;

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The upper bytes are widened to unsigned before the shift, since a top byte of 0x80 or more would
// reach the sign bit of an int.
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

linuxtouch vTouch;

}  // namespace

linuxtouch::linuxtouch()
    : m_iFd(-1), m_iA(0), m_iB(0), m_iC(0), m_iD(0), m_iE(0), m_iF(0), m_iDivisor(MAP_DIVISOR), m_iRawX(0),
      m_iRawY(0), m_bRawPressed(0), m_iScreenX(0), m_iScreenY(0), m_bPressed(0), m_iRot(0), m_iXMin(0), m_iXMax(0),
      m_iYMin(0), m_iYMax(0), m_iWidth(100), m_iHeight(100), m_abRec{}, m_uRecFill(0) {}

linuxtouch::~linuxtouch() {
  if (m_iFd >= 0) close(m_iFd);
}

int linuxtouch::GetTouch(int* pX, int* pY) {
  if (pX) *pX = m_iScreenX;
  if (pY) *pY = m_iScreenY;
  return m_bPressed;
}

int linuxtouch::IsOpen() { return m_iFd >= 0; }

void linuxtouch::Open(const wchar_t* pszPath, int32_t iRot, int32_t iXMin, int32_t iXMax, int32_t iYMin,
                      int32_t iYMax) {
  m_iRot = iRot;
  m_iXMin = iXMin;
  m_iXMax = iXMax;
  m_iYMin = iYMin;
  m_iYMax = iYMax;
  BuildMap();
  m_sPath = pszPath;
}

// The descriptor stays open until the next Poll sees the empty path. The pressed flags drop at
// once, so no touch stays held meanwhile.
void linuxtouch::Close() {
  m_sPath = widestr();
  m_bRawPressed = 0;
  m_bPressed = 0;
}

void linuxtouch::SetScreenSize(int32_t iWidth, int32_t iHeight) {
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  BuildMap();
}

// Maps the middle of the raw range to the middle of the screen, turned by m_iRot degrees. For
// width 800, raw x 0 to 4096 and no rotation, m_iA is 800, m_iB is 0 and m_iC is 400 * 4096 - 800
// * 2048 = 0, so raw 1024 gives 800 * 1024 / 4096 = 200.
void linuxtouch::BuildMap() {
  m_iDivisor = MAP_DIVISOR;
  // An empty raw range would divide by zero below. The zero map puts every touch at 0,0 instead.
  if (m_iWidth <= 0 || m_iHeight <= 0 || m_iXMin == m_iXMax || m_iYMin == m_iYMax) {
    m_iA = m_iB = m_iC = m_iD = m_iE = m_iF = 0;
    return;
  }
  double dTheta = m_iRot * M_PI / 180.0;
  double dSn = 4096.0 * sin(dTheta);
  double dCs = 4096.0 * cos(dTheta);
  // Ranges as 64-bit, so extreme calibrations cannot overflow.
  int64_t iDx = static_cast<int64_t>(m_iXMax) - m_iXMin;
  int64_t iDy = static_cast<int64_t>(m_iYMax) - m_iYMin;
  int32_t iXMid = static_cast<int32_t>(m_iXMin + iDx / 2);
  int32_t iYMid = static_cast<int32_t>(m_iYMin + iDy / 2);
  m_iA = static_cast<int32_t>(trunc(m_iWidth * dCs / static_cast<double>(iDx)));
  m_iB = -static_cast<int32_t>(trunc(m_iWidth * dSn / static_cast<double>(iDy)));
  m_iD = static_cast<int32_t>(trunc(m_iHeight * dSn / static_cast<double>(iDx)));
  m_iE = static_cast<int32_t>(trunc(m_iHeight * dCs / static_cast<double>(iDy)));
  // 32-bit wrapping arithmetic as on the target, without signed overflow.
  m_iC = static_cast<int32_t>(static_cast<uint32_t>(m_iWidth / 2) * 4096u -
                              (static_cast<uint32_t>(m_iA) * static_cast<uint32_t>(iXMid) +
                               static_cast<uint32_t>(m_iB) * static_cast<uint32_t>(iYMid)));
  m_iF = static_cast<int32_t>(static_cast<uint32_t>(m_iHeight / 2) * 4096u -
                              (static_cast<uint32_t>(m_iD) * static_cast<uint32_t>(iXMid) +
                               static_cast<uint32_t>(m_iE) * static_cast<uint32_t>(iYMid)));
}

void linuxtouch::CloseDevice() {
  if (m_iFd >= 0) close(m_iFd);
  m_iFd = -1;
  m_bPressed = 0;
  m_bRawPressed = 0;
  m_uRecFill = 0;
}

// The parts of one report come as separate records, so they wait in the raw fields until the sync
// record. Otherwise a press could show at the previous position. The result is not clamped to the
// screen.
void linuxtouch::HandleRecord(const uint8_t* pRec) {
  uint16_t uType = GetU16(pRec + 8);
  uint16_t uCode = GetU16(pRec + 10);
  int32_t iValue = GetI32(pRec + 12);
  if (uType == EV_ABS_TYPE) {
    if (uCode == ABS_X_CODE) m_iRawX = iValue;
    if (uCode == ABS_Y_CODE) m_iRawY = iValue;
  } else if (uType == EV_KEY_TYPE) {
    if (uCode == KEY_BTN_TOUCH || uCode == KEY_BTN_LEFT) m_bRawPressed = iValue != 0;
  } else if (uType == EV_SYN_TYPE) {
    // Signed 32-bit products as on the target, computed without overflow.
    uint32_t uX = static_cast<uint32_t>(m_iA) * static_cast<uint32_t>(m_iRawX) +
                  static_cast<uint32_t>(m_iB) * static_cast<uint32_t>(m_iRawY) + static_cast<uint32_t>(m_iC);
    uint32_t uY = static_cast<uint32_t>(m_iD) * static_cast<uint32_t>(m_iRawX) +
                  static_cast<uint32_t>(m_iE) * static_cast<uint32_t>(m_iRawY) + static_cast<uint32_t>(m_iF);
    m_iScreenX = static_cast<int32_t>(uX) / m_iDivisor;
    m_iScreenY = static_cast<int32_t>(uY) / m_iDivisor;
    m_bPressed = m_bRawPressed;
  }
}

void linuxtouch::Poll() {
  if (m_iFd < 0) {
    if (m_sPath.GetLength() == 0) return;
    const char* pszPath = syscfg::Narrow(m_sPath.c_str());
    if (!pszPath) return;
    m_iFd = open(pszPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The path is kept, so the next Poll tries again.
    if (m_iFd < 0) return;
    m_uRecFill = 0;
  }
  if (m_sPath.GetLength() == 0) {
    CloseDevice();
    return;
  }
  for (;;) {
    ssize_t iGot = read(m_iFd, m_abRec + m_uRecFill, INPUT_RECORD_LEN - m_uRecFill);
    // EAGAIN is the normal end of the loop. End of file or another error closes the device and
    // drops a held press but leaves the path, so the next Poll reopens it.
    if (iGot < 1) {
      if (iGot < 0 && (errno == EAGAIN || errno == EINTR)) return;
      puts("Error reading touchscreen");
      fflush(stdout);
      CloseDevice();
      return;
    }
    m_uRecFill += static_cast<uint32_t>(iGot);
    // A short read leaves a partial record in m_abRec, and the next read continues it, even in a
    // later Poll: after 10 bytes, 6 are asked for.
    if (m_uRecFill < INPUT_RECORD_LEN) continue;
    m_uRecFill = 0;
    HandleRecord(m_abRec);
  }
}

namespace touch {

bool Init() { return true; }

void Open(uint32_t uIdx, const wchar_t* pszPath, int32_t iRot, int32_t iXMin, int32_t iXMax, int32_t iYMin,
          int32_t iYMax) {
  DBG_ASSERT(uIdx<SCREEN_CNT);
  vTouch.Open(pszPath, iRot, iXMin, iXMax, iYMin, iYMax);
}

void Close(uint32_t uIdx) {
  DBG_ASSERT(uIdx<SCREEN_CNT);
  vTouch.Close();
}

void SetScreenSize(uint32_t uIdx, int32_t iWidth, int32_t iHeight) {
  DBG_ASSERT(uIdx<SCREEN_CNT);
  vTouch.SetScreenSize(iWidth, iHeight);
}

// The index is checked but does not choose anything: vTouch is the single source.
gesttouchsrc* GetSource(uint32_t uIdx) {
  DBG_ASSERT(uIdx<SCREEN_CNT);
  return &vTouch;
}

void Poll() { vTouch.Poll(); }

void Shutdown() {}

}  // namespace touch
