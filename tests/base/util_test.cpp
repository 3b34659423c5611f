/*
 * Checks the text helpers in both directions: numbers, ratios, durations and clock times are
 * formatted, and text is parsed back into numbers. The formatters return string objects that are
 * compared as whole texts. The number parsers return success and write through a reference, and
 * the tables record what that output holds after a failure too, because the parsers differ there.
 * The clock parser returns seconds directly and has no failure result.
 */
#include "base/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/phrasetable.h"

namespace {

std::wstring W(const widestr& s) { return std::wstring(s.c_str()); }

}  // namespace

TEST(UtilFormat, IntegerTexts) {
  EXPECT_EQ(W(util::LongToText(0)), L"0");
  EXPECT_EQ(W(util::LongToText(-1000000000)), L"-1000000000");
  // INT32_MIN has no positive counterpart in 32 bits, so a formatter that simply negated the value
  // would fail here.
  EXPECT_EQ(W(util::LongToText(INT32_MIN)), L"-2147483648");
  EXPECT_EQ(W(util::LongToText(INT32_MAX)), L"2147483647");
  EXPECT_EQ(W(util::ULongToText(4294967295u)), L"4294967295");
  EXPECT_EQ(W(util::HexToText(26)), L"0000001A");
  EXPECT_EQ(W(util::HexToText(0xDEADBEEF)), L"DEADBEEF");
  // The short form drops the leading zeros of the eight-digit form but keeps one digit for 0.
  EXPECT_EQ(W(util::HexToTextShort(26)), L"1A");
  EXPECT_EQ(W(util::HexToTextShort(0)), L"0");
  EXPECT_EQ(std::string(util::LongToNarrow(-42).c_str()), "-42");
  EXPECT_EQ(std::string(util::ULongToNarrow(42).c_str()), "42");
  EXPECT_EQ(std::string(util::HexToNarrow(0xABC).c_str()), "00000ABC");
  EXPECT_EQ(std::string(util::HexToNarrowShort(0xABC).c_str()), "ABC");
}

// The ratio is held between 1.00 and 99.99, with NaN going to the lower end and infinity to the
// upper. Rounding to two decimals can add a digit, as 9.999 becomes 10.00.
TEST(UtilFormat, RatioText) {
  struct {
    float fRatio;
    const wchar_t* pszText;
  } const aCase[] = {
      {0.5f, L"1.00:1"},    {1.0f, L"1.00:1"},    {12.0f, L"12.00:1"}, {99.99f, L"99.99:1"},
      {150.0f, L"99.99:1"}, {7.25f, L"7.25:1"},   {5.255f, L"5.26:1"}, {9.999f, L"10.00:1"},
      {-3.0f, L"1.00:1"},   {NAN, L"1.00:1"},     {INFINITY, L"99.99:1"},
  };
  for (const auto& c : aCase) EXPECT_EQ(W(util::RatioToText(c.fRatio)), c.pszText) << c.fRatio;
}

// A value exactly halfway goes to the even digit, so 2.5 without decimals is 2. The minus sign
// survives rounding to zero (-0.0), and a carry widens the text (9.96 to 10.0).
TEST(UtilFormat, FloatText) {
  struct {
    int iDecimals;
    float fValue;
    const wchar_t* pszText;
  } const aCase[] = {
      {1, 9.96f, L"10.0"}, {2, 2.5f, L"2.50"}, {0, 2.5f, L"2"}, {1, -0.01f, L"-0.0"}, {3, -1.25f, L"-1.250"},
      {0, 16777216.0f, L"16777216"},
  };
  for (const auto& c : aCase) EXPECT_EQ(W(util::FloatToText(c.iDecimals, c.fValue)), c.pszText) << c.fValue;
}

