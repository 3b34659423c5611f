// A fixed-point number edit for 64-bit scaled values such as prices: the
// value is a count of 10^-scale units, shown with its own number of
// decimals (a negative count strips trailing zeros), written and read by
// the price functions.
//
//   numfixededit m_price(pMan, uOrient, this, ID_PRICE);
//   m_price.SetValueScale(6);           // millionths, as a price holds
//   m_price.SetDisplayDecimals(2);
//   m_price.SetValue(p.GetCount());     // 1500000 shows "1.50"
#pragma once

#include <stdint.h>

#include "cmnctl/editbase.h"

class numfixededit : public cmnctl::editbase {
 public:
  // 0 to 9999, no decimals.
  numfixededit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  void SetValue(int64_t llValue);
  // The typed text taken first.
  int64_t GetValue();
  // Ignored when max < min.
  void SetRange(int64_t llMin, int64_t llMax);
  void SetDisplayDecimals(int32_t iDecimals);
  void SetValueScale(int32_t iDecimals);

  uint32_t GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) override;
  void FormatValue() override;
  void ParseText() override;
  void ConfigureKeypad() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

 private:
  int64_t Clamp(int64_t ll) const;

  uint8_t m_bModified;
  int64_t m_llValue;
  int64_t m_llMin;
  int64_t m_llMax;
  int32_t m_iShownDecimals;
  int32_t m_iValueDecimals;
};
