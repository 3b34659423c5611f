// Conversions between numbers, ratios, versions, durations and times of day
// and the fixed text forms of the screens, documents and data-logger
// messages; strict decimal parsing; file extensions.
//
// Every parser and formatter behaves as on the 32-bit target whatever the
// host's long: unsigned values are 32-bit and "4294967296" does not parse.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "base/latin1str.h"
#include "base/widestr.h"

namespace util {

widestr LongToText(int32_t iValue);
widestr ULongToText(uint32_t uValue);
// Exactly 8 upper-case hex digits, leading zeros kept.
widestr HexToText(uint32_t dwValue);
// Hex digits without leading zeros.
widestr HexToTextShort(uint32_t dwValue);
latin1str LongToNarrow(int32_t iValue);
latin1str ULongToNarrow(uint32_t uValue);
latin1str HexToNarrow(uint32_t dwValue);
latin1str HexToNarrowShort(uint32_t dwValue);

// Mixing ratio as "x.xx:1" or "xx.xx:1", held to 1.00..99.99.
widestr RatioToText(float fRatio);
// The value with iDecimals decimals ("%.*f").
widestr FloatToText(int iDecimals, float fValue);
// Seconds (iFields 0), minutes:seconds (1) or hours:minutes:seconds (2 and
// anything else); every field but the first has two digits.
widestr DurationToText(uint32_t uSeconds, int iFields);
// "1.36.001", or "v1.36.001" with bPrefix.
widestr VersionToText(unsigned uMajor, unsigned uMinor, unsigned uBuild, bool bPrefix);

// Lower-case text after the last "." of the file name, or the empty text.
widestr GetExtension(const wchar_t* pszPath);
latin1str GetExtensionNarrow(const char* pszPath);
// ASCII letters lowered; other characters unchanged.
widestr ToLower(const wchar_t* psz);

// Substrings; counts beyond the text are cut to it.
widestr Left(const widestr& s, unsigned uCount);
widestr Right(const widestr& s, unsigned uCount);
widestr Mid(const widestr& s, unsigned uStart, unsigned uCount);
latin1str LeftNarrow(const latin1str& s, unsigned uCount);
latin1str RightNarrow(const latin1str& s, unsigned uCount);
latin1str MidNarrow(const latin1str& s, unsigned uStart, unsigned uCount);

// Strict parsers: true when the whole text, blanks around it aside, is one
// number. ParseULong and ParseLong store the converted value also when they
// then fail on trailing text or range. NaN and infinities never parse.
bool ParseULong(const wchar_t* psz, uint32_t& uValue);
bool ParseLong(const wchar_t* psz, int32_t& iValue);
bool ParseDouble(const wchar_t* psz, double& dValue);
// Also false for zero, negatives and values outside the normal float range;
// the output is written only on success.
bool ParseFloat(const wchar_t* psz, float& fValue);

// 24-hour "hh:mm" or "hh:mm:ss" of a count of seconds (hours mod 24).
widestr ClockToText(uint32_t uSeconds, bool bWithSeconds);
// Seconds since midnight of "h", "h:mm" or "h:mm:ss"; reading stops at the
// first field that is missing or out of range.
uint32_t ParseClock(const wchar_t* psz);
// Time of day of a count of seconds: 24-hour "hh:mm[:ss]", or with b12Hour
// "h:mm[:ss]" followed by the current language's "AM" or "PM" text
// ("9:05AM", "12:00PM").
// The form the settings put in effect is declared with the settings
// (cfgsetting.h), which own it.
widestr TimeOfDayToText(uint32_t uSeconds, bool bWithSeconds, bool b12Hour);

}  // namespace util
