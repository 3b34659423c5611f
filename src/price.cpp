/*
 * Does the arithmetic and text conversion of an amount held as one int64_t count. Sums, negation
 * and integer products wrap modulo 2^64 through unsigned casts, while anything coming from a
 * double saturates through TruncToInt64. Parse and Format pass six decimals to the static
 * ParseScaled and FormatScaled, which round on decimal digits in character buffers, so no binary
 * fraction enters. Those two report failure through errno, which only Parse clears beforehand; a
 * direct caller must zero it first to tell a new error from an old one.
 */
#include "price.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <wctype.h>

#include <string>

#include "base/dbg.h"

namespace {

// Ends at 10^18, the largest power of ten an int64_t can hold.
const int64_t POW10[PRICE_POW10_CNT] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
    100000000000000000LL,
    1000000000000000000LL,
};

int64_t Pow10(uint32_t uExp) {
  DBG_ASSERT(uExp<19);
  return POW10[uExp];
}

// Truncation toward zero as the target's VFP does it: saturating, NaN 0.
int64_t TruncToInt64(double x) {
  if (x != x) return 0;
  // The literal rounds to 2^63 as a double, so every value that passes both range tests fits the
  // cast, which would otherwise be undefined.
  if (x >= 9223372036854775807.0) return INT64_MAX;
  if (x <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(x);
}

// ASCII digits only, so ParseScaled can narrow an accepted character to char without loss.
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

price price::FromScaled(int64_t llMantissa, int32_t iDecimals) {
  const int32_t iOfs = iDecimals - 6;
  if (iOfs == 0) return price(llMantissa);
  if (iOfs < 0) {
    DBG_ASSERT(-iOfs<19);
    return price(static_cast<int64_t>(static_cast<uint64_t>(llMantissa) *
                                      static_cast<uint64_t>(Pow10(static_cast<uint32_t>(-iOfs)))));
  }
  DBG_ASSERT(iOfs<19);
  // Keeps one digit more than needed, since the first dropped digit alone decides the rounding.
  // 12345678 with 7 decimals stays 12345678 here, becomes 12345683 and ends as 1234568.
  int64_t q = llMantissa / Pow10(static_cast<uint32_t>(iOfs - 1));
  q += q >= 0 ? 5 : -5;
  return price(q / 10);
}

void price::ToScaled(int64_t& llMantissa, int32_t& iDecimals) const {
  llMantissa = m_llCount;
  iDecimals = 6;
}

price price::FromDouble(double dValue) { return price(TruncToInt64(dValue * 1000000.0)); }
double price::ToDouble() const { return static_cast<double>(m_llCount) * 0.000001; }

// Unsigned subtraction keeps INT64_MIN defined: it maps to itself.
void price::Negate() { m_llCount = static_cast<int64_t>(0 - static_cast<uint64_t>(m_llCount)); }

void price::Add(const price& p) {
  m_llCount = static_cast<int64_t>(static_cast<uint64_t>(m_llCount) + static_cast<uint64_t>(p.m_llCount));
}

void price::MultiplyBy(double dFactor) {
  const double x = static_cast<double>(m_llCount) * dFactor;
  const int64_t t = TruncToInt64(x);
  const double dRest = x - static_cast<double>(t);
  // Any remainder moves the count one step outward: 10 x 0.25 = 2.5 gives 3, and -10 gives -3. The
  // limit tests keep a saturated count from overflowing; for NaN both comparisons fail and the
  // count becomes 0.
  if (dRest > 0 && t != INT64_MAX)
    m_llCount = t + 1;
  else if (dRest < 0 && t != INT64_MIN)
    m_llCount = t - 1;
  else
    m_llCount = t;
}

void price::MultiplyByInt(int64_t llFactor) {
  m_llCount = static_cast<int64_t>(static_cast<uint64_t>(m_llCount) * static_cast<uint64_t>(llFactor));
}

void price::DivideByInt(int64_t llDivisor) {
  if (llDivisor == 0 || (llDivisor == -1 && m_llCount == INT64_MIN)) return;
  m_llCount /= llDivisor;
}

// The scale cancels out, so the counts divide directly. A zero divisor gives an infinity or NaN,
// not a trap.
double price::Ratio(const price& other) const {
  return static_cast<double>(m_llCount) / static_cast<double>(other.m_llCount);
}

void price::RoundHalfAway(int32_t n) {
  const int32_t e = n + 6;
  // Steps of a millionth or finer leave nothing to round.
  if (e <= 0) return;
  const int64_t p = Pow10(static_cast<uint32_t>(e));
  const int64_t r = m_llCount % p;
  m_llCount -= r;
  // The remainder has the sign of the count, hence the two mirrored cases. With n = -2, p is
  // 10000: 1235000 leaves 5000, drops to 1230000 and goes up to 1240000.
  if (r >= 0 && 2 * r >= p) m_llCount += p;
  if (r < 0 && -2 * r >= p) m_llCount -= p;
}

void price::RoundAway(int32_t n) {
  const int32_t e = n + 6;
  if (e <= 0) return;
  const int64_t p = Pow10(static_cast<uint32_t>(e));
  const int64_t r = m_llCount % p;
  m_llCount -= r;
  if (r > 0) m_llCount += p;
  if (r < 0) m_llCount -= p;
}

bool price::Parse(const wchar_t* pszText) {
  errno = 0;
  m_llCount = ParseScaled(pszText, 6);
  return errno == 0;
}

widestr price::Format() const { return FormatScaled(m_llCount, 6, -1); }

int64_t price::ParseScaled(const wchar_t* pszText, int32_t iDecimals) {
  if (iDecimals > 19) {
    errno = EINVAL;
    return 0;
  }
  const wchar_t* p = pszText ? pszText : L"";
  while (*p && iswspace(static_cast<wint_t>(*p))) ++p;
  bool bNeg = false;
  if (*p == L'+' || *p == L'-') bNeg = *p++ == L'-';
  const wchar_t* pInt = p;
  int32_t n = 0;
  while (IsDigit(pInt[n])) ++n;
  // Leading zeros count towards this limit, which keeps the digits inside the 19 positions: with
  // six decimals, at most 13 integer digits pass.
  if (n > 19 - iDecimals) {
    errno = ERANGE;
    return bNeg ? INT64_MIN : INT64_MAX;
  }
  const wchar_t* pFrac = nullptr;  // first fraction digit, when a "." follows
  if (pInt[n] == L'.') pFrac = pInt + n + 1;
  // Accepts ".5" and "5." but not a lone point.
  if (n == 0 && !(pFrac && IsDigit(*pFrac))) {
    errno = ERANGE;
    return 0;
  }

  // 19 digit positions holding the value x 10^iDecimals, right-aligned.
  char acField[21];
  acField[0] = bNeg ? '-' : '+';
  memset(acField + 1, '0', 19);
  acField[20] = 0;
  char* pDigits = acField + 1;
  wchar_t cDecide = L'0';
  if (iDecimals < 0) {
    const int32_t nUsed = n + iDecimals;
    // Even the leading digit lies below the tenths of the result's unit, so the value rounds to 0.
    if (nUsed < 0) return 0;
    for (int32_t i = 0; i < nUsed; ++i) pDigits[19 - nUsed + i] = static_cast<char>(pInt[i]);
    cDecide = pInt[nUsed];
  } else {
    const int32_t nTotal = n + iDecimals;
    for (int32_t i = 0; i < n; ++i) pDigits[19 - nTotal + i] = static_cast<char>(pInt[i]);
    int32_t f = 0;
    if (pFrac) {
      for (; f < iDecimals && IsDigit(pFrac[f]); ++f) pDigits[19 - iDecimals + f] = static_cast<char>(pFrac[f]);
      // Only the first digit past the wanted decimals decides; later digits and trailing text are
      // ignored.
      if (f == iDecimals && IsDigit(pFrac[f])) cDecide = pFrac[f];
    }
  }
  if (cDecide >= L'5' && cDecide <= L'9') {
    // Carries through trailing nines: "0.9999995" with six decimals holds 999999 and becomes
    // 1000000.
    int32_t i = 18;
    while (i >= 0 && pDigits[i] == '9') pDigits[i--] = '0';
    if (i < 0) {
      errno = ERANGE;
      return bNeg ? INT64_MIN : INT64_MAX;
    }
    ++pDigits[i];
  }
  wchar_t awcField[21];
  for (int i = 0; i < 21; ++i) awcField[i] = static_cast<wchar_t>(acField[i]);
  // Nineteen digits can still exceed an int64_t; wcstoll then returns the nearest limit and sets
  // ERANGE.
  return wcstoll(awcField, nullptr, 10);
}

widestr price::FormatScaled(int64_t llMantissa, int32_t iScale, int32_t iWanted) {
  if (iScale > 19) {
    errno = EINVAL;
    return widestr();
  }
  char acNum[32];
  // Yields a sign and 20 zero-padded digits, one more than an int64_t needs. Splitting this text
  // avoids negating INT64_MIN, and a scale of up to 19 still leaves an integer digit.
  snprintf(acNum, sizeof acNum, "%+021lld", static_cast<long long>(llMantissa));
  const std::string sDigits(acNum + 1, 20);

  std::string sInt, sFrac;
  if (iScale <= 0) {
    sInt = sDigits + std::string(static_cast<size_t>(-iScale), '0');
  } else {
    sInt = sDigits.substr(0, static_cast<size_t>(20 - iScale));
    sFrac = sDigits.substr(static_cast<size_t>(20 - iScale));
  }

  if (iWanted < 0) {
    while (!sFrac.empty() && sFrac.back() == '0') sFrac.pop_back();
  } else if (sFrac.size() <= static_cast<size_t>(iWanted)) {
    sFrac.append(static_cast<size_t>(iWanted) - sFrac.size(), '0');
  } else {
    const char cCut = sFrac[static_cast<size_t>(iWanted)];
    sFrac.resize(static_cast<size_t>(iWanted));
    // The sign is held apart, so rounding the digits up means away from zero. 1999999 at scale 6
    // with two decimals wanted keeps "99", carries to "00" and gives "2.00".
    if (cCut >= '5') {
      // Carry through the kept fraction digits, over the point into the
      // integer digits (whose first digit is always 0, so it never overflows).
      bool bCarry = true;
      for (size_t i = sFrac.size(); bCarry && i-- > 0;) {
        if (sFrac[i] == '9') {
          sFrac[i] = '0';
        } else {
          ++sFrac[i];
          bCarry = false;
        }
      }
      for (size_t i = sInt.size(); bCarry && i-- > 0;) {
        if (sInt[i] == '9') {
          sInt[i] = '0';
        } else {
          ++sInt[i];
          bCarry = false;
        }
      }
      if (bCarry) sInt.insert(sInt.begin(), '1');
    }
  }

  // Stops before the last integer digit, so a value below one keeps its "0" before the point.
  size_t uLead = 0;
  while (uLead + 1 < sInt.size() && sInt[uLead] == '0') ++uLead;
  std::string sOut = llMantissa < 0 ? "-" : "";
  sOut += sInt.substr(uLead);
  if (!sFrac.empty()) sOut += "." + sFrac;
  return widestr::FromLatin1(sOut.c_str());
}
