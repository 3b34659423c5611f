// Money: a signed 64-bit count of millionths of the currency unit, so that
// prices in any currency with up to six decimals are exact and compare as
// integers. Stored in documents as the decimal text of Format, read back
// with Parse.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "base/widestr.h"

constexpr uint32_t PRICE_POW10_CNT = 19;

class price {
 public:
  price() : m_llCount(0) {}
  explicit price(int64_t llCount) : m_llCount(llCount) {}

  // mantissa x 10^-decimals, rounded half away from zero to a millionth.
  static price FromScaled(int64_t llMantissa, int32_t iDecimals);
  void ToScaled(int64_t& llMantissa, int32_t& iDecimals) const;
  // x 1,000,000 truncated toward zero; out of range saturates, NaN gives 0.
  static price FromDouble(double dValue);
  double ToDouble() const;

  void Negate();
  void Add(const price& p);
  // Rounded away from zero to a whole millionth.
  void MultiplyBy(double dFactor);
  void MultiplyByInt(int64_t llFactor);
  // Truncating; a divisor of 0 (or -1 of the smallest count) leaves the
  // count as it is instead of trapping.
  void DivideByInt(int64_t llDivisor);
  double Ratio(const price& other) const;

  bool Equals(const price& p) const { return m_llCount == p.m_llCount; }
  bool Less(const price& p) const { return m_llCount < p.m_llCount; }

  // To a multiple of 10^n units (n = -2: hundredths): half away from zero,
  // or any remainder away from zero.
  void RoundHalfAway(int32_t n);
  void RoundAway(int32_t n);

  // Stores ParseScaled(text, 6), also on failure; true when errno stayed 0.
  bool Parse(const wchar_t* pszText);
  // The shortest decimal text: "0", "1.5", "-0.25".
  widestr Format() const;

  // Decimal text to a mantissa with iDecimals decimals; errors via errno
  // (EINVAL more than 19 decimals, ERANGE no digits or too many).
  static int64_t ParseScaled(const wchar_t* pszText, int32_t iDecimals);
  // The mantissa read with iScale decimals, written with iWanted decimals
  // (below 0: the shortest form).
  static widestr FormatScaled(int64_t llMantissa, int32_t iScale, int32_t iWanted);

  int64_t GetCount() const { return m_llCount; }

 private:
  int64_t m_llCount;
};