// iFields is the number of two-digit fields after the first: 0 gives seconds, 1 gives minutes and
// seconds, 2 adds hours. The values -1 and 5 act like 2. The first field takes the whole
// remainder, so 65535 with one field is 1092 minutes (65520 seconds) and 15.
TEST(UtilFormat, DurationText) {
  struct {
    uint32_t uSeconds;
    int iFields;
    const wchar_t* pszText;
  } const aCase[] = {
      {65, 1, L"1:05"},        {5, 1, L"0:05"},        {3725, 2, L"1:02:05"}, {7, 0, L"7"},
      {3725, 5, L"1:02:05"},   {3725, -1, L"1:02:05"}, {0, 2, L"0:00:00"},    {3600, 1, L"60:00"},
      {65535, 1, L"1092:15"},  {90, 0, L"90"},
  };
  for (const auto& c : aCase) {
    EXPECT_EQ(W(util::DurationToText(c.uSeconds, c.iFields)), c.pszText) << c.uSeconds << "/" << c.iFields;
  }
}

// The second number is padded to two digits and the third to three. These are minimum widths, so
// 1234 keeps its four digits.
TEST(UtilFormat, VersionText) {
  EXPECT_EQ(W(util::VersionToText(1, 36, 1, true)), L"v1.36.001");
  EXPECT_EQ(W(util::VersionToText(1, 36, 1, false)), L"1.36.001");
  EXPECT_EQ(W(util::VersionToText(0, 5, 1234, false)), L"0.05.1234");
  // Longer than the usual ten characters: the whole text, never cut.
  EXPECT_EQ(W(util::VersionToText(12, 345, 6789, true)), L"v12.345.6789");
}

// The extension is what follows the last dot of the last path component, so the dot in /dir.d/file
// does not count, while .hidden is an extension as a whole. Lower-casing touches ASCII letters and
// leaves Ä as it is.
TEST(UtilFormat, Extension) {
  struct {
    const wchar_t* pszPath;
    const wchar_t* pszExt;
  } const aCase[] = {
      {L"/usb/IMAGE.PNG", L"png"}, {L"/dir.d/file", L""}, {L"file.", L""},  {L"a.tar.Gz", L"gz"},
      {L"noext", L""},             {L".hidden", L"hidden"}, {L"/x/y.Ä", L"Ä"}, {nullptr, L""},
  };
  for (const auto& c : aCase) EXPECT_EQ(W(util::GetExtension(c.pszPath)), c.pszExt);
  EXPECT_EQ(std::string(util::GetExtensionNarrow("/usb/Brand.BRAND").c_str()), "brand");
  EXPECT_EQ(std::string(util::GetExtensionNarrow("/a.b/c").c_str()), "");
}

// Counts that reach past the end are cut to what is there: Mid from 4 for 30 gives the last two
// characters. A start past the end gives empty text.
TEST(UtilFormat, Substrings) {
  widestr s(L"abcdef");
  EXPECT_EQ(W(util::Left(s, 2)), L"ab");
  EXPECT_EQ(W(util::Left(s, 20)), L"abcdef");
  EXPECT_EQ(W(util::Right(s, 2)), L"ef");
  EXPECT_EQ(W(util::Right(s, 20)), L"abcdef");
  EXPECT_EQ(W(util::Mid(s, 2, 3)), L"cde");
  EXPECT_EQ(W(util::Mid(s, 4, 30)), L"ef");
  EXPECT_EQ(W(util::Mid(s, 9, 1)), L"");
  latin1str n("abcdef");
  EXPECT_EQ(std::string(util::LeftNarrow(n, 3).c_str()), "abc");
  EXPECT_EQ(std::string(util::RightNarrow(n, 1).c_str()), "f");
  EXPECT_EQ(std::string(util::MidNarrow(n, 1, 2).c_str()), "bc");
  EXPECT_EQ(W(util::ToLower(L"MiXeD ÄB")), L"mixed Äb");
}

