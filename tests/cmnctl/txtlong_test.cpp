// Long texts: line breaking, the height they need, and drawing only the
// lines inside the area being repainted.
#include "cmnctl/txtlong.h"

#include <gtest/gtest.h>

#include <vector>

#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "gfx/gfxrect.h"
#include "support/golden.h"
#include "support/uiscreen.h"

namespace {

const wchar_t LICENCE[] =
    L"Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
    L"associated documentation files, to deal in the software without restriction, including without "
    L"limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and sell copies "
    L"of the software.\nThe above copyright notice and this permission notice shall be included in all "
    L"copies or substantial portions of the software.\n\nTHE SOFTWARE IS PROVIDED AS IS, WITHOUT WARRANTY.";

TEST(TxtLong, HeightFollowsTheLineCount) {
  cmnctl::screenman man(TestScrnDesc(), 0);
  cmnctl::txtlong text(&man, 0, nullptr);
  text.SetRect({0, 0, 300, 100});
  text.SetPadV(7);
  text.SetText(nullptr);
  EXPECT_EQ(text.GetHeight(), 14);
  text.SetText(LICENCE);
  const uint32_t n = static_cast<uint32_t>(text.GetLineStarts().size());
  ASSERT_GT(n, 8u);
  const bmpfont* f = vFontSmall;
  EXPECT_EQ(text.GetHeight(),
            14 + static_cast<int32_t>((f->m_iLineGap + f->m_uCapHeight + 1 + (f->m_uLineHeight + f->m_iLineGap) * (n - 2)) / 2));
  // The boundaries cover the whole text in order.
  const std::vector<uint32_t>& v = text.GetLineStarts();
  EXPECT_EQ(v.front(), 0u);
  EXPECT_EQ(v.back(), static_cast<uint32_t>(wcslen(LICENCE)));
  for (size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1], v[i]);
}

TEST(TxtLong, OnlyAWidthChangeBreaksTheLinesAgain) {
  cmnctl::screenman man(TestScrnDesc(), 5);
  controlstack page(nullptr, false, {0, 0, 400, 600});
  cmnctl::txtlong text(&man, 5, &page);  // turned: the text runs along the height
  text.SetRect({0, 0, 300, 500});
  text.SetText(LICENCE);
  const size_t nTall = text.GetLineStarts().size();
  struct row {
    rect r;
    bool bRebroken;
  };
  const row rows[] = {
      {{20, 30, 300, 500}, false},  // moved
      {{20, 30, 100, 500}, false},  // narrower across the text
      {{20, 30, 100, 250}, true},   // shorter along it
  };
  for (const row& t : rows) {
    RenderTree(&page, 400, 600);  // nothing dirty or stale afterwards
    text.SetRect(t.r);
    // Breaking the lines again repaints the control; a valid list does not.
    const size_t n = text.GetLineStarts().size();
    EXPECT_EQ(text.IsDirty(), t.bRebroken) << t.r.w << "x" << t.r.h;
    EXPECT_EQ(n > nTall, t.bRebroken);
  }
}

// Drawing with a band clip gives, inside the band, exactly what a full
// drawing gives, for bands starting on every line parity.
TEST(TxtLong, ABandDrawsItsOwnLinesExactly) {
  cmnctl::screenman man(TestScrnDesc(), 0);
  for (uint32_t uOrient : {0u, 5u}) {
    cmnctl::txtlong text(&man, uOrient, nullptr);
    const rect r = {0, 0, 320, 320};
    text.SetRect(r);
    text.SetPadH(4);
    text.SetPadV(6);
    text.SetText(LICENCE);
    std::vector<uint32_t> vFull(320 * 320, 0);
    gfxdc full(vFull.data(), 320, 320, 320);
    text.Draw(full, r, nullptr);
    for (int32_t iStart : {0, 13, 40, 61, 150, 290}) {
      std::vector<uint32_t> vBand(320 * 320, 0);
      gfxdc band(vBand.data(), 320, 320, 320);
      rectrgn rgn;
      const rect rBand = uOrient ? rect{320 - iStart - 30, 0, 30, 320} : rect{0, iStart, 320, 30};
      rgn.AddRect(rBand);
      band.SetClipRegion(rgn);
      text.Draw(band, r, nullptr);
      uint32_t uInk = 0;
      for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 320; ++x) {
          const size_t i = static_cast<size_t>(y * 320 + x);
          if (gfx::PtInRect(rBand, x, y)) {
            ASSERT_EQ(vBand[i], vFull[i]) << uOrient << " band " << iStart << " at " << x << "," << y;
            if (vBand[i]) ++uInk;
          } else {
            ASSERT_EQ(vBand[i], 0u);
          }
        }
      EXPECT_GT(uInk, 0u) << uOrient << " band " << iStart;
    }
  }
}

}  // namespace
