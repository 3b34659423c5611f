/*
 * Turns numbers, ratios, durations and clock times into text, reads decimal text back, and cuts
 * and lowers strings. Whole numbers are formatted by numtext, whose ASCII buffer is then widened
 * or copied into a narrow string; times are written digit by digit through a moving pointer into
 * stack arrays. The integer parsers and ParseClock rest on ConvertDecimal, which reports sign and
 * range separately so that each caller applies its own limits. No function keeps state between
 * calls, but the 12-hour form also reads the phrase table.
 */
#include "base/util.h"

#include <errno.h>
#include <stdio.h>
#include <wctype.h>

#include <cmath>
#include <vector>

#include "base/phrasetable.h"

namespace util {

namespace {

// Suffixes of the 12-hour clock in the text tables.
constexpr uint32_t TEXT_AM = 310;
constexpr uint32_t TEXT_PM = 311;

// Widens an ASCII text made by the narrow formatter.
widestr Widen(const char* psz) { return widestr::FromLatin1(psz); }

void FormatHex(char* psz, uint32_t dwValue, bool bShort) {
  static const char DIGITS[] = "0123456789ABCDEF";
  int iDigits = 8;
  if (bShort) {
    // Starting at one digit makes zero print as "0". The bound of 8 keeps the shift below 32,
    // where it would be undefined. 0x1A3 shifted by 4, 8 and 12 gives 0x1A, 1 and 0, so it takes
    // three digits.
    iDigits = 1;
    while (iDigits < 8 && (dwValue >> (4 * iDigits)) != 0) ++iDigits;
  }
  for (int i = 0; i < iDigits; ++i) psz[i] = DIGITS[(dwValue >> (4 * (iDigits - 1 - i))) & 0xF];
  psz[iDigits] = 0;
}

// One 32-bit number in one of the fixed text forms, as ASCII: every wide
// and narrow number-to-text function formats through it.
enum numform { NUM_SIGNED, NUM_UNSIGNED, NUM_HEX, NUM_HEX_SHORT };
struct numtext {
  numtext(numform eForm, uint32_t uBits) {
    // The bits go back through int32_t before widening to long, so 0xFFFFFFFF prints as -1 even
    // where long has 64 bits.
    if (eForm == NUM_SIGNED)
      snprintf(sz, sizeof sz, "%ld", static_cast<long>(static_cast<int32_t>(uBits)));
    else if (eForm == NUM_UNSIGNED)
      snprintf(sz, sizeof sz, "%lu", static_cast<unsigned long>(uBits));
    else
      FormatHex(sz, uBits, eForm == NUM_HEX_SHORT);
  }
  // The longest text is "-2147483648", 11 characters and the terminator.
  char sz[16];
};

// Two digits with a leading zero.
void Put2(wchar_t*& p, uint32_t u) {
  *p++ = static_cast<wchar_t>(L'0' + u / 10 % 10);
  *p++ = static_cast<wchar_t>(L'0' + u % 10);
}

// Decimal digits without leading zeros.
void PutDecimal(wchar_t*& p, uint32_t u) {
  // Ten digits hold 4294967295, the largest value. They come out lowest first and are copied in
  // reverse; p ends just after the last one and no terminator is written.
  wchar_t sz[10];
  int i = 0;
  // The test comes last so that 0 still gives one digit.
  do {
    sz[i++] = static_cast<wchar_t>(L'0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (i > 0) *p++ = sz[--i];
}

const wchar_t* SkipSpace(const wchar_t* p) {
  while (*p != 0 && iswspace(static_cast<wint_t>(*p))) ++p;
  return p;
}

// The decimal conversion of wcstoul and wcstol as they behave where long is
// 32 bits: blanks and a sign are skipped; *ppEnd is psz when no digit was
// read; bRange is set when the magnitude does not fit. The magnitude is
// returned saturated at 2^32 and bNegative tells the sign.
uint64_t ConvertDecimal(const wchar_t* psz, const wchar_t** ppEnd, bool& bNegative, bool& bRange) {
  const wchar_t* p = SkipSpace(psz);
  bNegative = false;
  bRange = false;
  // One sign at most is taken, so "+-5" has no digit after its sign and counts as no number.
  if (*p == L'+' || *p == L'-') {
    bNegative = *p == L'-';
    ++p;
  }
  if (*p < L'0' || *p > L'9') {
    *ppEnd = psz;
    return 0;
  }
  uint64_t qwValue = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    qwValue = qwValue * 10 + static_cast<uint64_t>(*p - L'0');
    // Holding the value at 2^32 keeps the next multiplication by ten far from 64-bit overflow,
    // however many digits follow. The loop still runs on, so that *ppEnd lands behind the whole
    // number.
    if (qwValue > 0xFFFFFFFFull) {
      bRange = true;
      qwValue = 0x100000000ull;
    }
  }
  *ppEnd = p;
  return qwValue;
}

// wcstoul base 10 with a 32-bit unsigned long: out of range gives the
// maximum; a minus sign negates modulo 2^32.
uint32_t ConvertULong(const wchar_t* psz, const wchar_t** ppEnd, bool& bRange) {
  bool bNegative;
  uint64_t qwValue = ConvertDecimal(psz, ppEnd, bNegative, bRange);
  // Range is tested before the sign: "-4294967296" gives the maximum too, while "-1" is in range
  // and gives 4294967295.
  if (bRange) return 0xFFFFFFFFu;
  uint32_t uValue = static_cast<uint32_t>(qwValue);
  return bNegative ? 0u - uValue : uValue;
}

bool OnlySpaceLeft(const wchar_t* p) { return *SkipSpace(p) == 0; }

}  // namespace

// The temporary numtext lives until the end of the full expression, so its buffer is still valid
// while the string is built from it.
widestr LongToText(int32_t iValue) { return Widen(numtext(NUM_SIGNED, static_cast<uint32_t>(iValue)).sz); }
widestr ULongToText(uint32_t uValue) { return Widen(numtext(NUM_UNSIGNED, uValue).sz); }
widestr HexToText(uint32_t dwValue) { return Widen(numtext(NUM_HEX, dwValue).sz); }
widestr HexToTextShort(uint32_t dwValue) { return Widen(numtext(NUM_HEX_SHORT, dwValue).sz); }
latin1str LongToNarrow(int32_t iValue) { return latin1str(numtext(NUM_SIGNED, static_cast<uint32_t>(iValue)).sz); }
latin1str ULongToNarrow(uint32_t uValue) { return latin1str(numtext(NUM_UNSIGNED, uValue).sz); }
latin1str HexToNarrow(uint32_t dwValue) { return latin1str(numtext(NUM_HEX, dwValue).sz); }
latin1str HexToNarrowShort(uint32_t dwValue) { return latin1str(numtext(NUM_HEX_SHORT, dwValue).sz); }

// Hundredths rounded half up in float arithmetic, as the ratio sliders
// compute them; a ratio that is not a number shows as the lowest ratio.
widestr RatioToText(float fRatio) {
  uint32_t uHundredths;
  // Written as a negated comparison because NaN fails every comparison: it lands here and never
  // reaches the cast to an integer, which would be undefined for it.
  if (!(fRatio >= 1.0f)) {
    uHundredths = 100;
  } else if (fRatio > 99.99f) {
    uHundredths = 9999;
  } else {
    const float fScaled = fRatio * 100.0f;
    // The cast drops the fraction, so adding 0.5 rounds: 12.346 scales to about 1234.6, becomes
    // 1235 and reads "12.35:1".
    uHundredths = static_cast<uint32_t>(fScaled + 0.5f);
  }
  // Exactly enough for "99.99:1" and its terminator, which is why the value must be held to 9999
  // first.
  wchar_t sz[8];
  wchar_t* p = sz;
  if (uHundredths / 1000 != 0) *p++ = static_cast<wchar_t>(L'0' + uHundredths / 1000);
  *p++ = static_cast<wchar_t>(L'0' + uHundredths / 100 % 10);
  *p++ = L'.';
  *p++ = static_cast<wchar_t>(L'0' + uHundredths / 10 % 10);
  *p++ = static_cast<wchar_t>(L'0' + uHundredths % 10);
  *p++ = L':';
  *p++ = L'1';
  *p = 0;
  return widestr(sz);
}

widestr FloatToText(int iDecimals, float fValue) {
  const double dValue = fValue;
  // The first call only measures. The length depends on iDecimals and on the magnitude, which can
  // reach 39 digits before the point, so a fixed array would not do.
  int iLength = snprintf(nullptr, 0, "%.*f", iDecimals, dValue);
  if (iLength < 0) return widestr();
  std::vector<char> vText(static_cast<size_t>(iLength) + 1);
  snprintf(vText.data(), vText.size(), "%.*f", iDecimals, dValue);
  return Widen(vText.data());
}

// The first field carries the whole remaining count, so 65 minutes with two
// fields read 65:00 rather than wrapping.
widestr DurationToText(uint32_t uSeconds, int iFields) {
  if (iFields < 0 || iFields > 2) iFields = 2;
  uint32_t auField[3];
  uint32_t uCount = uSeconds;
  // Fields are split off from the last to the first. 3725 seconds with iFields 2 leaves 5, then 2,
  // then 1 and reads "1:02:05"; with iFields 1 it reads "62:05".
  for (int i = iFields; i > 0; --i) {
    auField[i] = uCount % 60;
    uCount /= 60;
  }
  auField[0] = uCount;
  wchar_t sz[20];
  wchar_t* p = sz;
  PutDecimal(p, auField[0]);
  for (int i = 1; i <= iFields; ++i) {
    *p++ = L':';
    Put2(p, auField[i]);
  }
  *p = 0;
  return widestr(sz);
}

widestr VersionToText(unsigned uMajor, unsigned uMinor, unsigned uBuild, bool bPrefix) {
  char sz[40];
  // The widths are minimums, so larger parts are written whole. Three ten-digit parts with prefix
  // and points take 33 characters, within the array.
  snprintf(sz, sizeof sz, bPrefix ? "v%u.%02u.%03u" : "%u.%02u.%03u", uMajor, uMinor, uBuild);
  return Widen(sz);
}

widestr GetExtension(const wchar_t* pszPath) {
  if (pszPath == nullptr) return widestr();
  const wchar_t* pDot = nullptr;
  for (const wchar_t* p = pszPath; *p != 0; ++p) {
    if (*p == L'.') pDot = p;
    // A slash drops the dot seen so far, so a dot in a folder name does not count: "a.b/file" has
    // no extension.
    if (*p == L'/') pDot = nullptr;
  }
  if (pDot == nullptr) return widestr();
  return ToLower(pDot + 1);
}

latin1str GetExtensionNarrow(const char* pszPath) {
  if (pszPath == nullptr) return latin1str();
  const char* pDot = nullptr;
  for (const char* p = pszPath; *p != 0; ++p) {
    if (*p == '.') pDot = p;
    if (*p == '/') pDot = nullptr;
  }
  if (pDot == nullptr) return latin1str();
  latin1str s(pDot + 1);
  unsigned uLength = s.GetLength();
  if (uLength == 0) return s;
  char* pBuf = s.GetBuffer(uLength);
  for (unsigned u = 0; u < uLength; ++u) {
    // A plain range test rather than tolower keeps the result independent of the locale and leaves
    // bytes above 127 alone.
    if (pBuf[u] >= 'A' && pBuf[u] <= 'Z') pBuf[u] = static_cast<char>(pBuf[u] - 'A' + 'a');
  }
  s.ReleaseBuffer(uLength);
  return s;
}

widestr ToLower(const wchar_t* psz) {
  widestr s(psz);
  unsigned uLength = s.GetLength();
  if (uLength == 0) return s;
  // GetBuffer gives s a block of its own, so other strings that share the text do not change with
  // it.
  wchar_t* pBuf = s.GetBuffer(uLength);
  for (unsigned u = 0; u < uLength; ++u) {
    if (pBuf[u] >= L'A' && pBuf[u] <= L'Z') pBuf[u] = pBuf[u] - L'A' + L'a';
  }
  s.ReleaseBuffer(uLength);
  return s;
}

widestr Left(const widestr& s, unsigned uCount) { return widestr(s.c_str(), uCount); }

widestr Right(const widestr& s, unsigned uCount) {
  unsigned uLength = s.GetLength();
  // Tested first because the subtraction below is unsigned and would wrap. For "hello" and 2 the
  // copy starts at offset 3 and gives "lo".
  if (uCount >= uLength) return s;
  return widestr(s.c_str() + (uLength - uCount));
}

widestr Mid(const widestr& s, unsigned uStart, unsigned uCount) {
  // A start beyond the text would point past the terminator. An excessive uCount needs no test, as
  // the counted constructor cuts it.
  if (uStart >= s.GetLength()) return widestr();
  return widestr(s.c_str() + uStart, uCount);
}

latin1str LeftNarrow(const latin1str& s, unsigned uCount) { return latin1str(s.c_str(), uCount); }

latin1str RightNarrow(const latin1str& s, unsigned uCount) {
  unsigned uLength = s.GetLength();
  if (uCount >= uLength) return s;
  return latin1str(s.c_str() + (uLength - uCount));
}

latin1str MidNarrow(const latin1str& s, unsigned uStart, unsigned uCount) {
  if (uStart >= s.GetLength()) return latin1str();
  return latin1str(s.c_str() + uStart, uCount);
}

bool ParseULong(const wchar_t* psz, uint32_t& uValue) {
  if (psz == nullptr) return false;
  const wchar_t* pEnd;
  bool bRange;
  uValue = ConvertULong(psz, &pEnd, bRange);
  // uValue is already written here: "12abc" stores 12 and then fails on the text left over.
  if (bRange || pEnd == psz) return false;
  return OnlySpaceLeft(pEnd);
}

bool ParseLong(const wchar_t* psz, int32_t& iValue) {
  if (psz == nullptr) return false;
  const wchar_t* pEnd;
  bool bNegative, bRange;
  uint64_t qwMagnitude = ConvertDecimal(psz, &pEnd, bNegative, bRange);
  if (bNegative) {
    // The negative side reaches one further than the positive one. The negation is done in 64 bits
    // because 2147483648 itself does not fit an int32_t.
    if (qwMagnitude > 0x80000000ull) bRange = true;
    iValue = bRange ? INT32_MIN : static_cast<int32_t>(0 - static_cast<int64_t>(qwMagnitude));
  } else {
    if (qwMagnitude > 0x7FFFFFFFull) bRange = true;
    iValue = bRange ? INT32_MAX : static_cast<int32_t>(qwMagnitude);
  }
  if (bRange || pEnd == psz) return false;
  return OnlySpaceLeft(pEnd);
}

// A value that is not finite is never stored: documents come from USB sticks
// and a NaN would pass every later range clamp.
bool ParseDouble(const wchar_t* psz, double& dValue) {
  if (psz == nullptr) return false;
  wchar_t* pEnd;
  // wcstod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise be taken for this call's.
  errno = 0;
  const double d = wcstod(psz, &pEnd);
  const int iErr = errno;
  if (!std::isfinite(d)) return false;
  dValue = d;
  // Overflow has already left as an infinity, so ERANGE here means underflow. That result, or the
  // 0 of a text without a number, is stored although the call fails.
  if (iErr == ERANGE || pEnd == psz) return false;
  return OnlySpaceLeft(pEnd);
}

bool ParseFloat(const wchar_t* psz, float& fValue) {
  double d;
  if (!ParseDouble(psz, d)) return false;
  // The largest and the smallest normal float, compared as doubles before the cast, which is
  // undefined for a value out of float range.
  if (d > 3.4028234663852886e38 || d < 1.1754943508222875e-38) return false;
  fValue = static_cast<float>(d);
  return true;
}

widestr ClockToText(uint32_t uSeconds, bool bWithSeconds) {
  wchar_t sz[12];
  wchar_t* p = sz;
  // 90061 seconds are 25 hours, 1 minute and 1 second; the hours wrap and the text is "01:01:01".
  Put2(p, uSeconds / 3600 % 24);
  *p++ = L':';
  Put2(p, uSeconds / 60 % 60);
  if (bWithSeconds) {
    *p++ = L':';
    Put2(p, uSeconds % 60);
  }
  *p = 0;
  return widestr(sz);
}

uint32_t ParseClock(const wchar_t* psz) {
  if (psz == nullptr) return 0;
  const wchar_t* pEnd;
  bool bRange;
  uint32_t uHours = ConvertULong(psz, &pEnd, bRange);
  if (bRange || pEnd == psz) return 0;
  // Hours wrap instead of failing: "25:30" gives 3600 + 1800 = 5400.
  uint32_t uSeconds = uHours % 24 * 3600;
  if (*pEnd != L':') return uSeconds;
  const wchar_t* p = pEnd + 1;
  uint32_t uMinutes = ConvertULong(p, &pEnd, bRange);
  // A bad field keeps what was read before it, so "7:75" gives 25200, the seven hours alone.
  if (bRange || pEnd == p || uMinutes > 59) return uSeconds;
  uSeconds += uMinutes * 60;
  if (*pEnd != L':') return uSeconds;
  p = pEnd + 1;
  uint32_t uSecs = ConvertULong(p, &pEnd, bRange);
  if (bRange || pEnd == p || uSecs >= 60) return uSeconds;
  return uSeconds + uSecs;
}

widestr TimeOfDayToText(uint32_t uSeconds, bool bWithSeconds, bool b12Hour) {
  uint32_t uTime = uSeconds % 86400;
  bool bAfternoon = false;
  // The half of the day is noted before 12 hours are taken off, since uTime no longer shows it
  // afterwards. 13:05 is 47100 seconds, leaves 3900 and reads "1:05" with the PM text.
  if (b12Hour && uTime >= 43200) {
    bAfternoon = true;
    uTime -= 43200;
  }
  const uint32_t uHours = uTime / 3600 % 24;
  wchar_t sz[12];
  wchar_t* p = sz;
  if (b12Hour) {
    // Hour 0 of either half is written as 12, for midnight and noon alike.
    PutDecimal(p, uHours == 0 ? 12 : uHours);
  } else {
    Put2(p, uHours);
  }
  *p++ = L':';
  Put2(p, uTime / 60 % 60);
  if (bWithSeconds) {
    *p++ = L':';
    Put2(p, uTime % 60);
  }
  *p = 0;
  widestr s(sz);
  if (b12Hour) s += vPhraseTable.GetText(bAfternoon ? TEXT_PM : TEXT_AM);
  return s;
}

}  // namespace util