// Blanks around the number are accepted, other trailing text is not, but the digits before it are
// still written. A minus sign wraps modulo 2^32, so -4294967295 gives 1; a magnitude above
// 4294967295 fails and writes the maximum. Null text leaves the output alone.
TEST(UtilParse, ULong) {
  struct {
    const wchar_t* pszText;
    bool bOk;
    uint32_t uValue;  // the output afterwards: start value 7, or what was converted
  } const aCase[] = {
      {L" 42 ", true, 42},
      {L"\t42\n", true, 42},
      {L"42x", false, 42},
      {L"", false, 0},
      {L"   ", false, 0},
      {L"x", false, 0},
      {L"-1", true, 4294967295u},
      {L"+5", true, 5},
      {L"4294967295", true, 4294967295u},
      {L"4294967296", false, 4294967295u},
      {L"99999999999999999999", false, 4294967295u},
      {L"-4294967295", true, 1},
      {L"-4294967296", false, 4294967295u},
      {L"4 2", false, 4},
      {L"0x10", false, 0},
      {L"-", false, 0},
      {nullptr, false, 7},
  };
  for (const auto& c : aCase) {
    uint32_t uValue = 7;
    EXPECT_EQ(util::ParseULong(c.pszText, uValue), c.bOk) << (c.pszText ? c.pszText : L"(null)");
    EXPECT_EQ(uValue, c.uValue) << (c.pszText ? c.pszText : L"(null)");
  }
}

// Out of range, the output gets the nearer limit while the result is false, so a caller must test
// the result before using the value.
TEST(UtilParse, Long) {
  struct {
    const wchar_t* pszText;
    bool bOk;
    int32_t iValue;
  } const aCase[] = {
      {L"-2147483648", true, INT32_MIN}, {L"2147483647", true, INT32_MAX}, {L"2147483648", false, INT32_MAX},
      {L"-2147483649", false, INT32_MIN}, {L" -12 ", true, -12},           {L"12a", false, 12},
      {L"", false, 0},
  };
  for (const auto& c : aCase) {
    int32_t iValue = 7;
    EXPECT_EQ(util::ParseLong(c.pszText, iValue), c.bOk) << c.pszText;
    EXPECT_EQ(iValue, c.iValue) << c.pszText;
  }
}

// Overflow such as 1e400 is treated like a written infinity: the output stays as it was. A finite
// number before bad text is written even though the call fails.
TEST(UtilParse, Double) {
  struct {
    const wchar_t* pszText;
    bool bOk;
    double dValue;  // output afterwards; non-finite values leave the start value 7
  } const aCase[] = {
      {L"2.5", true, 2.5},     {L" -1e3 ", true, -1000}, {L"1.5x", false, 1.5}, {L"", false, 0},
      {L"nan", false, 7},      {L"-NAN", false, 7},      {L"inf", false, 7},    {L"-infinity", false, 7},
      {L"1e400", false, 7},    {L".5", true, 0.5},       {L"abc", false, 0},
  };
  for (const auto& c : aCase) {
    double dValue = 7;
    EXPECT_EQ(util::ParseDouble(c.pszText, dValue), c.bOk) << c.pszText;
    EXPECT_EQ(dValue, c.dValue) << c.pszText;
  }
}

// Stricter than the double parser: zero, negative and subnormal values fail as well. 1e-40 is
// below the smallest normal float, about 1.18e-38, and 1e39 is above the largest, about 3.40e38.
// On failure the output keeps its old value, even for 2.5 kg.
TEST(UtilParse, Float) {
  struct {
    const wchar_t* pszText;
    bool bOk;
  } const aCase[] = {
      {L"0", false},   {L"-1.5", false}, {L"1e-40", false}, {L"2.5", true},    {L"1e39", false},
      {L"nan", false}, {L"inf", false},  {L"3.4e38", true}, {L"1.2e-38", true}, {L"2.5 kg", false},
  };
  for (const auto& c : aCase) {
    float fValue = 7.0f;
    EXPECT_EQ(util::ParseFloat(c.pszText, fValue), c.bOk) << c.pszText;
    if (!c.bOk) {
      EXPECT_EQ(fValue, 7.0f) << c.pszText;
    }
  }
  float fValue = 0;
  ASSERT_TRUE(util::ParseFloat(L"2.5", fValue));
  EXPECT_EQ(fValue, 2.5f);
}

