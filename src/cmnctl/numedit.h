// A number edit: a floating-point value in a range, shown with a number of
// decimals, typed on the keypad with a limit on the digits before the
// point. The text is read and written in the C numeric locale, whatever
// the process's locale, and is as long as the formatted number needs.
//
//   cmnctl::numedit m_ratio(pMan, uOrient, this, ID_RATIO);
//   m_ratio.SetRange(0.0f, 255.0f);    // 3 digits before the point
//   m_ratio.SetDecimals(0);
//   m_ratio.SetValue(fRatio);
//   ... on EDIT_DONE (ID_RATIO, x): fRatio = m_ratio.GetValue();
#pragma once

#include <stdint.h>

#include "cmnctl/editbase.h"

namespace cmnctl {

class numedit : public editbase {
 public:
  // 0 to 10000, 4 digits, 1 decimal: reads "0.0".
  numedit(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  void SetValue(float fValue);
  // The typed text taken first.
  float GetValue();
  // Ignored unless min <= max; the digits before the point follow the
  // larger magnitude.
  void SetRange(float fMin, float fMax);
  void SetDecimals(uint32_t uDecimals);
  // Zero-padded to the digit count, negative values with their sign.
  void SetSignMode(bool bSign);

  uint32_t GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) override;
  void FormatValue() override;
  void ParseText() override;
  void ConfigureKeypad() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  float GetMinimum() const { return m_fMin; }
  float GetMaximum() const { return m_fMax; }
  uint32_t GetIntegerDigits() const { return m_uIntDigits; }
  uint32_t GetDecimals() const { return m_uDecimals; }

 private:
  float Clamp(float f) const;

  uint8_t m_bModified;
  uint8_t m_bSignMode;
  float m_fValue;
  float m_fMin;
  float m_fMax;
  uint32_t m_uIntDigits;
  uint32_t m_uDecimals;
};

}  // namespace cmnctl
