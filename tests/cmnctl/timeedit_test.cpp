// The time edit in 24- and 12-hour form, with and without seconds.
#include "cmnctl/timeedit.h"

#include <gtest/gtest.h>

#include "cmnctl/screenman.h"
#include "support/keytyping.h"
#include "support/noterec.h"
#include "support/uiscreen.h"

namespace {

// Keeps only the low byte of each character, enough for the digits, colons and AM/PM compared
// here; other scripts would be mangled.
std::string Narrow(const widestr& ws) {
  std::string s;
  for (const wchar_t* p = ws.c_str(); *p; ++p) s += static_cast<char>(*p);
  return s;
}

// Out-of-range pairs wrap instead of being refused: hour 25 becomes 01 (25 - 24), minutes 75
// become 15, and 14 in 12-hour form becomes 02. A completed pair brings its colon with it, and
// deleting takes both back: "12:34:" loses the colon and the 4 to give "12:3", which counts as 3
// minutes, not 30.
TEST(TimeEdit, Typing) {
  struct row {
    bool b12, bSeconds;
    uint32_t uStart;
    const char* pszKeys;  // after Clear
    const char* pszText;
    uint32_t uSeconds;
  } const aRows[] = {
      {false, false, 0, "25", "01:", 3600},
      {false, false, 0, "2575", "01:15", 3600 + 15 * 60},
      {false, false, 0, "2345=", "23:45", 23 * 3600 + 45 * 60},
      {false, false, 0, "7:3|", "07:03", 7 * 3600 + 3 * 60},
      {false, false, 0, "12345", "12:34", 12 * 3600 + 34 * 60},  // digits past the minutes ignored
      {false, true, 0, "123456=", "12:34:56", 12 * 3600 + 34 * 60 + 56},
      {false, true, 0, "125:9|", "12:05:09", 12 * 3600 + 5 * 60 + 9},
      {false, true, 0, "1299", "12:39:", 12 * 3600 + 39 * 60},
      {false, false, 0, "1234<", "12:3", 12 * 3600 + 3 * 60},
      {false, false, 0, "12<", "1", 3600},
      {false, true, 0, "1234<", "12:3", 12 * 3600 + 3 * 60},
      {false, true, 0, "12345<", "12:34:", 12 * 3600 + 34 * 60},
      {true, false, 0, "0845=", "08:45AM", 8 * 3600 + 45 * 60},
      {true, false, 0, "0845P", "08:45PM", 20 * 3600 + 45 * 60},
      {true, false, 0, "0845PA", "08:45PM", 20 * 3600 + 45 * 60},  // a suffix takes no further key
      {true, false, 0, "0845P<A", "08:45AM", 8 * 3600 + 45 * 60},
      {true, false, 0, "1200=", "12:00AM", 0},
      {true, false, 0, "0:", "12:", 0},
      {true, false, 0, "14", "02:", 2 * 3600},
      {true, false, 20 * 3600, "<<<<<<<0900=", "09:00AM", 9 * 3600},  // typed without a suffix: AM
      {true, true, 0, "013000P", "01:30:00PM", 13 * 3600 + 30 * 60},
  };
  for (const row& r : aRows) {
    uiphrases texts;
    cmnctl::screenman man(TestScrnDesc(), 0);
    noterec root;
    timeedit edit(&man, 0, &root, 8);
    edit.Set12Hour(r.b12);
    edit.SetShowSeconds(r.bSeconds);
    edit.SetSeconds(r.uStart);
    // TypeKeys is given only the screen manager, so the edit must be begun before any key can
    // reach it.
    man.BeginEdit(&edit);
    // A row with a start time keeps its text, so its keys have something to delete: 20 * 3600
    // shows "08:00PM", seven characters for seven "<".
    if (r.uStart == 0) TypeKeys(man, "#");
    TypeKeys(man, r.pszKeys);
    SCOPED_TRACE(r.pszKeys);
    EXPECT_EQ(Narrow(edit.GetText()), r.pszText);
    // Read while the edit is still open, so the value has to be right for half-typed text too: "1"
    // is already 3600.
    EXPECT_EQ(edit.GetSeconds(), r.uSeconds);
  }
}

// Covers SetSeconds without an edit in progress. Times past a day wrap: 86400 + 60 shows 00:01.
// 46805 is 13 * 3600 + 5, hence 01:00:05PM.
TEST(TimeEdit, Formats) {
  struct row {
    bool b12, bSeconds;
    uint32_t uSeconds;
    const char* pszText;
  } const aRows[] = {
      {false, false, 0, "00:00"},      {false, false, 86399, "23:59"}, {false, true, 86399, "23:59:59"},
      {false, false, 86400 + 60, "00:01"}, {true, false, 43200, "12:00PM"}, {true, false, 0, "12:00AM"},
      {true, true, 46805, "01:00:05PM"},
  };
  for (const row& r : aRows) {
    uiphrases texts;
    cmnctl::screenman man(TestScrnDesc(), 0);
    timeedit edit(&man, 0, nullptr, 8);
    edit.Set12Hour(r.b12);
    edit.SetShowSeconds(r.bSeconds);
    edit.SetSeconds(r.uSeconds);
    EXPECT_EQ(Narrow(edit.GetText()), r.pszText);
  }
}

TEST(TimeEdit, TheTwelveHourFormAddsAmAndPmKeys) {
  uiphrases texts;
  cmnctl::screenman man(TestScrnDesc(), 0);
  noterec root;
  timeedit edit(&man, 0, &root, 8);
  man.BeginEdit(&edit);
  EXPECT_EQ(man.GetKeyFlags(), 0x2001u);
  EXPECT_EQ(man.GetCustomKeyCount(), 0u);
  man.EndEdit(&edit);
  // Switched between two edits, so the second BeginEdit is what has to add the keys.
  edit.Set12Hour(true);
  man.BeginEdit(&edit);
  ASSERT_EQ(man.GetCustomKeyCount(), 2u);
  EXPECT_EQ(man.GetCustomKey(0)->m_uPhrase, 310u);
  EXPECT_EQ(man.GetCustomKey(1)->m_uId, 2u);
  man.EndEdit(&edit);
  EXPECT_EQ(man.GetCustomKeyCount(), 0u);  // they go with the edit
}

}  // namespace
