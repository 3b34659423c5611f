/*
 * Checks price through its raw count, a signed 64-bit number of millionths, so 1.5 is 1500000.
 * Tables of rows take text to counts and counts to text, random counts make the trip both ways,
 * and direct calls cover rounding, scaling and arithmetic. Rows also fix what failing input leaves
 * behind: 0 or the nearest 64-bit limit in the count, and errno for the scaled calls. The last
 * test passes exponents that end the process.
 */
#include "price.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <syslog.h>

#include <random>
#include <string>

namespace {

std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

struct parserow {
  const wchar_t* pszText;
  bool bOk;
  // Checked for refused text too: 0 if there is no number, the limit of the matching sign if it is
  // too large.
  int64_t llCount;
};

TEST(PriceParse, Cases) {
  // A seventh decimal rounds half away from zero: 1.2345675 is 1234567.5 millionths and gives
  // 1234568. Text after the number is ignored, but at least one digit is needed.
  const parserow ROWS[] = {
      {L"1.5", true, 1500000},
      {L" -2", true, -2000000},
      {L".5", true, 500000},
      {L"5.", true, 5000000},
      {L"1.2345675", true, 1234568},
      {L"-1.2345675", true, -1234568},
      {L"0.0000004", true, 0},
      {L"+3.25", true, 3250000},
      {L"abc", false, 0},
      {L"", false, 0},
      {L".", false, 0},
      {L"-", false, 0},
      {L"12abc", true, 12000000},
      {L"1234567890123", true, 1234567890123000000LL},
      {L"12345678901234", false, INT64_MAX},
      {L"-12345678901234", false, INT64_MIN},
      {L"9999999999999.9999995", false, INT64_MAX},  // the carry leaves the field
      {L"9223372036854.775807", true, INT64_MAX},
      {L"9223372036854.775808", false, INT64_MAX},  // beyond the 64-bit range
  };
  for (const parserow& r : ROWS) {
    SCOPED_TRACE(Utf8(r.pszText));
    // The start value differs from the counts expected below, so a Parse that fails without
    // storing anything shows up as 77.
    price p(77);
    EXPECT_EQ(p.Parse(r.pszText), r.bOk);
    EXPECT_EQ(p.GetCount(), r.llCount);
  }
}

struct scaledrow {
  const wchar_t* pszText;
  int32_t iDecimals;
  int64_t llResult;
  int iErrno;
};

TEST(PriceParse, ScaledAndErrors) {
  // The result is the number times ten to the power of iDecimals, rounded half away from zero:
  // "150" with -2 is 1.5 and gives 2, "1.25" with 1 is 12.5 and gives 13.
  const scaledrow ROWS[] = {
      {L"123", -2, 1, 0},  {L"5", -2, 0, 0},     {L"150", -2, 2, 0},  {L"49", -2, 0, 0},
      {L"7.5", 0, 8, 0},   {L"7.49", 0, 7, 0},   {L"-7.5", 0, -8, 0}, {L"1.25", 1, 13, 0},
      {L"1", 20, 0, EINVAL}, {L"x", 2, 0, ERANGE},
  };
  for (const scaledrow& r : ROWS) {
    SCOPED_TRACE(Utf8(r.pszText));
    // Successful rows expect errno to be 0, so a value left by an earlier row must go first.
    errno = 0;
    EXPECT_EQ(price::ParseScaled(r.pszText, r.iDecimals), r.llResult);
    EXPECT_EQ(errno, r.iErrno);
  }
}

struct formatrow {
  int64_t llMantissa;
  int32_t iScale;
  int32_t iWanted;
  const char* pszText;
};

TEST(PriceFormat, Cases) {
  // The value is llMantissa divided by ten to the power of iScale, shown with iWanted decimals:
  // 12345 with scale 2 is 123.45 and gives "123.5" for one. With -1 the text has just the decimals
  // it needs. A negative value that rounds to zero keeps its sign.
  const formatrow ROWS[] = {
      {12345, 2, 1, "123.5"},
      {12344, 2, 0, "123"},
      {-4, 1, 0, "-0"},
      {5, 0, 2, "5.00"},
      {5, -2, -1, "500"},
      {9995, 3, 2, "10.00"},
      {-9995, 3, 2, "-10.00"},
      {0, 6, -1, "0"},
      {1500000, 6, -1, "1.5"},
      {-250000, 6, -1, "-0.25"},
      {12345678901, 6, -1, "12345.678901"},
      {INT64_MAX, 6, -1, "9223372036854.775807"},
      {INT64_MIN, 6, -1, "-9223372036854.775808"},
  };
  for (const formatrow& r : ROWS) {
    SCOPED_TRACE(r.pszText);
    EXPECT_EQ(Utf8(price::FormatScaled(r.llMantissa, r.iScale, r.iWanted)), r.pszText);
  }
  errno = 0;
  EXPECT_EQ(Utf8(price::FormatScaled(1, 20, 2)), "");
  EXPECT_EQ(errno, EINVAL);
}

// Every count survives Format and Parse unchanged.
TEST(PriceFormat, RoundTripRandomCounts) {
  // The fixed seed gives the same counts in each run, so a failure can be repeated.
  std::mt19937_64 rng(20261221);
  for (int i = 0; i < 20000; ++i) {
    int64_t ll = static_cast<int64_t>(rng());
    if (i % 3 == 1) ll %= 100000000;  // small amounts with fractions too
    // The remainder keeps its sign, so these are whole amounts from -999 to 999.
    if (i % 3 == 2) ll = (ll % 1000) * 1000000;
    price p(ll);
    price q;
    const widestr s = p.Format();
    ASSERT_TRUE(q.Parse(s)) << Utf8(s);
    ASSERT_EQ(q.GetCount(), ll) << Utf8(s);
  }
}

struct roundrow {
  int64_t llCount;
  bool bHalf;  // RoundHalfAway, else RoundAway
  int64_t llResult;
};

TEST(PriceArithmetic, Rounding) {
  // The argument -2 keeps two decimals, a step of 10000 millionths. RoundAway moves 1000001 up a
  // whole step to 1010000 but leaves the exact 1000000 alone.
  const roundrow ROWS[] = {
      {1005000, true, 1010000},   {-1005000, true, -1010000}, {1004999, true, 1000000},
      {1000001, false, 1010000},  {-1000001, false, -1010000}, {1000000, false, 1000000},
  };
  for (const roundrow& r : ROWS) {
    price p(r.llCount);
    if (r.bHalf)
      p.RoundHalfAway(-2);
    else
      p.RoundAway(-2);
    EXPECT_EQ(p.GetCount(), r.llResult) << r.llCount;
  }
  price p(123456);
  p.RoundHalfAway(-6);  // already whole millionths
  EXPECT_EQ(p.GetCount(), 123456);
}

TEST(PriceArithmetic, ScaledMultiplyAndDivide) {
  // 15 with 7 decimals is 1.5 millionths and rounds to 2, while 1.4 gives 1.
  EXPECT_EQ(price::FromScaled(15, 7).GetCount(), 2);
  EXPECT_EQ(price::FromScaled(-15, 7).GetCount(), -2);
  EXPECT_EQ(price::FromScaled(14, 7).GetCount(), 1);
  EXPECT_EQ(price::FromScaled(15, 2).GetCount(), 150000);
  EXPECT_EQ(price::FromScaled(7, 6).GetCount(), 7);

  price p(3);
  p.MultiplyBy(0.5);
  EXPECT_EQ(p.GetCount(), 2);
  price n(-3);
  n.MultiplyBy(0.5);
  EXPECT_EQ(n.GetCount(), -2);
  price z(5);
  z.MultiplyBy(0.0 / 0.0);  // not a number: 0, as on the target
  EXPECT_EQ(z.GetCount(), 0);

  price d(10);
  d.DivideByInt(0);  // no trap: unchanged
  EXPECT_EQ(d.GetCount(), 10);
  d.DivideByInt(3);
  EXPECT_EQ(d.GetCount(), 3);
  // The true quotient is one above INT64_MAX and has no 64-bit form, so the count is expected to
  // stay as it is.
  price m(INT64_MIN);
  m.DivideByInt(-1);
  EXPECT_EQ(m.GetCount(), INT64_MIN);

  EXPECT_EQ(price::FromDouble(1.25).GetCount(), 1250000);
  EXPECT_EQ(price::FromDouble(1e300).GetCount(), INT64_MAX);
  EXPECT_TRUE(price(1).Less(price(2)));
  EXPECT_TRUE(price(2).Equals(price(2)));
  EXPECT_DOUBLE_EQ(price(3000000).Ratio(price(1500000)), 2.0);
}

TEST(PriceDeathTest, ExponentOutOfRange) {
  openlog("price_test", LOG_PERROR, LOG_USER);  // assertion lines on stderr
  // Counts already carry six decimals, so these exponents are the first ones refused: 25 - 6 is
  // 19, -13 - 6 is -19, and for RoundAway 13 + 6 is 19.
  EXPECT_DEATH(price::FromScaled(1, 25), "Assertion failure iOfs<19");
  EXPECT_DEATH(price::FromScaled(1, -13), "Assertion failure -iOfs<19");
  price p(1);
  EXPECT_DEATH(p.RoundAway(13), "uExp<19");
}

}  // namespace