// Every formatted value parses back to itself.
TEST(UtilParse, FormatRoundTrips) {
  const uint32_t auValue[] = {0, 1, 42, 65535, 2147483648u, 4294967295u};
  for (uint32_t u : auValue) {
    uint32_t uBack = 0;
    EXPECT_TRUE(util::ParseULong(util::ULongToText(u), uBack));
    EXPECT_EQ(uBack, u);
  }
  const int32_t aiValue[] = {INT32_MIN, -1000000000, -1, 0, 1, INT32_MAX};
  for (int32_t i : aiValue) {
    int32_t iBack = 0;
    EXPECT_TRUE(util::ParseLong(util::LongToText(i), iBack));
    EXPECT_EQ(iBack, i);
  }
  // These are positive because ParseFloat rejects the rest. The fractions are multiples of 1/8, so
  // four decimals hold them exactly.
  const float afValue[] = {0.125f, 1.5f, 12.75f, 1234.5f, 3.0e38f};
  for (float f : afValue) {
    float fBack = 0;
    EXPECT_TRUE(util::ParseFloat(util::FloatToText(4, f), fBack)) << f;
    EXPECT_EQ(fBack, f);
  }
  // 37 shares no factor with 60, so the steps reach every second of the minute. Without seconds in
  // the text the remainder is lost: 37 prints as 00:00 and reads back as 0.
  for (uint32_t u = 0; u < 86400; u += 37) {
    EXPECT_EQ(util::ParseClock(util::ClockToText(u, true)), u);
    EXPECT_EQ(util::ParseClock(util::ClockToText(u, false)), u - u % 60);
  }
}

TEST(UtilClock, ClockText) {
  EXPECT_EQ(W(util::ClockToText(0, true)), L"00:00:00");
  EXPECT_EQ(W(util::ClockToText(45296, true)), L"12:34:56");
  EXPECT_EQ(W(util::ClockToText(45296, false)), L"12:34");
  // Whole days are dropped: one day plus 3661 seconds shows the same as 3661.
  EXPECT_EQ(W(util::ClockToText(86400 + 3661, true)), L"01:01:01");
}

// An hour of 25 wraps to 1, while minutes or seconds above 59 count as 0, so 10:75 is ten o'clock.
// Letters end the reading and pm adds nothing: 7:30pm is 27000 seconds. Unreadable text gives 0,
// the same as midnight.
TEST(UtilClock, ParseClock) {
  struct {
    const wchar_t* pszText;
    uint32_t uSeconds;
  } const aCase[] = {
      {L"25", 3600},       {L"10:75", 36000},   {L"abc", 0},          {L"7:30pm", 27000},
      {L"7:30:15", 27015}, {L"7:30:60", 27000}, {L"23:59:59", 86399}, {L"12:", 43200},
      {L"", 0},            {L"99999999999", 0}, {L"1:99999999999", 3600}, {L"0:5:7", 307},
  };
  for (const auto& c : aCase) EXPECT_EQ(util::ParseClock(c.pszText), c.uSeconds) << c.pszText;
}

// In 12-hour form hour 0 and hour 12 both print as 12, and the hour has no leading zero; the
// 24-hour form pads it. The phrase table is a global and is bound before the first text is made.
TEST(UtilClock, TimeOfDay) {
  vPhraseTable.BindStatic(PHRASE_LANGUAGES);
  struct {
    uint32_t uSeconds;
    bool bSeconds;
    bool b12Hour;
    const wchar_t* pszText;
  } const aCase[] = {
      {0, false, true, L"12:00AM"},      {43200, false, true, L"12:00PM"}, {46800, false, true, L"1:00PM"},
      {46800, false, false, L"13:00"},   {32700, false, true, L"9:05AM"},  {43199, true, true, L"11:59:59AM"},
      {86400 + 60, true, false, L"00:01:00"}, {45000, false, true, L"12:30PM"}, {0, true, false, L"00:00:00"},
  };
  for (const auto& c : aCase) {
    EXPECT_EQ(W(util::TimeOfDayToText(c.uSeconds, c.bSeconds, c.b12Hour)), c.pszText) << c.uSeconds;
  }
}
