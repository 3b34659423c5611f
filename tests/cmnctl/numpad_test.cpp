// The numeric keypad: its fit, its layout for what the edit asks, its key
// states and separator, and what its keys send.
#include "cmnctl/numpad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmnctl/menubtn.h"
#include "cmnctl/screenman.h"
#include "support/golden.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"
#include "winman/simplecontrols.h"

namespace {

using cmnctl::screenman;

// An edit that asks for keys when the keypad opens for it and logs the keys.
struct testedit : control {
  testedit(control* pParent, screenman* pMan) : control(pParent), pMan(pMan) {}
  int OnNotify(control*, int iCode, int iArg1, int iArg2) override {
    if (iCode == static_cast<int>(notifycode::KEYPAD_OPEN)) {
      for (uint32_t i = 0; i < uCustomKeys; ++i) pMan->AddCustomKey(nullptr, 100 + i, 222 + i, i != 1);
      pMan->SetEditKeypadFlags(uFlags);
    } else if (iCode == static_cast<int>(notifycode::KEY)) {
      vKeys.push_back(iArg1 ? L'#' : static_cast<wchar_t>(iArg2));
      if (iArg1) vCommands.push_back(iArg2);
    } else if (iCode == static_cast<int>(notifycode::CLICK)) {
      vCustom.push_back(iArg1);
    } else {
      return 0;
    }
    return 1;
  }
  screenman* pMan;
  uint32_t uFlags = 0;
  uint32_t uCustomKeys = 0;
  std::wstring vKeys;
  std::vector<int> vCommands;
  std::vector<int> vCustom;
};

struct keypadpage {
  explicit keypadpage(uint32_t uOrient) : man(TestScrnDesc(), uOrient), page(nullptr, false, {0, 0, 1024, 768}), back(&page, 0xFF606060), edit(&page, &man) {
    man.AddKeypad(&pad, side::BOTTOM, 1);
    man.AttachTo(&page);
  }
  void Open(uint32_t uFlags, uint32_t uCustomKeys) {
    man.SwitchEdit(nullptr);
    edit.uFlags = uFlags;
    edit.uCustomKeys = uCustomKeys;
    man.BeginEdit(&edit);
  }
  uiphrases phrases;
  numpad pad{31, 29, 30};
  screenman man;
  controlstack page;
  controlfill back;
  testedit edit;
};

TEST(Numpad, FitAndScoreKeepTheWantedFlags) {
  struct row {
    uint32_t uWanted, uProvided, uMatched, uUnmatched, uScore;
  };
  const row rows[] = {
      {0x05, 0x05, 11, 0, 25},   {0x85, 0x85, 12, 0, 26},   {0x2001, 0x2001, 11, 0, 21},
      {0x01, 0x05, 10, 1, 20},   {0x21, 0x21, 11, 0, 21},   {0x41, 0x41, 11, 0, 21},
      {0x65, 0x05, 11, 0, 25},
  };
  numpad pad(31, 29, 30);
  for (const row& t : rows) {
    uint32_t f = t.uWanted, c = 5, m = 0, u = 0;
    pad.QueryFit(&f, &c, &m, &u);
    EXPECT_EQ(f, t.uProvided) << t.uWanted;
    EXPECT_EQ(c, 2u);
    EXPECT_EQ(m, t.uMatched) << t.uWanted;
    EXPECT_EQ(u, t.uUnmatched) << t.uWanted;
    EXPECT_EQ(screenman::ScoreKeypad(&pad, t.uWanted, 0, &m, &u), t.uScore) << t.uWanted;
  }
}

// Upright, docked at the bottom: keypad coordinates are screen ones less
// the strip's top (768 - 432), and keys sit one pixel down.
TEST(Numpad, TheLeftColumnHoldsBackspaceTheCustomKeysAndMinus) {
  struct row {
    uint32_t uFlags, uCustomKeys;
    std::vector<std::pair<uint32_t, int32_t>> vColumn;  // shown key, logical y
  };
  const row rows[] = {
      {0x05, 0, {{13, 0}}},
      {0x85, 1, {{13, 0}, {15, 162}, {1, 324}}},
      {0x85, 2, {{13, 0}, {15, 108}, {16, 216}, {1, 324}}},
      {0x01, 3, {{13, 0}, {15, 162}, {16, 324}}},
  };
  for (const row& t : rows) {
    keypadpage p(0);
    p.Open(t.uFlags, t.uCustomKeys);
    ASSERT_TRUE(p.pad.IsVisible());
    const rect rPad = p.pad.GetRect();
    EXPECT_EQ(rPad.y, 768 - 432);
    EXPECT_EQ(rPad.h, 432u);
    std::vector<std::pair<uint32_t, int32_t>> vShown;
    for (uint32_t i : {13u, 15u, 16u, 1u}) {
      const cmnctl::menubtn* pKey = p.pad.GetKey(i);
      if (!pKey->IsVisible()) continue;
      vShown.push_back({i, pKey->GetRect().y - 1});
      EXPECT_EQ(pKey->GetRect().x, 51);
      EXPECT_EQ(pKey->GetRect().w, 215u);
      EXPECT_EQ(pKey->GetRect().h, 107u);
    }
    EXPECT_EQ(vShown, t.vColumn) << t.uFlags << "/" << t.uCustomKeys;
    // The main block ends 52 pixels inside the right side.
    const rect rClear = p.pad.GetKey(0)->GetRect();
    EXPECT_EQ(rClear.x + static_cast<int32_t>(rClear.w), 1024 - 52);
    EXPECT_EQ(rClear.h, 215u);
    const rect rZero = p.pad.GetKey(2)->GetRect();
    EXPECT_EQ(rZero.w, 215u);
    EXPECT_EQ(rZero.y, 3 * 108 + 1);
  }
}

TEST(Numpad, KeyStatesAndTheSeparatorFollowTheKeyFlags) {
  struct row {
    uint32_t uFlags;
    const wchar_t* pszSeparator;
    uint32_t uSeparatorState, uMinusState, uDigitState, uCommandState;
  };
  const row rows[] = {
      {0x2001, L":", BTN_NORMAL, BTN_HIDDEN, BTN_NORMAL, BTN_NORMAL},
      {0x01, L".", BTN_DISABLED, BTN_HIDDEN, BTN_NORMAL, BTN_NORMAL},
      {0x41, L",", BTN_NORMAL, BTN_HIDDEN, BTN_NORMAL, BTN_NORMAL},
      {0x45, L".", BTN_NORMAL, BTN_HIDDEN, BTN_NORMAL, BTN_NORMAL},
      {0x85, L".", BTN_NORMAL, BTN_NORMAL, BTN_NORMAL, BTN_NORMAL},
      {0x00, L".", BTN_DISABLED, BTN_HIDDEN, BTN_DISABLED, BTN_DISABLED},  // only a custom key asked
  };
  for (const row& t : rows) {
    keypadpage p(5);
    p.Open(t.uFlags, t.uFlags ? 0 : 2);
    ASSERT_TRUE(p.pad.IsVisible()) << t.uFlags;
    EXPECT_EQ(p.pad.GetKey(NUMPAD_SEPARATOR_KEY)->GetText(), t.pszSeparator) << t.uFlags;
    EXPECT_EQ(p.pad.GetKey(NUMPAD_SEPARATOR_KEY)->GetState(), t.uSeparatorState) << t.uFlags;
    EXPECT_EQ(p.pad.GetKey(1)->GetState(), t.uMinusState) << t.uFlags;
    EXPECT_EQ(p.pad.GetKey(7)->GetState(), t.uDigitState) << t.uFlags;
    EXPECT_EQ(p.pad.GetKey(14)->GetState(), t.uCommandState) << t.uFlags;
    EXPECT_EQ(p.pad.GetKey(14)->GetText(), L"Enter");
  }
  // Custom keys: the second is disabled by its edit, an absent one has no
  // label.
  keypadpage p(5);
  p.Open(0x05, 2);
  EXPECT_EQ(p.pad.GetKey(15)->GetText(), L"Cancel");
  EXPECT_EQ(p.pad.GetKey(15)->GetState(), BTN_NORMAL);
  EXPECT_EQ(p.pad.GetKey(16)->GetState(), BTN_DISABLED);
  p.Open(0x05, 1);
  EXPECT_EQ(p.pad.GetKey(16)->GetText(), L"");
  EXPECT_FALSE(p.pad.GetKey(16)->IsVisible());
}

// Taps on the portrait screen reach the edit as characters and commands.
TEST(Numpad, TappedKeysTypeIntoTheEdit) {
  uidriver ui;
  keypadpage p(5);
  ui.SetRoot(&p.page);
  p.Open(0x41, 1);  // comma separator, one custom key
  for (uint32_t i : {9u, 2u, NUMPAD_SEPARATOR_KEY, 5u, 13u, 0u, 14u, 15u}) ui.Tap(p.pad.GetKey(i));
  p.Open(0x21, 0);  // now the point
  ui.Tap(p.pad.GetKey(NUMPAD_SEPARATOR_KEY));
  ui.Tap(p.pad.GetKey(1));  // minus is hidden: nothing
  EXPECT_EQ(p.edit.vKeys, L"70,3###.");
  EXPECT_EQ(p.edit.vCommands, (std::vector<int>{cmnctl::keycmd::BACKSPACE, cmnctl::keycmd::CLEAR, cmnctl::keycmd::ACCEPT}));
  EXPECT_EQ(p.edit.vCustom, (std::vector<int>{100}));
  // A click of an id beyond the table is taken and goes nowhere.
  EXPECT_EQ(p.pad.OnNotify(nullptr, notifycode::CLICK, 17, 0), 1);
  EXPECT_EQ(p.pad.OnNotify(nullptr, notifycode::HOLD, 3, 0), 0);
  EXPECT_EQ(p.edit.vKeys, L"70,3###.");
}

TEST(Numpad, UndockedItHasNoKeysAndTakesNoRoom) {
  keypadpage p(5);
  p.Open(0x05, 0);
  p.man.RemovePanel(&p.pad);
  EXPECT_EQ(p.pad.GetKey(0), nullptr);
  EXPECT_EQ(p.pad.Layout(side::BOTTOM, 768, true, 0x05, 0), 0);
  rect r;
  p.man.GetClientRect(&r);
  EXPECT_EQ(r.w, 1024u);
  EXPECT_EQ(p.pad.OnNotify(nullptr, notifycode::CLICK, 2, 0), 1);
}

std::vector<uint32_t> Crop(const std::vector<uint32_t>& v, uint32_t uStride, const rect& r) {
  std::vector<uint32_t> out;
  for (uint32_t y = 0; y < r.h; ++y)
    for (uint32_t x = 0; x < r.w; ++x) out.push_back(v[(r.y + y) * uStride + r.x + x]);
  return out;
}

// The keypad as the machine shows it: portrait, at the logical bottom (the
// framebuffer's left edge), for an edit with minus and one custom key.
TEST(Numpad, LooksRightInEnglishAndKorean) {
  for (const wchar_t* pszLang : {L"en", L"ko"}) {
    keypadpage p(5);
    p.phrases.SetLanguage(pszLang);
    p.Open(0x85, 1);
    const rect rPad = p.pad.GetRect();
    EXPECT_EQ(rPad.x, 0);
    EXPECT_EQ(rPad.w, 432u);
    const std::vector<uint32_t> v = RenderTree(&p.page, 1024, 768);
    EXPECT_TRUE(MatchesGolden(std::string("cmnctl/numpad-") + (pszLang[0] == 'e' ? "en" : "ko"), Crop(v, 1024, {0, 0, 440, 768}), 440, 768));
  }
}

}  // namespace
