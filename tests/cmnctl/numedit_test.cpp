// The number edit and the edit protocol it shares with every edit: typing,
// range, decimals and sign rules, the keypad's opening and closing, the
// cursor blink, mirrors and the look.
#include "cmnctl/numedit.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <string>

#include "cmnctl/editproxy.h"
#include "cmnctl/keypad.h"
#include "cmnctl/screenman.h"
#include "support/golden.h"
#include "support/keytyping.h"
#include "support/noterec.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

using cmnctl::numedit;

struct fixture {
  fixture() : man(TestScrnDesc(), 0), edit(&man, 0, &root, 5) { edit.SetRect({10, 10, 150, 50}); }
  std::string Text() const {
    std::string s;
    for (const wchar_t* p = edit.GetText().c_str(); *p; ++p) s += static_cast<char>(*p);
    return s;
  }
  cmnctl::screenman man;
  noterec root;
  numedit edit;
};

TEST(NumEdit, TypingRangeDecimalsAndSign) {
  struct row {
    float fMin, fMax;
    uint32_t uDecimals;
    float fStart;
    const char* pszKeys;  // typed into an emptied text
    const char* pszText;  // shown afterwards
    float fValue;
  } const aRows[] = {
      {0, 255, 0, 0, "2555", "255", 255},          // a fourth digit is dropped
      {0, 255, 0, 0, "2555=", "255", 255},
      {-999.9999f, 999.9999f, 1, 0, "-999-.5|", "-999.5", -999.5f},  // the sign takes no digit place
      {-999.9999f, 999.9999f, 1, 12, "-|", "12.0", 12},  // a minus alone changes nothing
      {0, 255, 1, 0, "300|", "255.0", 255},
      {0, 255, 0, 0, "300|", "255", 255},
      {-10, -5, 1, -7, "#", "-", -5},              // clear keeps the sign a negative range needs
      {-10, -5, 1, -7, "#|", "-5.0", -5},          // "-" alone reads as 0: clamped
      {0, 9999, 2, 0, "123456.789|", "1234.79", 1234.789f},  // digits after the point are not limited
      {0, 10000, 1, 0, "12<3x.", "13.", 13},
      {0, 10000, 1, 0, "..5|", "0.5", 0.5f},
      {0, 10000, 1, 5, "<<|", "5.0", 5},           // backspace on an empty text: untouched
      {-5, 5, 0, 0, "-7|", "-5", -5},
  };
  for (const row& r : aRows) {
    fixture f;
    f.edit.SetRange(r.fMin, r.fMax);
    f.edit.SetDecimals(r.uDecimals);
    f.edit.SetValue(r.fStart);
    f.edit.BeginEntry();
    TypeKeys(f.man, r.pszKeys);
    SCOPED_TRACE(r.pszKeys);
    EXPECT_EQ(f.Text(), r.pszText);
    EXPECT_FLOAT_EQ(f.edit.GetValue(), r.fValue);
  }
}

TEST(NumEdit, DigitsFollowTheRange) {
  struct row {
    float fMin, fMax;
    uint32_t uDigits;
  } const aRows[] = {
      {-999.9999f, 999.9999f, 3}, {0, 9999, 4}, {0, 255, 3}, {0, 0, 1}, {0, 5, 1}, {-10, 3, 2}, {0, 10, 2},
  };
  for (const row& r : aRows) {
    fixture f;
    f.edit.SetRange(r.fMin, r.fMax);
    EXPECT_EQ(f.edit.GetIntegerDigits(), r.uDigits) << r.fMin << ".." << r.fMax;
  }
  fixture f;
  f.edit.SetRange(0, 255);
  f.edit.SetRange(5, 1);  // refused: range, digits and text stay
  EXPECT_EQ(f.edit.GetMaximum(), 255.0f);
  EXPECT_EQ(f.edit.GetIntegerDigits(), 3u);
}

// The text is as long as the number needs: a rounding that adds a digit
// and the sign are kept whole.
TEST(NumEdit, FormattedTextIsNeverCutShort) {
  struct row {
    float fMin, fMax;
    uint32_t uDecimals;
    bool bSign;
    float fValue;
    const char* pszText;
  } const aRows[] = {
      {-999.999f, 0, 2, false, -999.999f, "-1000.00"},
      {0, 10000, 1, false, 9999.96f, "10000.0"},
      {-999.9999f, 999.9999f, 1, true, 12.5f, "012.5"},
      {-999.9999f, 999.9999f, 1, true, -12.5f, "-012.5"},
      {-999.999f, 0, 0, true, -999.9f, "-1000"},
      {0, 10000, 0, false, 2.5f, "2"},
  };
  for (const row& r : aRows) {
    fixture f;
    f.edit.SetRange(r.fMin, r.fMax);
    f.edit.SetDecimals(r.uDecimals);
    f.edit.SetSignMode(r.bSign);
    f.edit.SetValue(r.fValue);
    EXPECT_EQ(f.Text(), r.pszText);
  }
}

// A process whose numeric locale writes decimal commas still reads and
// writes points.
TEST(NumEdit, NumbersUseTheCNumericLocale) {
  setenv("LOCPATH", QUORLO_FIXTURES "/cmnctl/locale", 1);
  ASSERT_TRUE(setlocale(LC_NUMERIC, "de_DE.UTF-8"));
  char sz[16];
  snprintf(sz, sizeof sz, "%.1f", 2.5);
  EXPECT_STREQ(sz, "2,5");  // the locale is in force
  fixture f;
  f.edit.SetValue(2.5f);
  EXPECT_EQ(f.Text(), "2.5");
  f.edit.BeginEntry();
  TypeKeys(f.man, "3.25|");
  EXPECT_FLOAT_EQ(f.edit.GetValue(), 3.25f);
  EXPECT_EQ(f.Text(), "3.2");
  setlocale(LC_NUMERIC, "C");
}

