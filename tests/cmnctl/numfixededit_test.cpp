// The fixed-point edit: values scaled by powers of ten, written and read
// through the price functions.
#include "cmnctl/numfixededit.h"

#include <gtest/gtest.h>

#include "cmnctl/keypad.h"
#include "cmnctl/screenman.h"
#include "price.h"
#include "support/keytyping.h"
#include "support/noterec.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

// Keeps the low byte of each character, which is enough for the digits, point and minus these
// edits show.
std::string Narrow(const widestr& ws) {
  std::string s;
  for (const wchar_t* p = ws.c_str(); *p; ++p) s += static_cast<char>(*p);
  return s;
}

// Limits, start and result are numbers times ten to the power iScale: at scale 6, "2.5" is 2500000
// and the maximum 100000000 is 100. So "250" reads as 250000000 and is clamped. iShown affects
// only the text: "3.14159" shows as 3.14 but keeps 3141590, and -1 shows just the decimals needed.
TEST(NumFixedEdit, TypedThroughThePriceFunctions) {
  struct row {
    int32_t iScale, iShown;
    int64_t llMin, llMax, llStart;
    const char* pszKeys;  // after Clear
    const char* pszText;
    int64_t llValue;
  } const aRows[] = {
      {6, 2, 0, 100000000, 1500000, "", "", 0},              // cleared: nothing reads as 0
      {6, 2, 0, 100000000, 1500000, "2.5=", "2.50", 2500000},
      {6, -1, 0, 100000000, 0, "2.50|", "2.5", 2500000},      // trailing zeros stripped
      {6, 2, 0, 100000000, 0, "3.14159|", "3.14", 3141590},   // the value keeps what its scale holds
      {6, 2, 0, 100000000, 0, "250|", "100.00", 100000000},   // clamped
      {2, 2, -500, 500, 0, "-1.2.5|", "-1.25", -125},         // one point, minus only first
      {2, 2, 0, 5000, 0, "1-2|", "12.00", 1200},
      {0, 0, -9999, -5, -7, "", "-", -5},                     // clear keeps a negative range's sign
      {0, 0, 0, 9999, 0, "12<<<7|", "7", 7},
  };
  for (const row& r : aRows) {
    uiphrases texts;
    cmnctl::screenman man(TestScrnDesc(), 0);
    noterec root;
    numfixededit edit(&man, 0, &root, 3);
    edit.SetValueScale(r.iScale);
    edit.SetDisplayDecimals(r.iShown);
    edit.SetRange(r.llMin, r.llMax);
    edit.SetValue(r.llStart);
    man.BeginEdit(&edit);
    // Clearing first keeps the start value's text out of what is typed. For the range -9999 to -5
    // it leaves "-", which reads as 0 and is clamped to -5.
    TypeKeys(man, "#");
    TypeKeys(man, r.pszKeys);
    SCOPED_TRACE(r.pszKeys);
    EXPECT_EQ(Narrow(edit.GetText()), r.pszText);
    EXPECT_EQ(edit.GetValue(), r.llValue);
  }
}

TEST(NumFixedEdit, ShowsAPriceAndAsksForTheKeysItNeeds) {
  uiphrases texts;
  cmnctl::screenman man(TestScrnDesc(), 0);
  noterec root;
  numfixededit edit(&man, 0, &root, 3);
  edit.SetValueScale(6);
  edit.SetDisplayDecimals(2);
  // The counts have to be in the edit's own scale of 6. FromScaled(199, 2) is 1.99, a count of
  // 1990000, which is shown with two decimals.
  edit.SetRange(0, price::FromScaled(1000, 0).GetCount());
  edit.SetValue(price::FromScaled(199, 2).GetCount());
  EXPECT_EQ(Narrow(edit.GetText()), "1.99");
  EXPECT_EQ(edit.GetKeypadSpec(nullptr, nullptr), KPF_DIGITS | KPF_SEPARATOR);
  edit.SetRange(10, 5);  // refused
  // A minimum below zero is what adds the minus key. It is set before BeginEdit, so the keypad
  // opens with that key.
  edit.SetRange(-100, 100);
  EXPECT_EQ(edit.GetKeypadSpec(nullptr, nullptr), KPF_DIGITS | KPF_SEPARATOR | KPF_MINUS);
  man.BeginEdit(&edit);
  EXPECT_EQ(man.GetKeyFlags(), 0x85u);
  TypeKeys(man, "=");
  // The note carries the edit's id, 3, and then 0 for an entry ended by "=".
  EXPECT_EQ(root.Of(notifycode::EDIT_DONE).back(), (noterec::note{&edit, notifycode::EDIT_DONE, 3, 0}));
}

}  // namespace
