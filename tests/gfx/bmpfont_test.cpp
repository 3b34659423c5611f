/*
 * Tests bitmap-font text from glyph lookup through line breaking and measured rectangles to drawn
 * pixels. A small synthetic font with solid glyphs gives results that can be worked out by hand,
 * at two samples to a pixel in each direction. The compiled-in fonts are then held against tables
 * of metrics, stored images and pixel digests. The layout test passes each text through the same
 * call twice, with a null canvas to measure and a real one to draw, so both answers must agree
 * with one expected rectangle. The image and digest tests read environment variables that help to
 * renew their expected data.
 */
#include "gfx/bmpfont.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/widestr.h"
#include "fontgen/coverage.h"
#include "gfx/blend.h"
#include "gfx/gfxdc.h"

namespace {

// Rects are compared in this printed form.
std::string R(const rect& r) {
  return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
         std::to_string(r.h) + "}";
}

// A font with solid glyphs whose sizes are easy to add up: capitals 6
// samples wide (M 20), lower case 5, digits 4 with one sample before and
// after, blanks and controls as in the real fonts (space 4, tab 12).
// Line height 10, gap 2, ascent 8, cap height 6, descent 2.
uint32_t vTestAtlas[10 * 32];
// Indexed by a range's last field plus the character's offset in that range: '2' is entry 59 + 2 =
// 61, width 4. Adding or removing an entry shifts the indexes of the ranges whose widths come
// later.
const uint8_t vTestWidths[] = {
    0,                                          // tab
    1, 1, 1,                                    // LF, FF, CR
    0,                                          // space
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,         // A-L
    20,                                         // M
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,      // N-Z
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,      // a-m
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,      // n-z
    0,                                          // no-break space
    1,                                          // zero-width space
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,               // 0-9
};
// Fields in order: first and last character, atlas column and row, samples before and after the
// glyph, index of the first width. Entries are sorted by character while the widths keep an order
// of their own, so the digits come early here yet use the last widths. Line breaks and the
// zero-width space are one sample wide with -1 after, which adds up to no advance.
const bmpfontrange vTestRanges[] = {
    {0x09, 0x09, 0, 0, 0, 12, 0},    {0x0A, 0x0A, 0, 0, 0, -1, 1},    {0x0C, 0x0D, 0, 0, 0, -1, 2},
    {0x20, 0x20, 0, 0, 0, 4, 4},     {0x30, 0x39, 302, 0, 1, 1, 59},  {0x41, 0x4C, 2, 0, 0, 0, 5},
    {0x4D, 0x4D, 74, 0, 0, 0, 17},   {0x4E, 0x5A, 94, 0, 0, 0, 18},   {0x61, 0x7A, 172, 0, 0, 0, 31},
    {0xA0, 0xA0, 0, 0, 0, 4, 57},    {0x200B, 0x200B, 0, 0, 0, -1, 58},
};
// Heights are in samples as well: one line of 10 is 5 pixels tall, and two lines with the gap of 2
// between them are 22 samples, or 11 pixels.
const bmpfont vTestFont = {10, 2, 32, sizeof(vTestRanges) / sizeof(vTestRanges[0]),
                           vTestRanges, vTestWidths, vTestAtlas, 8, 8, 6, 4, 2};

// Columns 2 to 341 of every row are ink: every printing glyph is solid.
const bmpfont* TestFont() {
  // The widths 72 + 20 + 78 + 130 + 40, starting from column 2, end at 342. Columns 0 and 1 stay
  // blank because the one-sample cells of the control characters lie at column 0. Setting bits
  // with OR makes repeated calls harmless.
  for (int y = 0; y < 10; ++y)
    for (int x = 2; x < 342; ++x) vTestAtlas[y * 32 + x / 32] |= 1u << (x % 32);
  return &vTestFont;
}

// Anything outside ASCII becomes '#', which is why the expected lines show "B#C" for a no-break
// space and "A#B" for an unknown character.
std::string Narrow(const wchar_t* p, const wchar_t* pEnd) {
  std::string s;
  for (; p != pEnd; ++p) s += *p < 0x80 ? static_cast<char>(*p) : '#';
  return s;
}

// One line as the breaker reports it. The width is in samples, unlike the pixel widths given to
// the breaker: "AB" is 12 here and 6 pixels on a canvas.
struct line {
  std::string sText;
  int32_t iWidth;
  bool operator==(const line& o) const { return sText == o.sText && iWidth == o.iWidth; }
};
// Lets the test framework print readable lines when a comparison fails.
std::ostream& operator<<(std::ostream& os, const line& l) { return os << '"' << l.sText << "\"/" << l.iWidth; }

// Collects the lines by feeding the iterator's state back into itself: each call to NextLine sets
// the end, the width and the start of the following line, and the loop moves the text pointer
// there. The limit of 20 lines turns a breaker that makes no progress into a failed comparison
// instead of an endless loop.
std::vector<line> Lines(const bmpfont* pFont, const wchar_t* psz, int32_t iWidth, uint32_t uFlags,
                        uint32_t uLength) {
  std::vector<line> v;
  bmpfontitt itt{iWidth, uFlags, pFont, psz, uLength, nullptr, nullptr, 0};
  // A length-limited caller stops once its length is used up: a length of
  // 0 would mean the whole text again.
  while (bmpfont::NextLine(itt) && v.size() < 20) {
    v.push_back({Narrow(itt.m_pszText, itt.m_pszLineEnd), itt.m_iLineWidth});
    // Counted up to the next line's start and not to the line end, so blanks and line feeds
    // dropped at the break use up length too. It has to be taken before the text pointer moves.
    const uint32_t uUsed = static_cast<uint32_t>(itt.m_pszNext - itt.m_pszText);
    itt.m_pszText = itt.m_pszNext;
    if (itt.m_uLength && (itt.m_uLength -= uUsed) == 0) break;
  }
  return v;
}

struct breakcase {
  const char* pszName;
  const wchar_t* pszText;
  int32_t iWidth;  // pixels
  uint32_t uFlags;
  uint32_t uLength;
  std::vector<line> vExpected;
};

// Widths of the cases are pixels and results are samples. At 8 pixels, or 16 samples, "AB" takes
// 12 and a third capital would make 18, so "ABCDE" splits after two. At 7 pixels, or 14 samples,
// the first blank of "AB  \n\nC" already reaches 16; the line is cut there, and the remaining
// blank and both line feeds go with it. The expected text keeps one blank while the width of 12
// leaves it out.
TEST(BmpFont, LineBreaking) {
  const bmpfont* f = TestFont();
  const uint32_t WRAP = BMPFONT_DRAW_WRAP;
  const breakcase vCases[] = {
      {"empty text", L"", 10, 0, 0, {}},
      {"two line feeds give an empty line", L"A\n\nB", 10, 0, 0, {{"A", 6}, {"", 0}, {"B", 6}}},
      {"a trailing line feed adds no line", L"A\n", 10, 0, 0, {{"A", 6}}},
      {"trailing blanks before a line feed count", L"AB  \nC", 100, 0, 0, {{"AB  ", 16}, {"C", 6}}},
      {"unknown character advances 2", L"A\u4E00B", 100, 0, 0, {{"A#B", 14}}},
      {"spacing not before the first nor after the last glyph", L"00", 100, 0, 0, {{"00", 10}}},
      {"without wrapping nothing is cut", L"ABCDEFGH", 1, 0, 0, {{"ABCDEFGH", 48}}},
      {"length ends the text", L"ABC\nD", 100, 0, 2, {{"AB", 12}}},
      {"a wide character takes a line of its own", L"MA", 5, WRAP, 0, {{"M", 20}, {"A", 6}}},
      {"a long word is split between characters", L"ABCDE", 8, WRAP, 0, {{"AB", 12}, {"CD", 12}, {"E", 6}}},
      {"cut after a word drops the blanks", L"AB  CD", 8, WRAP, 0, {{"AB ", 12}, {"CD", 12}}},
      {"cut at the blank before two line feeds swallows both", L"AB  \n\nC", 7, WRAP, 0, {{"AB ", 12}, {"C", 6}}},
      {"the same text uncut keeps the empty line", L"AB  \n\nC", 100, WRAP, 0,
       {{"AB  ", 16}, {"", 0}, {"C", 6}}},
      {"no break at a no-break space", L"A B\u00A0C", 11, WRAP, 0, {{"A", 6}, {"B#C", 16}}},
      {"break at a zero-width space", L"AB\u200BCD", 10, WRAP, 0, {{"AB", 12}, {"CD", 12}}},
      {"words that fit stay whole", L"AB CD EF", 12, WRAP, 0, {{"AB", 12}, {"CD", 12}, {"EF", 12}}},
      {"wrapped lines keep their line feeds", L"AB\nCD EF", 12, WRAP, 0, {{"AB", 12}, {"CD", 12}, {"EF", 12}}},
  };
  for (const breakcase& c : vCases) {
    EXPECT_EQ(Lines(f, c.pszText, c.iWidth, c.uFlags, c.uLength), c.vExpected) << c.pszName;
  }
}

// One layout case, with position, width and expected rectangle in pixels. A rectangle takes in
// each pixel that the text touches, even by half: "A" centred in 10 pixels leaves 14 of 20
// samples, starts 7 samples in at sample 27 and ends at 33, so it covers pixels 13 to 16 and is 4
// wide instead of 3.
struct rectcase {
  const char* pszName;
  int32_t x, y, iWidth;
  uint32_t uFlags;
  const wchar_t* pszText;
  rect rExpected;
};

// Solid glyphs make the drawn ink fill the text rectangle exactly, so each
// case checks the measured rect, the drawn rect and the ink's bounding box.
const rectcase vRectCases[] = {
    {"empty text", 10, 20, 0, 0, L"", {10, 20, 0, 0}},
    {"left top", 10, 20, 0, 0, L"A", {10, 20, 3, 5}},
    {"centred about the point", 10, 20, 0, BMPFONT_DRAW_C, L"AB", {7, 20, 6, 5}},
    {"centred odd width truncates", 10, 20, 0, BMPFONT_DRAW_C, L"a", {9, 20, 3, 5}},
    {"right of the point", 10, 20, 0, BMPFONT_DRAW_R, L"A", {7, 20, 3, 5}},
    {"centred in a width", 10, 20, 10, BMPFONT_DRAW_C | BMPFONT_DRAW_INWIDTH, L"A", {13, 20, 4, 5}},
    {"right in a width", 10, 20, 10, BMPFONT_DRAW_R | BMPFONT_DRAW_INWIDTH, L"A", {17, 20, 3, 5}},
    {"lines centred in the block", 10, 20, 0, BMPFONT_DRAW_C, L"AB\nA", {7, 20, 6, 11}},
    {"cap top", 10, 20, 0, BMPFONT_DRAW_CAPTOP, L"A", {10, 19, 3, 5}},
    {"middle", 10, 20, 0, BMPFONT_DRAW_MIDDLE, L"A", {10, 17, 3, 6}},
    {"base", 10, 20, 0, BMPFONT_DRAW_BASE, L"A", {10, 16, 3, 5}},
    {"bottom", 10, 20, 0, BMPFONT_DRAW_BOTTOM, L"A", {10, 15, 3, 5}},
    {"bottom of two lines", 10, 20, 0, BMPFONT_DRAW_BOTTOM, L"A\nB", {10, 9, 3, 11}},
    {"middle of two lines", 10, 20, 0, BMPFONT_DRAW_MIDDLE, L"A\nB", {10, 14, 3, 12}},
    {"rotated 90 runs down left of x", 10, 20, 0, BMPFONT_DRAW_ROT90, L"AB", {5, 20, 6, 6}},
    {"rotated 180", 10, 20, 0, BMPFONT_DRAW_ROT180, L"AB", {4, 15, 7, 6}},
    {"rotated 270 runs up", 10, 20, 0, BMPFONT_DRAW_ROT270, L"AB", {10, 14, 5, 7}},
    {"rotated 90 and right", 10, 20, 0, BMPFONT_DRAW_ROT90 | BMPFONT_DRAW_R, L"AB", {5, 14, 6, 6}},
    {"wrapped in a width", 2, 3, 8, BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP, L"AB CD", {2, 3, 6, 11}},
    {"left of the canvas keeps its first column", 0, 4, 0, BMPFONT_DRAW_ROT90, L"A", {-5, 4, 6, 3}},
    {"above the canvas keeps its first row", 4, 0, 0, BMPFONT_DRAW_ROT180, L"A", {1, -5, 4, 6}},
};

// Bounding box of the pixels that are not 0, in canvas coordinates.
rect InkBox(const std::vector<uint32_t>& px, int32_t w, int32_t h, int32_t ox, int32_t oy) {
  // The limits start inverted, so the first inked pixel sets all four, and x1 still at -1 means
  // that no ink was found.
  int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (px[y * w + x]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return rect{0, 0, 0, 0};
  // Taking off the origin gives the coordinates the drawing call was given: ink in column 26 of a
  // canvas with origin 16 is reported at 10.
  return rect{x0 - ox, y0 - oy, uint32_t(x1 - x0 + 1), uint32_t(y1 - y0 + 1)};
}


TEST(BmpFont, LayoutRectsMeasuredAndDrawn) {
  const bmpfont* f = TestFont();
  // The origin leaves room for the cases that reach furthest out: x = -5 lands in column 11 and y
  // = -5 in row 7, so no ink is lost at the canvas edge.
  const int32_t W = 64, H = 48, OX = 16, OY = 12;
  for (const rectcase& c : vRectCases) {
    std::vector<uint32_t> px(W * H, 0);
    gfxdc dc(px.data(), W, H, W);
    dc.SetOrigin(OX, OY);  // negative coordinates still land on the canvas
    // A null canvas measures without drawing.
    const rect rMeasured = bmpfont::DrawTextEx(nullptr, c.x, c.y, c.iWidth, c.uFlags, c.pszText, f, 0);
    // The returned rectangle is in the caller's coordinates: the origin set above must not show in
    // it, or it would differ from the measured one.
    const rect rDrawn = bmpfont::DrawTextEx(&dc, c.x, c.y, c.iWidth, c.uFlags, c.pszText, f, 0);
    EXPECT_EQ(R(rMeasured), R(c.rExpected)) << c.pszName;
    EXPECT_EQ(R(rDrawn), R(c.rExpected)) << c.pszName;
    // An empty text still returns its position, such as {10, 20, 0, 0}, whereas a canvas without
    // ink gives all zeros, so the two can't be compared.
    if (c.rExpected.w && c.rExpected.h) {
      EXPECT_EQ(R(InkBox(px, W, H, OX, OY)), R(c.rExpected)) << c.pszName;
    }
  }
}

TEST(BmpFont, CoverageLevelsFromSamples) {
  // "A" rotated 90 at x = 10: sample columns 11 to 20, so pixel 5 holds only
  // its right samples and pixel 10 only its left ones: half coverage.
  const bmpfont* f = TestFont();
  std::vector<uint32_t> px(32 * 16, 0);
  gfxdc dc(px.data(), 32, 16, 32);
  bmpfont::DrawText(&dc, 10, 0, BMPFONT_DRAW_ROT90, L"A", f);
  // Two of a pixel's four samples are lit, which is coverage 128 of 255. Taking the value from the
  // blend table keeps the test about coverage and not about the rounding of the blend.
  const uint32_t uHalf = vBlendPixel[GFXBLEND_OVER_A](0xFFFFFFFF, 0, 128);
  EXPECT_EQ(px[5], uHalf);
  EXPECT_EQ(px[7], 0xFFFFFFFFu);
  EXPECT_EQ(px[10], uHalf);
  EXPECT_EQ(px[11], 0u);
  EXPECT_EQ(px[3 * 32 + 7], 0u);  // 6 samples tall: rows 0 to 2
}

TEST(BmpFont, DrawsOnlyInsideTheClip) {
  const bmpfont* f = TestFont();
  std::vector<uint32_t> px(32 * 16, 0);
  gfxdc dc(px.data(), 32, 16, 32);
  rect clip = {4, 2, 6, 2};
  dc.SetClipRect(clip);
  const rect r = bmpfont::DrawText(&dc, 0, 0, 0, L"ABCDEFGH", f);
  // Clipping does not shrink the returned rectangle: eight capitals are 48 samples, reported as 24
  // pixels, while the ink fills just the 6 by 2 clip.
  EXPECT_EQ(R(r), R({0, 0, 24, 5}));
  EXPECT_EQ(R(InkBox(px, 32, 16, 0, 0)), R({4, 2, 6, 2}));
}

TEST(BmpFont, ScratchLeftoversAreNeverDrawn) {
  // The shared scratch keeps the ink of earlier draws outside the area it
  // clears; a later, smaller text must come out as if drawn first.
  const bmpfont* f = TestFont();
  // Each call gets a fresh canvas, so ink left from an earlier draw can reach the result only
  // through the shared scratch.
  auto draw = [f](const wchar_t* psz, int32_t x, int32_t y) {
    std::vector<uint32_t> px(64 * 16, 0);
    gfxdc dc(px.data(), 64, 16, 64);
    bmpfont::DrawText(&dc, x, y, 0, psz, f);
    return px;
  };
  // This must run before the large text below, since it is the picture that the last draw has to
  // repeat.
  const std::vector<uint32_t> vAlone = draw(L"aA", 3, 1);
  // Six Ms are 120 samples, or 60 pixels, and two lines are 11 pixels tall, so this ink surrounds
  // and covers the place where the small text is drawn again.
  draw(L"MMMMMM\nMMMMMM", 0, 0);
  EXPECT_TRUE(draw(L"aA", 3, 1) == vAlone);
}

TEST(BmpFont, FlagsAndWidthRules) {
  const bmpfont* f = TestFont();
  // DrawText has no width and drops the width and wrap flags. If it kept them, the text would be
  // laid out in a width of zero and come out empty, as in the next two checks.
  EXPECT_EQ(R(bmpfont::DrawText(nullptr, 10, 20, BMPFONT_DRAW_C | BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP, L"AB", f)),
            R({7, 20, 6, 5}));
  EXPECT_EQ(R(bmpfont::DrawTextWrapped(nullptr, 10, 20, 0, 0, L"AB", f)), R({10, 20, 0, 0}));
  EXPECT_EQ(R(bmpfont::DrawTextEx(nullptr, 10, 20, 0, BMPFONT_DRAW_INWIDTH, L"AB", f, 0)), R({10, 20, 0, 0}));
  // DrawTextWrapped wraps without being given the flags. In 16 samples the text becomes "AB", "CD"
  // and "E": 3 * 10 + 2 * 2 = 34 samples, or 17 pixels tall. The widest line is 12 samples, which
  // leaves 4, so the right-justified block starts at pixel 2.
  EXPECT_EQ(R(bmpfont::DrawTextWrapped(nullptr, 0, 0, 8, BMPFONT_DRAW_R, L"AB CDE", f)), R({2, 0, 6, 17}));
  // A length of 3 stops before the line feed, leaving one line of 18 samples.
  EXPECT_EQ(R(bmpfont::DrawTextEx(nullptr, 0, 0, 0, 0, L"ABC\nDEFG", f, 3)), R({0, 0, 9, 5}));

  // In a width without wrapping, a line wider than the width starts at x
  // whatever the justification.
  {
    std::vector<uint32_t> px(32 * 16, 0);
    gfxdc dc(px.data(), 32, 16, 32);
    const rect r = bmpfont::DrawTextEx(&dc, 8, 2, 2, BMPFONT_DRAW_R | BMPFONT_DRAW_INWIDTH, L"AB", f, 0);
    // The rectangle still follows the justification: the right edge at 8 + 2 = 10 less 6 pixels of
    // text gives 4. Only the ink is held to start at 8.
    EXPECT_EQ(R(r), R({4, 2, 6, 5}));
    EXPECT_EQ(InkBox(px, 32, 16, 0, 0).x, 8);
  }

  // Nothing is drawn for an empty text or a zero width.
  std::vector<uint32_t> px(32 * 16, 0);
  gfxdc dc(px.data(), 32, 16, 32);
  bmpfont::DrawText(&dc, 2, 2, 0, L"", f);
  bmpfont::DrawTextWrapped(&dc, 2, 2, 0, 0, L"AB", f);
  EXPECT_EQ(R(InkBox(px, 32, 16, 0, 0)), R({0, 0, 0, 0}));
}

TEST(BmpFont, BadFlagsAreFatal) {
  const bmpfont* f = TestFont();
  for (uint32_t uFlags : {3u, 80u, 96u, 112u}) {
    // The call runs in a child process, so its exit with 255 does not end the test run. The null
    // canvas shows that flags are checked even when only measuring.
    EXPECT_EXIT(bmpfont::DrawText(nullptr, 0, 0, uFlags, L"A", f), testing::ExitedWithCode(255), "")
        << uFlags;
  }
}

TEST(BmpFont, FindGlyph) {
  const bmpfont* f = TestFont();
  uint16_t x, y;
  uint8_t w;
  int8_t b, a;
  ASSERT_TRUE(bmpfont::FindGlyph(f, 'C', x, y, w, b, a));
  // Third glyph of the range that starts at column 2, each 6 wide: 2 + 2 * 6 = 14.
  EXPECT_EQ(x, 14);
  EXPECT_EQ(w, 6);
  ASSERT_TRUE(bmpfont::FindGlyph(f, '2', x, y, w, b, a));
  EXPECT_EQ(x, 310);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(a, 1);
  // The outputs are filled in even when the lookup fails: no width and an advance of 2, the same 2
  // that makes "A#B" 6 + 2 + 6 = 14 wide in the line-breaking cases.
  EXPECT_FALSE(bmpfont::FindGlyph(f, 0xFFFD, x, y, w, b, a));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(a, 2);
  // With a range count of zero the null tables must not be read, and the result is the same as for
  // an unknown character.
  const bmpfont empty = {10, 0, 32, 0, nullptr, nullptr, nullptr, 8, 8, 6, 4, 2};
  EXPECT_FALSE(bmpfont::FindGlyph(&empty, 'A', x, y, w, b, a));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(a, 2);
}

// The compiled-in fonts.

struct fontcase {
  const char* pszName;
  // Holds the address of the font pointer and not its value, so this table does not depend on the
  // fonts' pointers being initialised before it.
  const bmpfont* const* ppFont;
  uint32_t uLineHeight;
  int32_t iGap;
  uint32_t uAscent, uCap, uXHeight, uDescent;
  // Advances in samples, stored as the space after a glyph of width zero.
  int32_t iSpace, iTab;
};
const fontcase vFonts[] = {
    {"tiny", &vFontTiny, 33, 0, 25, 17, 12, 5, 8, 24},
    {"small", &vFontSmall, 43, 0, 33, 23, 16, 7, 10, 31},
    {"medium", &vFontMedium, 61, 1, 47, 33, 23, 10, 14, 45},
    {"large", &vFontLarge, 71, 1, 55, 39, 28, 12, 16, 52},
    {"huge", &vFontHuge, 95, 2, 74, 53, 37, 16, 21, 70},
};

// A file that can't be opened reads as an empty string, so a missing fixture shows up as a failed
// comparison or a wrong count.
std::string ReadFile(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds the list of characters each compiled font must hold: the generator's own ranges, then the
// Hangul listed in a fixture. Line feeds are removed first because they only divide the fixture
// into lines.
std::vector<uint32_t> Coverage() {
  std::vector<uint32_t> v;
  fontcoverage::AppendRanges(v);
  std::string s = ReadFile(std::string(QUORLO_FIXTURES) + "/fonts/ksx1001-hangul.txt");
  s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
  const widestr w = widestr::FromUtf8(s.c_str());
  for (const wchar_t* p = w.c_str(); *p; ++p) v.push_back(static_cast<uint32_t>(*p));
  return v;
}

// The atlas holds one bit per sample, with the lowest bit of a word leftmost; a row is m_uStride
// words and a glyph cell is a full line height tall.
bool CellHasInk(const bmpfont* f, uint16_t x, uint16_t y, uint8_t w) {
  for (uint32_t r = 0; r < f->m_uLineHeight; ++r)
    for (uint32_t c = x; c < uint32_t(x) + w; ++c)
      if ((f->m_puAtlas[(y + r) * f->m_uStride + c / 32] >> (c % 32)) & 1) return true;
  return false;
}

TEST(BmpFont, CompiledFontsCoverageAndMetrics) {
  const std::vector<uint32_t> vCover = Coverage();
  // Fatal on purpose: with a short list the lookups below would pass while checking too little.
  ASSERT_EQ(vCover.size(), 2784u);
  EXPECT_EQ(vFontDefault, vFontSmall);
  for (const fontcase& fc : vFonts) {
    SCOPED_TRACE(fc.pszName);
    const bmpfont* f = *fc.ppFont;
    EXPECT_EQ(f->m_uLineHeight, fc.uLineHeight);
    EXPECT_EQ(f->m_iLineGap, fc.iGap);
    EXPECT_EQ(f->m_uStride, 32);
    EXPECT_EQ(f->m_uAscent, fc.uAscent);
    EXPECT_EQ(f->m_uAscent2, fc.uAscent);
    EXPECT_EQ(f->m_uCapHeight, fc.uCap);
    EXPECT_EQ(f->m_uXHeight, fc.uXHeight);
    EXPECT_EQ(f->m_uDescent, fc.uDescent);

    // Sorted, disjoint ranges of exactly the covered characters, each glyph
    // inside the 1,024-sample atlas row.
    uint32_t uGlyphs = 0;
    for (uint32_t i = 0; i < f->m_uRangeCount; ++i) {
      const bmpfontrange& r = f->m_pRanges[i];
      ASSERT_LE(r.uFirst, r.uLast);
      if (i) {
        ASSERT_LT(f->m_pRanges[i - 1].uLast, r.uFirst);
      }
      // Here the widths lie in range order without holes, so each range must begin where the count
      // of glyphs so far stands.
      ASSERT_EQ(r.uFirstWidth, uGlyphs);
      // Glyphs of a range stand side by side in the atlas, so the start column plus the sum of
      // their widths is the column after the last one.
      uint32_t uEnd = r.uAtlasX;
      for (uint32_t k = 0; k <= r.uLast - r.uFirst; ++k) uEnd += f->m_puWidths[r.uFirstWidth + k];
      ASSERT_LE(uEnd, 1024u);
      uGlyphs += r.uLast - r.uFirst + 1;
    }
    // The total equals the size of the covered list, and each listed character is looked up below.
    // Together they rule out extra glyphs as long as the list has no duplicates.
    EXPECT_EQ(uGlyphs, 2784u);

    uint16_t x, y;
    uint8_t w;
    int8_t b, a;
    for (uint32_t c : vCover) ASSERT_TRUE(bmpfont::FindGlyph(f, c, x, y, w, b, a)) << std::hex << c;
    EXPECT_FALSE(bmpfont::FindGlyph(f, 0xFFFD, x, y, w, b, a));

    for (uint32_t c : {0x20u, 0xA0u, 0x09u}) {
      ASSERT_TRUE(bmpfont::FindGlyph(f, c, x, y, w, b, a));
      EXPECT_EQ(w, 0);
      EXPECT_EQ(b, 0);
      EXPECT_EQ(a, c == 0x09 ? fc.iTab : fc.iSpace) << std::hex << c;
    }
    for (uint32_t c : {0x0Au, 0x0Cu, 0x0Du, 0x200Bu}) {
      ASSERT_TRUE(bmpfont::FindGlyph(f, c, x, y, w, b, a));
      EXPECT_EQ(w, 1);
      // One sample of width and -1 around it cancel out, so these characters take no room on a
      // line.
      EXPECT_EQ(b + a, -1) << std::hex << c;
      EXPECT_FALSE(CellHasInk(f, x, y, w)) << std::hex << c;
    }
    // One Latin, one Cyrillic and one Hangul letter, to show that the cells hold ink and not just
    // widths.
    for (uint32_t c : {uint32_t('A'), 0x416u, 0xD55Cu}) {
      ASSERT_TRUE(bmpfont::FindGlyph(f, c, x, y, w, b, a));
      EXPECT_TRUE(CellHasInk(f, x, y, w)) << std::hex << c;
    }
  }
}

// Golden images: a Latin, a Cyrillic and a Korean sample in every font,
// stored as coverage levels 0-4, one text row per pixel row. Setting
// QUORLO_UPDATE_GOLDEN=1 rewrites the fixtures instead of comparing.
std::string Render(const wchar_t* psz, const bmpfont* f) {
  // Measuring first gives a canvas of exactly the text's size; the second call must then report
  // the same rectangle.
  const rect r = bmpfont::DrawText(nullptr, 0, 0, 0, psz, f);
  std::vector<uint32_t> px(r.w * r.h, 0);
  gfxdc dc(px.data(), r.w, r.h, static_cast<int32_t>(r.w));
  const rect rDrawn = bmpfont::DrawText(&dc, 0, 0, 0, psz, f);
  EXPECT_EQ(R(rDrawn), R(r));
  std::string s = std::to_string(r.w) + " " + std::to_string(r.h) + "\n";
  for (uint32_t y = 0; y < r.h; ++y) {
    // Rounds alpha to the nearest quarter: 64 gives 96 / 64 = 1, 128 gives 2, 192 gives 3 and 255
    // gives 287 / 64 = 4.
    for (uint32_t x = 0; x < r.w; ++x) s += static_cast<char>('0' + ((px[y * r.w + x] >> 24) + 32) / 64);
    s += '\n';
  }
  return s;
}

TEST(BmpFont, GoldenImages) {
  const struct {
    const char* pszName;
    const wchar_t* pszText;
  } vSamples[] = {{"latin", L"Ågjé fox"}, {"cyrillic", L"Щёлк Ёж"}, {"korean", L"한글 입력"}};
  // Any value counts, even an empty one, since only the variable's presence is tested.
  const bool bUpdate = getenv("QUORLO_UPDATE_GOLDEN") != nullptr;
  for (const fontcase& fc : vFonts) {
    for (const auto& sample : vSamples) {
      const std::string sPath =
          std::string(QUORLO_FIXTURES) + "/fonts/" + sample.pszName + "-" + fc.pszName + ".txt";
      const std::string sImage = Render(sample.pszText, *fc.ppFont);
      if (bUpdate) {
        std::ofstream(sPath, std::ios::binary) << sImage;
        continue;
      }
      EXPECT_EQ(sImage, ReadFile(sPath)) << sPath;
    }
  }
}

}  // namespace

namespace {

// FNV-1a over the pixels.
uint64_t Digest(const std::vector<uint32_t>& v) {
  uint64_t h = 1469598103934665603ull;
  // Bytes are taken from each pixel by shifting, lowest first, so the digest is the same on hosts
  // of either byte order.
  for (uint32_t p : v)
    for (int k = 0; k < 4; ++k) h = (h ^ ((p >> (8 * k)) & 0xFF)) * 1099511628211ull;
  return h;
}

// Wrapped text in the compiled fonts, drawn onto a patterned canvas in
// every blend mode, quarter turn, odd and even position and clip shape.
// The digests were taken from the plain sample-by-sample renderer; any
// change of a drawn pixel shows here.
TEST(BmpFont, DrawnPixelsStayTheSame) {
  const wchar_t* const pszText =
      L"Choose a drink, then a flavour and a size. 음료를 선택한 다음 맛과 크기를 고르십시오. Щёлк Ёж\n\ntab\there";
  // The digest covers the whole canvas, so a stray pixel written outside the text changes it as
  // much as a wrong glyph does.
  struct drawcase {
    const bmpfont* const* ppFont;
    int32_t x, y, iWidth;
    uint32_t uFlags, uOp;
    int iClip;  // 0 whole canvas, 1 a rect cutting through glyphs, 2 two rects
    uint64_t uDigest;
  };
  const drawcase vCases[] = {
      {&vFontDefault, 0, 0, 300, BMPFONT_DRAW_L, GFXOVER, 0, 0xa8fb945db6f14dcaull},
      {&vFontDefault, 3, 5, 301, BMPFONT_DRAW_C, GFXOVER, 1, 0xb42b2a5c07735c76ull},
      {&vFontTiny, -7, -3, 250, BMPFONT_DRAW_R, GFXOVER, 2, 0x741b81127a92017cull},
      {&vFontHuge, 11, 2, 320, BMPFONT_DRAW_L, GFXATOP, 0, 0x875ffde1e7637810ull},
      {&vFontMedium, 1, 1, 200, BMPFONT_DRAW_L, GFXMOV, 1, 0x5198f2e55108e879ull},
      {&vFontLarge, 5, 9, 260, BMPFONT_DRAW_C, GFXOVEROPQ, 0, 0xc0b9dc2ac18c1ab7ull},
      {&vFontDefault, 2, 3, 280, BMPFONT_DRAW_L, GFXMUL, 2, 0x1c94832f871b93d3ull},
      {&vFontDefault, 2, 3, 280, BMPFONT_DRAW_L, GFXIN, 0, 0xcea4ec1fc17c07abull},
      {&vFontSmall, 310, 4, 300, BMPFONT_DRAW_L | BMPFONT_DRAW_ROT90, GFXOVER, 1, 0xe6afcfb8d375ca2aull},
      {&vFontSmall, 300, 230, 300, BMPFONT_DRAW_R | BMPFONT_DRAW_ROT180, GFXOVER, 0, 0x71e07e3443c2c38cull},
      {&vFontSmall, 5, 235, 230, BMPFONT_DRAW_C | BMPFONT_DRAW_ROT270, GFXOVER, 2, 0x571e7e441d635c5aull},
      {&vFontDefault, 0, 120, 300, BMPFONT_DRAW_L | BMPFONT_DRAW_MIDDLE, GFXOVER, 1, 0x2ac4479037f25407ull},
  };
  // Printing helps to collect new digests; the comparisons still run and still fail on a
  // difference.
  const bool bPrint = getenv("QUORLO_PRINT_DIGESTS") != nullptr;
  for (size_t i = 0; i < sizeof(vCases) / sizeof(vCases[0]); ++i) {
    const drawcase& c = vCases[i];
    constexpr uint32_t W = 320, H = 240;
    std::vector<uint32_t> px(W * H);
    for (uint32_t k = 0; k < px.size(); ++k) px[k] = (k * 2654435761u) & 0xFFFFFFFFu;
    for (uint32_t& p : px) {
      const uint32_t a = p >> 24;  // premultiplied
      // Scales each colour by alpha so that none exceeds it, as a premultiplied pixel requires:
      // alpha 128 and red 200 give 200 * 128 / 255 = 100.
      p = (a << 24) | (((p >> 16) & 0xFF) * a / 255) << 16 | (((p >> 8) & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
    }
    gfxdc dc(px.data(), W, H, W);
    dc.SetOrigin(4, -2);
    if (c.iClip == 1) {
      rect r = {37, 13, 201, 150};
      dc.SetClipRect(r);
    } else if (c.iClip == 2) {
      rectrgn rgn;
      rgn.AddRect({10, 10, 100, 60});
      rgn.AddRect({150, 40, 120, 170});
      dc.SetClipRegion(rgn);
    }
    // The colour depends on the case's index: opaque white for even ones, a translucent colour for
    // odd ones. Inserting or moving a case therefore changes the colour, and with it the digest,
    // of the cases after it.
    dc.SetFgColorOp(i % 2 ? 0xC0603010u : 0xFFFFFFFFu, c.uOp);
    bmpfont::DrawTextEx(&dc, c.x, c.y, c.iWidth, c.uFlags | BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP, pszText,
                        *c.ppFont, 0);
    if (bPrint) printf("case %zu: 0x%016llxull\n", i, static_cast<unsigned long long>(Digest(px)));
    EXPECT_EQ(Digest(px), c.uDigest) << "case " << i;
  }
  // Text running off the right end of the 1,024-pixel scratch.
  std::vector<uint32_t> px(1100 * 30, 0xFF102030u);
  // The canvas is wider than the scratch, so text starting at 1003 passes column 1024 with canvas
  // still left to its right.
  gfxdc dc(px.data(), 1100, 30, 1100);
  bmpfont::DrawText(&dc, 1003, 2, 0, L"Wide 한글", vFontDefault);
  if (bPrint) printf("edge: 0x%016llxull\n", static_cast<unsigned long long>(Digest(px)));
  EXPECT_EQ(Digest(px), 0x7f352c2ac4d1f1a6ull);
}

}  // namespace