TEST(NumEdit, KeypadOpensAndClosesOnTheEdit) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.edit.SetRange(-5, 5);
  ui.Tap(&f.edit);
  EXPECT_TRUE(f.edit.IsEditing());
  EXPECT_EQ(f.man.GetEditTarget(), &f.edit);
  uint32_t uFlags = 0;
  EXPECT_EQ(f.edit.GetKeypadSpec(&uFlags, nullptr), KPF_DIGITS | KPF_SEPARATOR | KPF_MINUS);
  EXPECT_EQ(f.man.GetKeyFlags(), 0x85u);
  ui.Tap(&f.edit);  // again: told, not started anew
  TypeKeys(f.man, "=|");
  std::vector<noterec::note> v;
  for (const noterec::note& n : f.root.vNotes) v.push_back(n);
  const std::vector<noterec::note> vWant = {
      {&f.edit, notifycode::EDIT_BEGIN, 0, 0}, {&f.edit, notifycode::EDIT_START, 5, 0},
      {&f.edit, notifycode::CLICK, 5, 0},      {&f.edit, notifycode::CLICK, 5, 0},
      {&f.edit, notifycode::EDIT_DONE, 5, 0},  {&f.edit, notifycode::EDIT_DONE, 5, 1},
  };
  EXPECT_EQ(v, vWant);
  EXPECT_FALSE(f.edit.IsEditing());
}

TEST(NumEdit, ADisabledEditNeverEdits) {
  fixture f;
  f.edit.SetDisabled(true);
  f.man.BeginEdit(&f.edit);
  EXPECT_EQ(f.man.GetEditTarget(), nullptr);
  EXPECT_FALSE(f.edit.IsCursorOn());
  EXPECT_TRUE(f.root.Of(notifycode::EDIT_START).empty());
  f.edit.SetDisabled(false);
  f.man.BeginEdit(&f.edit);
  EXPECT_TRUE(f.edit.IsEditing());
  f.edit.SetDisabled(true);  // ends the edit in progress
  EXPECT_EQ(f.man.GetEditTarget(), nullptr);
  EXPECT_EQ(f.edit.GetState(), cmnctl::EDIT_DISABLED);
}

TEST(NumEdit, CursorBlinksAndStaysOnAfterAKey) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.edit.BeginEntry();
  EXPECT_TRUE(f.edit.IsCursorOn());
  ui.Wait(690);
  EXPECT_TRUE(f.edit.IsCursorOn());
  ui.Wait(20);
  EXPECT_FALSE(f.edit.IsCursorOn());
  ui.Wait(700);
  EXPECT_TRUE(f.edit.IsCursorOn());
  ui.Wait(300);
  TypeKeys(f.man, "1");  // on again, for a full period
  ui.Wait(690);
  EXPECT_TRUE(f.edit.IsCursorOn());
  ui.Wait(20);
  EXPECT_FALSE(f.edit.IsCursorOn());
}

TEST(NumEdit, MirrorsFollowTheEdit) {
  fixture f;
  noterec side({0, 0, 200, 60});
  cmnctl::editproxy mirror(&f.man, 0, &side);
  mirror.SetTarget(&f.edit);
  EXPECT_EQ(f.edit.GetMirrorCount(), 1u);
  f.edit.SetRect(f.edit.GetRect());  // the same rect: nothing told
  f.edit.SetRect({20, 10, 150, 50});
  f.edit.SetRect({20, 10, 150, 50});
  std::vector<int> vCodes;
  for (const noterec::note& n : side.vNotes) vCodes.push_back(n.iCode);
  EXPECT_EQ(vCodes, (std::vector<int>{notifycode::MIRROR_ATTACH, notifycode::EDIT_RECT}));
  {
    numedit other(&f.man, 0, &f.root, 6);
    mirror.SetTarget(&other);
    EXPECT_EQ(f.edit.GetMirrorCount(), 0u);
  }  // the edit goes: the mirror is detached
  EXPECT_EQ(mirror.GetTarget(), nullptr);
  EXPECT_EQ(side.vNotes.back().iCode, static_cast<int>(notifycode::MIRROR_DETACH));
}

TEST(NumEdit, LooksRight) {
  uiphrases texts;
  fixture f;
  f.root.SetRect({0, 0, 340, 140});
  f.edit.SetValue(123.4f);
  numedit left(&f.man, 0, &f.root, 6);
  left.SetRect({170, 10, 150, 50});
  left.SetLeftAlign(true);
  left.SetValue(7);
  numedit off(&f.man, 0, &f.root, 7);
  off.SetRect({10, 70, 150, 50});
  off.SetDisabled(true);
  cmnctl::editproxy mirror(&f.man, 0, &f.root);
  mirror.SetRect({170, 70, 150, 50});
  mirror.SetTarget(&left);
  left.BeginEntry();
  TypeKeys(f.man, "42");
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/numedit", &f.root, 340, 140));
}

}  // namespace

namespace {

TEST(NumEdit, LooksRightTurned) {
  uiphrases texts;
  cmnctl::screenman man(TestScrnDesc(), 5);
  noterec root({0, 0, 140, 340});
  numedit edit(&man, 5, &root, 5);
  edit.SetRect({10, 10, 50, 150});
  edit.SetValue(42.5f);
  numedit left(&man, 5, &root, 6);
  left.SetRect({70, 10, 50, 150});
  left.SetLeftAlign(true);
  left.BeginEntry();
  TypeKeys(man, "7");
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/numedit-turned", &root, 140, 340));
}

}  // namespace
