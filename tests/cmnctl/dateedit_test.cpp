// The date edit: the text built as digits come in, and the calendar rules.
#include "cmnctl/dateedit.h"

#include <gtest/gtest.h>

#include "cmnctl/screenman.h"
#include "support/golden.h"
#include "support/keytyping.h"
#include "support/noterec.h"
#include "support/uiscreen.h"

namespace {

std::string Narrow(const widestr& ws) {
  std::string s;
  for (const wchar_t* p = ws.c_str(); *p; ++p) s += static_cast<char>(*p);
  return s;
}

struct fixture {
  fixture() : man(TestScrnDesc(), 0), edit(&man, 0, &root, 2) {}
  uiphrases texts;
  cmnctl::screenman man;
  noterec root;
  dateedit edit;
};

TEST(DateEdit, Typing) {
  struct row {
    const char* pszKeys;  // after Clear
    const char* pszText;
    int32_t y, m, d;
  } const aRows[] = {
      {"2024", "2024-", 2024, 1, 1},
      {"202402", "2024-02-", 2024, 2, 1},
      {"20240231", "2024-02-29", 2024, 2, 29},  // a leap year
      {"20230231", "2023-02-28", 2023, 2, 28},
      {"19000229", "1900-02-28", 1900, 2, 28},  // a century is not a leap year...
      {"20000229", "2000-02-29", 2000, 2, 29},  // ...unless it is one of 400
      {"7-", "0007-", 7, 1, 1},
      {"202413", "2024-12-", 2024, 12, 1},
      {"202400", "2024-01-", 2024, 1, 1},
      {"20243-", "2024-03-", 2024, 3, 1},
      {"20240400", "2024-04-01", 2024, 4, 1},
      {"202404319", "2024-04-30", 2024, 4, 30},  // complete: more digits are ignored
      {"2024x:", "2024-", 2024, 1, 1},
      {"2024<", "202", 202, 1, 1},
      {"202405<", "2024-0", 2024, 1, 1},
      {"2024051<", "2024-05-", 2024, 5, 1},
      {"20241131<", "2024-11-3", 2024, 11, 3},
      {"2024113<", "2024-11-", 2024, 11, 1},
      {"<", "", 0, 1, 1},
      {"1999123=", "1999-12-03", 1999, 12, 3},
  };
  for (const row& r : aRows) {
    fixture f;
    f.edit.SetYear(1234);
    f.man.BeginEdit(&f.edit);
    TypeKeys(f.man, "#");
    TypeKeys(f.man, r.pszKeys);
    SCOPED_TRACE(r.pszKeys);
    EXPECT_EQ(Narrow(f.edit.GetText()), r.pszText);
    EXPECT_EQ(f.edit.GetYear(), r.y);
    EXPECT_EQ(f.edit.GetMonth(), r.m);
    EXPECT_EQ(f.edit.GetDay(), r.d);
  }
}

// A new entry keeps the day it does not retype; it is held to the month
// and year that are typed, by the leap-year rule, without being lost to a
// month or a year passed through on the way.
TEST(DateEdit, AKeptDayIsHeldToTheTypedMonth) {
  struct row {
    int32_t y0, m0, d0;   // before the entry
    const char* pszKeys;  // typed into the new entry
    const char* pszText;
    int32_t d;
  } const aRows[] = {
      {2024, 1, 31, "202402=", "2024-02-29", 29},
      {2024, 1, 31, "202302=", "2023-02-28", 28},
      {2024, 3, 31, "202404|", "2024-04-30", 30},
      {2024, 2, 29, "202303=", "2023-03-29", 29},
      {2024, 1, 31, "202406", "2024-06-", 30},  // read while typing
  };
  for (const row& r : aRows) {
    fixture f;
    f.edit.SetYear(r.y0);
    f.edit.SetMonth(r.m0);
    f.edit.SetDay(r.d0);
    f.edit.BeginEntry();
    TypeKeys(f.man, r.pszKeys);
    SCOPED_TRACE(r.pszKeys);
    EXPECT_EQ(Narrow(f.edit.GetText()), r.pszText);
    EXPECT_EQ(f.edit.GetDay(), r.d);
  }
}

TEST(DateEdit, SettersKeepTheDayInsideTheMonth) {
  fixture f;
  f.edit.SetYear(2024);
  f.edit.SetMonth(2);
  f.edit.SetDay(31);
  EXPECT_EQ(Narrow(f.edit.GetText()), "2024-02-29");
  f.edit.SetYear(2023);
  EXPECT_EQ(f.edit.GetDay(), 28);
  f.edit.SetYear(-5);
  EXPECT_EQ(f.edit.GetYear(), 0);
  EXPECT_EQ(f.edit.GetDaysInMonth(), 29);  // year 0 is a leap year
  f.edit.SetMonth(13);
  EXPECT_EQ(f.edit.GetMonth(), 12);
  f.edit.SetDay(0);
  EXPECT_EQ(Narrow(f.edit.GetText()), "0000-12-01");
  f.edit.SetYear(12345);
  EXPECT_EQ(f.edit.GetYear(), 9999);
  // Closing the keypad on a half-typed date shows what was taken.
  f.man.BeginEdit(&f.edit);
  TypeKeys(f.man, "#20250|");
  EXPECT_EQ(Narrow(f.edit.GetText()), "2025-01-01");
}

TEST(DateEdit, LooksRight) {
  fixture f;
  f.root.SetRect({0, 0, 170, 70});
  f.edit.SetPos(10, 10);
  f.edit.SetYear(2024);
  f.edit.SetMonth(2);
  f.edit.SetDay(29);
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/dateedit", &f.root, 170, 70));
}

}  // namespace
