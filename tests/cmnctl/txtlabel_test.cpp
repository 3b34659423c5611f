// Labels: where the text lands in each orientation (pixel probes), the
// language following, and the size a text needs.
#include "cmnctl/txtlabel.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/phrasetable.h"
#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "support/golden.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

struct ink {
  int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive bounds of drawn pixels
  bool Any() const { return x1 >= 0; }
};

ink InkOf(const std::vector<uint32_t>& v, int32_t w, int32_t h) {
  ink k;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (v[static_cast<size_t>(y * w + x)] >> 24) {
        if (x < k.x0) k.x0 = x;
        if (y < k.y0) k.y0 = y;
        if (x > k.x1) k.x1 = x;
        if (y > k.y1) k.y1 = y;
      }
  return k;
}

// A 240 x 160 label, text aligned left at the top, in each orientation: the
// ink sits in the corner where the logical top-left lies, and turned
// orientations run the text along the screen's y axis. Then the language
// changes and the same corner shows the Korean text.
TEST(TxtLabel, EachOrientationPutsThePhraseAtItsLogicalTopLeftAndFollowsTheLanguage) {
  uiphrases phrases;
  cmnctl::screenman man(TestScrnDesc(), 0);
  struct row {
    uint32_t uOrient;
    bool bRight, bBottom, bTurned;
  };
  const row rows[] = {
      {0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {3, true, true, false},
      {4, false, false, true},  {5, true, false, true},  {6, false, true, true}, {7, true, true, true},
  };
  for (const row& t : rows) {
    phrases.SetLanguage(L"en");
    controlstack page(nullptr, false, {0, 0, 240, 160});
    cmnctl::txtlabel label(&man, t.uOrient, &page);
    label.SetRect({0, 0, 240, 160});
    label.SetAlign(0, BMPFONT_DRAW_TOP);
    label.SetPhrase(74);  // "{1}: {2} {3}"
    label.SetParamPhrase(0, 155);  // "Discard Changes and Exit"
    label.SetParamText(1, L"12");
    label.SetParamPhrase(2, 28);  // "ml"
    EXPECT_EQ(label.GetText(), L"Discard Changes and Exit: 12 ml");
    const std::vector<uint32_t> vEn = RenderTree(&page, 240, 160);
    const ink k = InkOf(vEn, 240, 160);
    ASSERT_TRUE(k.Any()) << t.uOrient;
    EXPECT_EQ(t.bRight ? 239 - k.x1 < 6 : k.x0 < 6, true) << "orientation " << t.uOrient;
    EXPECT_EQ(t.bBottom ? 159 - k.y1 < 6 : k.y0 < 6, true) << "orientation " << t.uOrient;
    EXPECT_EQ(k.y1 - k.y0 > k.x1 - k.x0, t.bTurned) << "orientation " << t.uOrient;

    phrases.SetLanguage(L"ko");
    control::Notify(&page, notifydir::DOWN, nullptr, notifycode::LANGUAGE, 0, 0);
    EXPECT_EQ(label.GetText(), vPhraseTable.Format(74, vPhraseTable.GetText(155), L"12", vPhraseTable.GetText(28)));
    EXPECT_TRUE(label.IsDirty());
    const std::vector<uint32_t> vKo = RenderTree(&page, 240, 160);
    const ink j = InkOf(vKo, 240, 160);
    EXPECT_NE(vKo, vEn) << t.uOrient;
    EXPECT_EQ(t.bRight ? 239 - j.x1 < 6 : j.x0 < 6, true) << "orientation " << t.uOrient;
    EXPECT_EQ(t.bBottom ? 159 - j.y1 < 6 : j.y0 < 6, true) << "orientation " << t.uOrient;
  }
}

TEST(TxtLabel, SettersStoreAndRepaintOnlyOnChange) {
  cmnctl::screenman man(TestScrnDesc(), 0);
  controlstack page(nullptr, false, {0, 0, 100, 40});
  cmnctl::txtlabel label(&man, 0, &page);
  label.SetVAlign(0x25);
  EXPECT_EQ(label.GetVAlign(), 0x20u);
  RenderTree(&page, 100, 40);
  label.SetAlign(0, 0x1A0);  // only the anchor bits count
  label.SetTextColour(0xFF000000);
  label.SetPadV(0);
  EXPECT_FALSE(label.IsDirty());
  label.SetBackColour(0);  // turning the background on repaints even in the same colour
  EXPECT_TRUE(label.IsDirty());
}

TEST(TxtLabel, MeasureTextAddsPadsBeyondTheFontsBlankRows) {
  cmnctl::screenman man(TestScrnDesc(), 0);
  cmnctl::txtlabel label(&man, 0, nullptr);
  label.SetRect({0, 0, 400, 100});
  label.SetText(L"Enter new passcode");
  label.SetAlign(0, BMPFONT_DRAW_TOP);
  const rect m = bmpfont::DrawTextEx(nullptr, 0, 0, 400, BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP, L"Enter new passcode",
                                     vFontSmall, 0);
  rect r = label.MeasureText();
  EXPECT_EQ(r.w, m.w);
  EXPECT_EQ(r.h, m.h);
  label.SetPadV(10);
  label.SetPadH(5);
  r = label.MeasureText();
  EXPECT_EQ(r.w, m.w + 10);
  EXPECT_EQ(r.h, m.h + 20);
  // At the capitals' top the font's blank rows above the capitals count
  // against the pad.
  label.SetVAlign(BMPFONT_DRAW_CAPTOP);
  const int32_t a = (static_cast<int32_t>(vFontSmall->m_uAscent) - static_cast<int32_t>(vFontSmall->m_uCapHeight)) / 2;
  const int32_t b = (vFontSmall->m_uLineHeight - static_cast<int32_t>(vFontSmall->m_uAscent)) / 2;
  const rect c = label.MeasureText();
  const rect mc = bmpfont::DrawTextEx(nullptr, 0, 0, 390, BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP | BMPFONT_DRAW_CAPTOP,
                                      L"Enter new passcode", vFontSmall, 0);
  EXPECT_EQ(static_cast<int32_t>(c.h), static_cast<int32_t>(mc.h) + (10 - a > 0 ? 10 - a : 0) + (10 - b > 0 ? 10 - b : 0));
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
}

}  // namespace
