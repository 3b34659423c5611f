// Touch input from a Linux input event device, read without blocking on
// every main-loop pass. Raw absolute coordinates become screen pixels through
// a calibrated affine map (rotation about the range centres, scaling of the
// raw range to the screen, 12 fraction bits).
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "winman/gesttouchsrc.h"

const uint32_t SCREEN_CNT = 1;

class linuxtouch : public gesttouchsrc {
 public:
  linuxtouch();
  ~linuxtouch() override;
  linuxtouch(const linuxtouch&) = delete;
  linuxtouch& operator=(const linuxtouch&) = delete;

  int GetTouch(int* pX, int* pY) override;
  int IsOpen() override;

  // Stores the calibration and the path; the next poll opens the device.
  void Open(const wchar_t* pszPath, int32_t iRot, int32_t iXMin, int32_t iXMax, int32_t iYMin, int32_t iYMax);
  // Empties the path and releases the touch; the next poll closes the device.
  void Close();
  void SetScreenSize(int32_t iWidth, int32_t iHeight);
  void Poll();

 private:
  void BuildMap();
  void CloseDevice();
  void HandleRecord(const uint8_t* pRec);

  widestr m_sPath;
  int m_iFd;
  int32_t m_iA, m_iB, m_iC, m_iD, m_iE, m_iF;
  int32_t m_iDivisor;
  int32_t m_iRawX, m_iRawY;
  uint8_t m_bRawPressed;
  int32_t m_iScreenX, m_iScreenY;
  uint8_t m_bPressed;
  int32_t m_iRot;
  int32_t m_iXMin, m_iXMax, m_iYMin, m_iYMax;
  int32_t m_iWidth, m_iHeight;
  // A record split across reads is completed by the next one.
  uint8_t m_abRec[16];
  uint32_t m_uRecFill;
};

namespace touch {

bool Init();
void Open(uint32_t uIdx, const wchar_t* pszPath, int32_t iRot, int32_t iXMin, int32_t iXMax, int32_t iYMin,
          int32_t iYMax);
void Close(uint32_t uIdx);
void SetScreenSize(uint32_t uIdx, int32_t iWidth, int32_t iHeight);
gesttouchsrc* GetSource(uint32_t uIdx);
void Poll();
void Shutdown();

}  // namespace touch
