// The text model: direct texts, phrases with parameters, the language
// following, and the change notices parents re-measure on.
#include "cmnctl/txtctl.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include "base/phrasetable.h"
#include "gfx/bmpfont.h"
#include "support/probectl.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

// A text model under a parent that records what reaches it.
struct fixture {
  fixture() : root(nullptr, false, {0, 0, 100, 100}), parent(&root, {0, 0, 100, 100}, 0), text(&parent, vFontSmall) {
    parent.SetNotifyResult(1);
  }
  unsigned Changes() const {
    unsigned n = 0;
    for (const gestureprobe::note& m : parent.vNotes)
      if (m.iCode == static_cast<int>(notifycode::TEXT_CHANGED) && m.pSender == &text) ++n;
    return n;
  }
  uiphrases phrases;
  controlstack root;
  gestureprobe parent;
  cmnctl::txtctl text;
};

TEST(TxtCtl, TheSameDirectTextChangesNothingButAfterAPhraseItIsStored) {
  fixture f;
  f.text.SetText(L"Ready");
  EXPECT_EQ(f.Changes(), 2u);  // from the resolve and from the setter
  f.parent.vNotes.clear();
  f.text.SetText(L"Ready");
  EXPECT_EQ(f.Changes(), 0u);
  f.text.SetPhrase(222);
  EXPECT_EQ(f.text.GetText(), L"Cancel");
  f.parent.vNotes.clear();
  f.text.SetText(L"Cancel");  // same display text, but leaves phrase mode
  EXPECT_FALSE(f.text.IsPhrase());
  EXPECT_EQ(f.Changes(), 1u);
}

TEST(TxtCtl, PhraseParametersFollowTheLanguageWhileTextsStay) {
  fixture f;
  f.text.SetPhrase(74);  // "{1}: {2} {3}"
  f.text.SetParamPhrase(0, 222);
  f.text.SetParamText(1, L"12");
  f.text.SetParamPhrase(2, 28);
  EXPECT_EQ(f.text.GetText(), L"Cancel: 12 ml");
  f.phrases.SetLanguage(L"ko");
  f.parent.vNotes.clear();
  control::Notify(&f.root, notifydir::DOWN, nullptr, notifycode::LANGUAGE, 0, 0);
  const widestr wsExpected = vPhraseTable.Format(74, vPhraseTable.GetText(222), L"12", vPhraseTable.GetText(28));
  EXPECT_EQ(f.text.GetText(), wsExpected);
  EXPECT_NE(f.text.GetText(), L"Cancel: 12 ml");
  EXPECT_EQ(f.Changes(), 1u);
  // A parameter set back to a text stops following the language.
  f.text.SetParamText(0, L"A");
  control::Notify(&f.root, notifydir::DOWN, nullptr, notifycode::LANGUAGE, 0, 0);
  EXPECT_EQ(f.text.GetText(), vPhraseTable.Format(74, L"A", L"12", vPhraseTable.GetText(28)));
}

TEST(TxtCtl, AnUnknownPhraseIsEmpty) {
  fixture f;
  f.text.SetPhrase(9999);
  EXPECT_EQ(f.text.GetText(), L"");
}

// DrawText measures where each mode puts the text: a 200 x 100 rect at
// (10, 20), one line of text.
TEST(TxtCtl, DrawTextPlacesTheTextByModeRotationAndAnchor) {
  fixture f;
  f.text.SetText(L"Hg");
  const rect r = {10, 20, 200, 100};
  const rect m = bmpfont::DrawText(nullptr, 0, 0, 0, L"Hg", vFontSmall);
  struct row {
    uint32_t uMode;
    uint32_t uFlags;
    int32_t x, y;  // expected top-left of the measured rect
  };
  const int32_t w = static_cast<int32_t>(m.w);
  const int32_t h = static_cast<int32_t>(m.h);
  const row rows[] = {
      {cmnctl::txtmode::POINT, 0, 10, 20},
      {cmnctl::txtmode::ALIGNED, BMPFONT_DRAW_R, 10 + 200 - w, 20},
      {cmnctl::txtmode::WRAPPED, BMPFONT_DRAW_C | BMPFONT_DRAW_BOTTOM, 10 + (200 - w) / 2, 20 + 100 - h},
      {cmnctl::txtmode::LINES, 0, 10, 20},
      // Turned clockwise: the text runs down from the rect's top, its top
      // towards the right edge.
      {cmnctl::txtmode::WRAPPED, BMPFONT_DRAW_ROT90, 10 + 200 - h, 20},
      {cmnctl::txtmode::WRAPPED, BMPFONT_DRAW_ROT270, 10, 20 + 100 - w},
  };
  for (const row& t : rows) {
    const rect d = f.text.DrawText(nullptr, r, t.uMode, t.uFlags);
    EXPECT_NEAR(d.x, t.x, 1) << t.uMode << "/" << t.uFlags;
    EXPECT_NEAR(d.y, t.y, 1) << t.uMode << "/" << t.uFlags;
  }
}

TEST(TxtCtl, MisuseIsFatal) {
  openlog("txtctl_test", LOG_PERROR, LOG_USER);
  fixture f;
  EXPECT_DEATH(f.text.SetParamText(4, L"x"), "Assertion failure uIdx<4");
  EXPECT_DEATH(f.text.SetParamPhrase(7, 1), "Assertion failure uIdx<4");
  EXPECT_DEATH(f.text.DrawText(nullptr, {0, 0, 10, 10}, cmnctl::txtmode::WRAPPED, 80), "txtctl.cpp:[0-9]+ Assertion failure 0");
}

}  // namespace
