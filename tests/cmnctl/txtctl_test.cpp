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

// DrawText places one line "Hg" in a 200 x 100 rect at (10, 20): which
// point and width each mode, rotation, anchor and alignment give the font,
// and so the exact rect the font reports. The font works in samples (two a
// pixel): the rect is {sx, sy, sw, sh} in samples, x and y halved and the
// sizes rounded up from an odd start. W is the line's width in samples, the
// cell 43 high with ascent 33, cap height 23 and descent 7, so the anchors
// move the line by v = 0 (top), -10 (cap top), -21 (middle), -36 (baseline)
// and -43 (bottom). Rotation turns the block {h, v, W, H} about the point.
TEST(TxtCtl, DrawTextPlacesTheTextByModeRotationAndAnchor) {
  fixture f;
  f.text.SetText(L"Hg");
  bmpfontitt itt = {0, 0, vFontSmall, L"Hg", 0, nullptr, nullptr, 0};
  ASSERT_TRUE(bmpfont::NextLine(itt));
  const int32_t W = itt.m_iLineWidth;
  const int32_t H = 43;
  ASSERT_EQ(static_cast<int32_t>(vFontSmall->m_uLineHeight), H);
  const rect r = {10, 20, 200, 100};
  using namespace cmnctl::txtmode;
  struct row {
    const char* pszCase;
    uint32_t uMode;
    uint32_t uFlags;
    int32_t sx, sy, sw, sh;  // the text's rect in samples
  };
  const row rows[] = {
      // At the point (10, 20): x 20, y 40 in samples.
      {"point", POINT, 0, 20, 40, W, H},
      // Upright: y from the anchor, along x from the alignment about a point
      // (right: the last column, 209) or inside the width from x = 10.
      {"aligned right", ALIGNED, BMPFONT_DRAW_R, 418 - W, 40, W, H},
      {"wrapped, centre, bottom", WRAPPED, BMPFONT_DRAW_C | BMPFONT_DRAW_BOTTOM, 20 + (400 - W) / 2, 238 - 43, W, H},
      {"lines", LINES, 0, 20, 40, W, H},
      // Quarter turns: across from the rect's side, along from its top
      // (90) or bottom row (270, y 119).
      {"wrapped, 90", WRAPPED, BMPFONT_DRAW_ROT90, 419 - H, 40, H, W},
      {"wrapped, 270", WRAPPED, BMPFONT_DRAW_ROT270, 20, 239 - W, H, W},
      {"wrapped, 90, baseline", WRAPPED, BMPFONT_DRAW_ROT90 | BMPFONT_DRAW_BASE, 21 - (H - 36), 40, H, W},
      {"lines, 270, middle, centre", LINES, BMPFONT_DRAW_ROT270 | BMPFONT_DRAW_MIDDLE | BMPFONT_DRAW_C, 218 - 21,
       239 - (W + (200 - W) / 2), H, W},
      // Half a turn: the line starts at the last column (209) and runs
      // leftward; top is the bottom row (119), baseline the top row (20).
      {"wrapped, 180", WRAPPED, BMPFONT_DRAW_ROT180, 419 - W, 239 - H, W, H},
      {"wrapped, 180, middle, centre", WRAPPED, BMPFONT_DRAW_ROT180 | BMPFONT_DRAW_MIDDLE | BMPFONT_DRAW_C,
       419 - (W + (400 - W) / 2), 141 - (H - 21), W, H},
      {"lines, 180, baseline, right", LINES, BMPFONT_DRAW_ROT180 | BMPFONT_DRAW_BASE | BMPFONT_DRAW_R, 419 - 400,
       41 - (H - 36), W, H},
      // Aligned about a point with rotation: the point from the alignment
      // along the turned text, the width not used.
      {"aligned, 180, cap top, left", ALIGNED, BMPFONT_DRAW_ROT180 | BMPFONT_DRAW_CAPTOP, 419 - W, 239 - (H - 10), W,
       H},
      {"aligned, 180, bottom, centre", ALIGNED, BMPFONT_DRAW_ROT180 | BMPFONT_DRAW_BOTTOM | BMPFONT_DRAW_C,
       2 * 110 + 1 - (W - W / 2), 41 - (H - 43), W, H},
      {"aligned, 90, middle, centre", ALIGNED, BMPFONT_DRAW_ROT90 | BMPFONT_DRAW_MIDDLE | BMPFONT_DRAW_C,
       221 - (H - 21), 138 - W / 2, H, W},
      {"aligned, 270, baseline, right", ALIGNED, BMPFONT_DRAW_ROT270 | BMPFONT_DRAW_BASE | BMPFONT_DRAW_R, 418 - 36,
       41, H, W},
      {"aligned, 90, bottom, right", ALIGNED, BMPFONT_DRAW_ROT90 | BMPFONT_DRAW_BOTTOM | BMPFONT_DRAW_R, 21 - 0,
       238 - W, H, W},
  };
  for (const row& t : rows) {
    const rect d = f.text.DrawText(nullptr, r, t.uMode, t.uFlags);
    const std::vector<int> vGot = {d.x, d.y, static_cast<int>(d.w), static_cast<int>(d.h)};
    const std::vector<int> vWant = {t.sx / 2, t.sy / 2, (t.sw + 1 + t.sx % 2) / 2, (t.sh + 1 + t.sy % 2) / 2};
    EXPECT_EQ(vGot, vWant) << t.pszCase << " (W " << W << ")";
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
