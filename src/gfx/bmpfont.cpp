#include "gfx/bmpfont.h"

#include <wchar.h>

#include <new>
#include <vector>

#include "base/dbg.h"
#include "gfx/blend.h"
#include "gfx/gfxdc.h"
#include "gfx/gfxrect.h"

namespace {

constexpr int32_t SCRATCH_STRIDE = 128;  // u32 words per scratch row: 1,024 pixels
constexpr int32_t SCRATCH_ROWS = 768;
constexpr int32_t SAMPLES_W = 2048;
constexpr int32_t SAMPLES_H = 1536;

// 1,024 x 768 pixels at 4 bits: bit 0 upper-left, 1 lower-left, 2
// upper-right, 3 lower-right sample; pixel p of a word in bits 4p-4p+3.
uint32_t vFontScratch[SCRATCH_ROWS * SCRATCH_STRIDE];

struct fontclip {
  rect rPixels;
  rect rSamples;
};
const fontclip vFontClip = {{0, 0, 1024, 768}, {0, 0, SAMPLES_W, SAMPLES_H}};

// What the sparse drawing needs of a glyph, worked out once per glyph of a
// compiled-in font: its atlas column and the box of its ink inside the cell,
// and the ink already in the scratch's bit layout, pixel row by pixel row
// (sample k of a box row at bit 2 * (k % 16) of word k / 16, the upper
// sample row of a pixel in bit 0, the lower in bit 1), once for a box that
// starts on an even sample row and once for one that starts on an odd row,
// so that drawing a glyph is a shift and an OR per scratch word.
struct glyphink {
  uint16_t uAtlasX;
  uint8_t uRow0, uRow1;  // ink rows [row0, row1) of the cell; equal: no ink
  uint8_t uCol0, uCol1;  // ink columns [col0, col1)
  uint8_t uWords;        // words per pixel row
  bool bBuilt;
  // Pixel rows x words for a box starting on an even (0) and an odd (1)
  // sample row; null for a glyph worked out per draw.
  const uint32_t* apuSpread[2];
};

// The glyph records of the five compiled-in fonts, made on first use (their
// spread rows live in the blocks of SpreadWords). Fonts of other origin
// (tests build their own) are worked out on every draw: their data may
// change.
struct fontcache {
  glyphink* pGlyphs;
  uint32_t uGlyphs;
  // For code points below 0x10000, per 16 of them: the ranges [lo, hi) that
  // can hold one, so that a lookup searches a few ranges, not all.
  uint16_t* puBuckets;
};
fontcache vFontCache[5];
constexpr uint32_t BUCKETS = 0x10000 / 16;

fontcache* CacheOf(const bmpfont* pFont) {
  const bmpfont* const apFonts[5] = {vFontTiny, vFontSmall, vFontMedium, vFontLarge, vFontHuge};
  for (uint32_t i = 0; i < 5; ++i) {
    if (apFonts[i] != pFont) continue;
    fontcache& fc = vFontCache[i];
    if (fc.pGlyphs == nullptr) {
      uint32_t n = 0;
      for (uint32_t k = 0; k < pFont->m_uRangeCount; ++k) {
        const bmpfontrange& r = pFont->m_pRanges[k];
        const uint32_t uEnd = r.uFirstWidth + (r.uLast - r.uFirst) + 1;
        if (uEnd > n) n = uEnd;
      }
      // Allocated once per font and kept; without them no text draws.
      fc.pGlyphs = new (std::nothrow) glyphink[n]();
      fc.puBuckets = new (std::nothrow) uint16_t[2 * BUCKETS];
      DBG_ASSERT(fc.pGlyphs != nullptr && fc.puBuckets != nullptr);
      fc.uGlyphs = n;
      uint32_t lo = 0, hi = 0;
      for (uint32_t b = 0; b < BUCKETS; ++b) {
        while (lo < pFont->m_uRangeCount && pFont->m_pRanges[lo].uLast < 16 * b) ++lo;
        if (hi < lo) hi = lo;
        while (hi < pFont->m_uRangeCount && pFont->m_pRanges[hi].uFirst <= 16 * b + 15) ++hi;
        fc.puBuckets[2 * b] = static_cast<uint16_t>(lo);
        fc.puBuckets[2 * b + 1] = static_cast<uint16_t>(hi);
      }
    }
    return &fc;
  }
  return nullptr;
}

struct glyphinfo {
  const bmpfontrange* pRange;  // null: nothing to draw
  uint32_t uIndex;             // index in the range
  int32_t iWidth;
  int32_t iBefore;
  int32_t iAfter;
};

// Ranges are sorted and disjoint: the one whose last is the first >= c.
const bmpfontrange* FindRange(const bmpfont* pFont, const fontcache* pCache, uint32_t c) {
  const bmpfontrange* pRanges = pFont->m_pRanges;
  uint32_t lo = 0;
  uint32_t hi = pFont->m_uRangeCount;
  if (pCache && c < 0x10000) {
    lo = pCache->puBuckets[2 * (c >> 4)];
    hi = pCache->puBuckets[2 * (c >> 4) + 1];
  }
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (pRanges[mid].uLast < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < pFont->m_uRangeCount && pRanges[lo].uFirst <= c) return &pRanges[lo];
  return nullptr;
}

void FromRange(const bmpfont* pFont, const bmpfontrange* r, uint32_t c, glyphinfo& g) {
  g.pRange = r;
  g.uIndex = c - r->uFirst;
  g.iWidth = pFont->m_puWidths[r->uFirstWidth + g.uIndex];
  g.iBefore = r->iSpaceBefore;
  g.iAfter = r->iSpaceAfter;
}

bool Lookup(const bmpfont* pFont, const fontcache* pCache, uint32_t c, glyphinfo& g) {
  if (const bmpfontrange* r = FindRange(pFont, pCache, c)) {
    FromRange(pFont, r, c, g);
    return true;
  }
  if (c != 0xFFFD) {
    if (const bmpfontrange* r = FindRange(pFont, pCache, 0xFFFD)) {
      FromRange(pFont, r, 0xFFFD, g);
      return false;
    }
  }
  // Unknown: draws nothing and advances one pixel.
  g = glyphinfo{nullptr, 0, 0, 0, 2};
  return false;
}

uint16_t AtlasX(const bmpfont* pFont, const glyphinfo& g) {
  uint16_t x = g.pRange->uAtlasX;
  const uint8_t* puW = pFont->m_puWidths + g.pRange->uFirstWidth;
  for (uint32_t k = 0; k < g.uIndex; ++k) x = static_cast<uint16_t>(x + puW[k]);
  return x;
}

// iswspace of the default locale, plus the zero-width space.
bool IsBreak(uint32_t c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x200B; }

struct lineinfo {
  const wchar_t* pEnd;
  const wchar_t* pNext;
  int32_t iWidth;  // samples
};

// One line from pStart. pLimit is the end of a length-limited text (null
// for none); iWrap the width in samples when bWrap.
void BreakLine(const bmpfont* pFont, const fontcache* pCache, const wchar_t* pStart, const wchar_t* pLimit, bool bWrap, int32_t iWrap,
               lineinfo& out) {
  const wchar_t* q = pStart;
  int32_t iW = 0;
  int32_t iWordEnd = 0;
  int32_t iBreakW = 0;
  int32_t iPrevAfter = 0;
  const wchar_t* pLastBreak = pStart;
  for (;;) {
    if (q == pLimit || *q == 0) {
      out = lineinfo{q, q, iW};
      return;
    }
    const uint32_t c = static_cast<uint32_t>(*q);
    if (c == 0x0A) {
      out = lineinfo{q, q + 1, iW};
      return;
    }
    glyphinfo g;
    Lookup(pFont, pCache, c, g);
    const int32_t iNew = iW + g.iWidth + (q == pStart ? 0 : iPrevAfter + g.iBefore);
    if (!bWrap || iNew <= iWrap) {
      iW = iNew;
      if (IsBreak(c)) {
        pLastBreak = q;
        iBreakW = iWordEnd;
      } else {
        iWordEnd = iNew;
      }
      iPrevAfter = g.iAfter;
      ++q;
      continue;
    }
    // Cut: at a blank, before a word that does not fit, or inside a word
    // that has the line to itself (its first character always goes in).
    if (IsBreak(c)) {
      iW = iWordEnd;
    } else if (pLastBreak == pStart) {
      if (q == pStart) {
        iW = iNew;
        ++q;
      }
    } else {
      q = pLastBreak;
      iW = iBreakW;
    }
    out.pEnd = q;
    out.iWidth = iW;
    while (q != pLimit && *q != 0 && IsBreak(static_cast<uint32_t>(*q))) ++q;
    out.pNext = q;
    return;
  }
}

int32_t FloorHalf(int32_t a) { return a >= 0 ? a / 2 : -((1 - a) / 2); }

// Sample rect to the pixel rect that holds it, rounding toward minus
// infinity so that ink left of or above 0 keeps its pixel.
rect ToPixels(int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  const int32_t px = FloorHalf(sx);
  const int32_t py = FloorHalf(sy);
  return rect{px, py, static_cast<uint32_t>((sw + 1 + (sx - 2 * px)) / 2),
              static_cast<uint32_t>((sh + 1 + (sy - 2 * py)) / 2)};
}

// 16 sample bits to the 32-bit nibble layout of one scratch row half: bit k
// goes to bit 2k (left samples to bit 0 of their pixel, right to bit 2).
uint32_t Spread16(uint32_t x) {
  x &= 0xFFFF;
  x = (x | (x << 8)) & 0x00FF00FFu;
  x = (x | (x << 4)) & 0x0F0F0F0Fu;
  x = (x | (x << 2)) & 0x33333333u;
  x = (x | (x << 1)) & 0x55555555u;
  return x;
}

// n (1-16) atlas bits from bit pos of a row, first in bit 0.
uint32_t ReadBits(const uint32_t* puRow, int32_t pos, int32_t n) {
  const uint32_t idx = static_cast<uint32_t>(pos) >> 5;
  const uint32_t sh = static_cast<uint32_t>(pos) & 31;
  uint32_t v = puRow[idx] >> sh;
  if (sh + static_cast<uint32_t>(n) > 32) v |= puRow[idx + 1] << (32 - sh);
  return v & ((1u << n) - 1);
}

void SetSample(int32_t sx, int32_t sy) {
  if (sx < 0 || sy < 0 || sx >= SAMPLES_W || sy >= SAMPLES_H) return;
  vFontScratch[(sy >> 1) * SCRATCH_STRIDE + (sx >> 4)] |= 1u << ((2 * (sx & 15)) | (sy & 1));
}

// An upright cell whose top-left sample lands at (sx0, sy0) of the scratch,
// 16 samples (one scratch word) at a time.
void CellUpright(const bmpfont* pFont, int32_t ax, int32_t ay, int32_t w, int32_t sx0, int32_t sy0) {
  const int32_t r0 = sy0 < 0 ? -sy0 : 0;
  const int32_t r1 = sy0 + pFont->m_uLineHeight > SAMPLES_H ? SAMPLES_H - sy0 : pFont->m_uLineHeight;
  const int32_t c0 = sx0 < 0 ? -sx0 : 0;
  const int32_t c1 = sx0 + w > SAMPLES_W ? SAMPLES_W - sx0 : w;
  if (r0 >= r1 || c0 >= c1) return;
  const int32_t q0 = (sx0 + c0) >> 4;
  const int32_t q1 = (sx0 + c1 - 1) >> 4;
  for (int32_t r = r0; r < r1; ++r) {
    const uint32_t* puRow = pFont->m_puAtlas + static_cast<uint32_t>(ay + r) * pFont->m_uStride;
    const int32_t sy = sy0 + r;
    uint32_t* puDst = vFontScratch + (sy >> 1) * SCRATCH_STRIDE;
    const uint32_t uShift = static_cast<uint32_t>(sy & 1);
    for (int32_t q = q0; q <= q1; ++q) {
      const int32_t g0 = 16 * q - sx0;  // glyph column of the word's first sample
      const int32_t lo = g0 > c0 ? g0 : c0;
      const int32_t hi = g0 + 16 < c1 ? g0 + 16 : c1;
      const uint32_t uBits = ReadBits(puRow, ax + lo, hi - lo) << (lo - g0);
      if (uBits) puDst[q] |= Spread16(uBits) << uShift;
    }
  }
}

// A rotated cell, sample by sample: upright cell offset (dx, dy) from the
// anchor (X, Y), all relative to the scratch.
void CellRotated(const bmpfont* pFont, uint32_t uRot, int32_t ax, int32_t ay, int32_t w, int32_t X, int32_t Y,
                 int32_t dx, int32_t dy) {
  for (int32_t r = 0; r < pFont->m_uLineHeight; ++r) {
    const uint32_t* puRow = pFont->m_puAtlas + static_cast<uint32_t>(ay + r) * pFont->m_uStride;
    for (int32_t c = 0; c < w; ++c) {
      const uint32_t b = static_cast<uint32_t>(ax + c);
      if (!((puRow[b >> 5] >> (b & 31)) & 1)) continue;
      const int32_t ux = dx + c;
      const int32_t uy = dy + r;
      switch (uRot) {
        case BMPFONT_DRAW_ROT90: SetSample(X - uy, Y + ux); break;
        case BMPFONT_DRAW_ROT180: SetSample(X - ux, Y - uy); break;
        default: SetSample(X + uy, Y - ux); break;
      }
    }
  }
}


// The ink box of a cell, read from the atlas.
void InkBox(const bmpfont* pFont, uint16_t ax, uint16_t ay, int32_t w, glyphink& gi) {
  int32_t r0 = pFont->m_uLineHeight, r1 = 0, c0 = w, c1 = 0;
  for (int32_t r = 0; r < pFont->m_uLineHeight; ++r) {
    const uint32_t* puRow = pFont->m_puAtlas + static_cast<uint32_t>(ay + r) * pFont->m_uStride;
    for (int32_t c = 0; c < w; ++c) {
      const uint32_t b = static_cast<uint32_t>(ax + c);
      if (!((puRow[b >> 5] >> (b & 31)) & 1)) continue;
      if (r < r0) r0 = r;
      r1 = r + 1;
      if (c < c0) c0 = c;
      if (c + 1 > c1) c1 = c + 1;
    }
  }
  if (r1 == 0) r0 = r1 = c0 = c1 = 0;
  gi.uAtlasX = ax;
  gi.uRow0 = static_cast<uint8_t>(r0);
  gi.uRow1 = static_cast<uint8_t>(r1);
  gi.uCol0 = static_cast<uint8_t>(c0);
  gi.uCol1 = static_cast<uint8_t>(c1);
  gi.uWords = static_cast<uint8_t>((c1 - c0 + 15) / 16);
  gi.bBuilt = true;
  gi.apuSpread[0] = gi.apuSpread[1] = nullptr;
}

constexpr uint32_t SPREAD_BLOCK = 16384;  // words
uint32_t* vpSpreadBlock = nullptr;
uint32_t vuSpreadUsed = SPREAD_BLOCK;
std::vector<uint32_t*> vSpreadBlocks;  // kept so that they stay reachable

uint32_t* SpreadWords(uint32_t n) {
  if (n > SPREAD_BLOCK) return nullptr;
  if (vuSpreadUsed + n > SPREAD_BLOCK) {
    vpSpreadBlock = new (std::nothrow) uint32_t[SPREAD_BLOCK];
    DBG_ASSERT(vpSpreadBlock != nullptr);
    vSpreadBlocks.push_back(vpSpreadBlock);
    vuSpreadUsed = 0;
  }
  uint32_t* p = vpSpreadBlock + vuSpreadUsed;
  vuSpreadUsed += n;
  return p;
}

// Pixel rows of a box ih sample rows tall that starts on sample row parity p.
int32_t PixelRows(int32_t ih, int32_t p) { return (ih + p + 1) / 2; }

void BuildSpread(const bmpfont* pFont, uint16_t ay, glyphink& gi) {
  const int32_t ih = gi.uRow1 - gi.uRow0;
  if (ih == 0) return;
  const int32_t iInkW = gi.uCol1 - gi.uCol0;
  for (int32_t p = 0; p < 2; ++p) {
    const int32_t iRows = PixelRows(ih, p);
    uint32_t* puOut = SpreadWords(static_cast<uint32_t>(iRows) * gi.uWords);
    if (puOut == nullptr) return;
    for (int32_t j = 0; j < iRows; ++j) {
      for (uint32_t k = 0; k < gi.uWords; ++k) {
        const int32_t c = 16 * int32_t(k);
        const int32_t n = iInkW - c < 16 ? iInkW - c : 16;
        uint32_t v = 0;
        for (int32_t b = 0; b < 2; ++b) {
          const int32_t r = 2 * j - p + b;
          if (r < 0 || r >= ih) continue;
          const uint32_t* puRow = pFont->m_puAtlas + static_cast<uint32_t>(ay + gi.uRow0 + r) * pFont->m_uStride;
          v |= Spread16(ReadBits(puRow, gi.uAtlasX + gi.uCol0 + c, n)) << b;
        }
        puOut[j * gi.uWords + k] = v;
      }
    }
    gi.apuSpread[p] = puOut;
  }
}

// The glyph record of g: cached for the compiled-in fonts, else worked out
// into scratch.
const glyphink& GlyphInk(const bmpfont* pFont, fontcache* pCache, const glyphinfo& g, glyphink& scratch) {
  if (pCache) {
    const uint32_t uIndex = g.pRange->uFirstWidth + g.uIndex;
    if (uIndex < pCache->uGlyphs) {
      glyphink& gi = pCache->pGlyphs[uIndex];
      if (!gi.bBuilt) {
        InkBox(pFont, AtlasX(pFont, g), g.pRange->uAtlasY, g.iWidth, gi);
        BuildSpread(pFont, g.pRange->uAtlasY, gi);
      }
      return gi;
    }
  }
  InkBox(pFont, AtlasX(pFont, g), g.pRange->uAtlasY, g.iWidth, scratch);
  return scratch;
}

// Scratch words cleared so far in the current draw: on each scratch row
// the words lo to hi (none when hi < lo). Every word read is one of these.
int16_t vSpanLo[SCRATCH_ROWS];
int16_t vSpanHi[SCRATCH_ROWS];

// Makes words q0-q1 of rows y0-y1 part of the spans, clearing those that
// were not yet.
void ClaimWords(int32_t y0, int32_t y1, int32_t q0, int32_t q1) {
  for (int32_t y = y0; y <= y1; ++y) {
    uint32_t* puRow = vFontScratch + y * SCRATCH_STRIDE;
    int32_t lo = vSpanLo[y], hi = vSpanHi[y];
    if (hi < lo) {
      for (int32_t q = q0; q <= q1; ++q) puRow[q] = 0;
      vSpanLo[y] = int16_t(q0);
      vSpanHi[y] = int16_t(q1);
      continue;
    }
    if (q0 < lo) {
      for (int32_t q = q0; q < lo; ++q) puRow[q] = 0;
      vSpanLo[y] = int16_t(q0);
    }
    if (q1 > hi) {
      for (int32_t q = hi + 1; q <= q1; ++q) puRow[q] = 0;
      vSpanHi[y] = int16_t(q1);
    }
  }
}

// ORs the prepared ink of a glyph whose ink box starts at sample (sx, sy)
// and lies inside the scratch's columns; pixel rows outside the scratch are
// left out.
void OrSpread(const glyphink& gi, int32_t sx, int32_t sy) {
  const int32_t p = sy & 1;
  const int32_t iRows = PixelRows(gi.uRow1 - gi.uRow0, p);
  const int32_t y0 = sy >> 1;  // pixel row of the first prepared row
  const int32_t j0 = y0 < 0 ? -y0 : 0;
  const int32_t j1 = y0 + iRows > SCRATCH_ROWS ? SCRATCH_ROWS - y0 : iRows;
  const uint32_t uShift = 2 * static_cast<uint32_t>(sx & 15);
  const uint32_t uWords = gi.uWords;
  const uint32_t* puSrc = gi.apuSpread[p] + j0 * uWords;
  uint32_t* puDst = vFontScratch + (y0 + j0) * SCRATCH_STRIDE + (sx >> 4);
  for (int32_t j = j0; j < j1; ++j, puSrc += uWords, puDst += SCRATCH_STRIDE) {
    // Bits pushed past a word belong to the next one; when there are any
    // they are ink, so that word lies inside the glyph's box and the
    // scratch. Every word is read and written once.
    uint32_t uCarry = 0;
    for (uint32_t k = 0; k < uWords; ++k) {
      const uint64_t x = static_cast<uint64_t>(puSrc[k]) << uShift;
      const uint32_t w = static_cast<uint32_t>(x) | uCarry;
      if (w) puDst[k] |= w;
      uCarry = static_cast<uint32_t>(x >> 32);
    }
    if (uCarry) puDst[uWords] |= uCarry;
  }
}

// The lines the layout found while measuring, for the drawing that follows
// (1,536 sample rows hold at most 47 lines of the smallest font).
constexpr int32_t MAX_KEPT_LINES = 64;
lineinfo vKeptLines[MAX_KEPT_LINES];

struct layout {
  const bmpfont* pFont;
  fontcache* pCache;  // null for a font that is not compiled in
  const wchar_t* pszText;
  const wchar_t* pLimit;
  bool bWrap;
  bool bInWidth;
  uint32_t uJust;
  uint32_t uRot;
  int32_t X, Y, iWidth;  // samples
  int32_t iLines, iW, iH, iH0, iV, iPitch;
};

int32_t LineOffset(const layout& lo, int32_t iLineWidth) {
  if (lo.bInWidth && !lo.bWrap && iLineWidth > lo.iWidth) return 0;
  switch (lo.uJust) {
    case BMPFONT_DRAW_C: return lo.iH0 + (lo.iW - iLineWidth) / 2;
    case BMPFONT_DRAW_R: return lo.iH0 + lo.iW - iLineWidth;
    default: return lo.iH0;
  }
}

// The line loop shared by both ways of drawing: calls glyph(g, along,
// across) for every glyph with a cell, along and across the upright offset
// of its cell's top-left from the anchor in samples (the pen plus the
// line's justification, and the line's offset), skipping lines wholly
// outside [iSpan0, iSpan1) across the line direction.
template <typename F>
void ForEachGlyph(const layout& lo, int32_t X, int32_t Y, int32_t iSpan0, int32_t iSpan1, F glyph) {
  const bmpfont* pFont = lo.pFont;
  const int32_t LH = pFont->m_uLineHeight;
  const wchar_t* p = lo.pszText;
  for (int32_t i = 0;; ++i) {
    lineinfo li;
    if (i < lo.iLines && i < MAX_KEPT_LINES)
      li = vKeptLines[i];
    else
      BreakLine(pFont, lo.pCache, p, lo.pLimit, lo.bWrap, lo.iWidth, li);
    if (li.pNext == p) break;
    const int32_t dy = lo.iV + i * lo.iPitch;
    int32_t s0, s1;  // the line's cells across the line direction
    switch (lo.uRot) {
      case BMPFONT_DRAW_ROT90: s0 = X - dy - LH + 1; s1 = X - dy + 1; break;
      case BMPFONT_DRAW_ROT180: s0 = Y - dy - LH + 1; s1 = Y - dy + 1; break;
      case BMPFONT_DRAW_ROT270: s0 = X + dy; s1 = X + dy + LH; break;
      default: s0 = Y + dy; s1 = Y + dy + LH; break;
    }
    if (s1 > iSpan0 && s0 < iSpan1) {
      int32_t iPen = 0;
      int32_t iPrevAfter = 0;
      const int32_t a = LineOffset(lo, li.iWidth);
      for (const wchar_t* q = p; q != li.pEnd; ++q) {
        glyphinfo g;
        Lookup(pFont, lo.pCache, static_cast<uint32_t>(*q), g);
        if (q != p) iPen += g.iBefore + iPrevAfter;
        if (g.pRange && g.iWidth > 0) glyph(g, a + iPen, dy);
        iPen += g.iWidth;
        iPrevAfter = g.iAfter;
      }
    }
    p = li.pNext;
  }
}

// Every nibble of words q0-q1 of a scratch row becomes the count of its
// set bits, eight pixels at once.
void CountRow(uint32_t* puRow, int32_t q0, int32_t q1) {
  for (int32_t q = q0; q <= q1; ++q) {
    uint32_t v = puRow[q];
    v = v - ((v >> 1) & 0x55555555u);
    puRow[q] = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  }
}

// Upright text in a mode where coverage 0 leaves a pixel as it is: only the
// glyphs' ink boxes are cleared, set, counted and blended, row by row over
// the words that some box touched.
void DrawSparse(gfxdc& dc, const layout& lo, const rect& area, const rect& clip, int32_t X, int32_t Y) {
  const bmpfont* pFont = lo.pFont;
  const int32_t ax0 = area.x, ax1 = area.x + static_cast<int32_t>(area.w);  // pixels [ax0, ax1)
  const int32_t ay0 = area.y, ay1 = area.y + static_cast<int32_t>(area.h);
  for (int32_t y = ay0; y < ay1; ++y) {
    vSpanLo[y] = 1;
    vSpanHi[y] = 0;
  }
  fontcache* pCache = lo.pCache;
  // The glyphs of a line are gathered first and the box around all their
  // ink claimed at once; then each is set.
  struct pending {
    glyphink gi;
    const bmpfontrange* pRange;
    int32_t iWidth, iCellX, iCellY, sx, sy;
  };
  static pending vPending[256];
  uint32_t uPending = 0;
  int32_t iLineY = 0;
  int32_t bx0 = 0, bx1 = -1, by0 = 0, by1 = -1;  // claimed box of the batch, pixels inclusive
  auto flush = [&] {
    if (bx0 <= bx1 && by0 <= by1) ClaimWords(by0, by1, bx0 >> 3, bx1 >> 3);
    for (uint32_t k = 0; k < uPending; ++k) {
      const pending& pg = vPending[k];
      if (pg.gi.apuSpread[1] && pg.sx >= 0 && pg.sx + (pg.gi.uCol1 - pg.gi.uCol0) <= SAMPLES_W)
        OrSpread(pg.gi, pg.sx, pg.sy);
      else
        CellUpright(pFont, pg.gi.uAtlasX, pg.pRange->uAtlasY, pg.iWidth, pg.iCellX, pg.iCellY);
    }
    uPending = 0;
    bx0 = by0 = 0;
    bx1 = by1 = -1;
  };
  ForEachGlyph(lo, X, Y, 2 * ay0, 2 * ay1, [&](const glyphinfo& g, int32_t iAlong, int32_t iAcross) {
    glyphink local;
    const glyphink& gi = GlyphInk(pFont, pCache, g, local);
    if (gi.uRow1 == gi.uRow0) return;
    const int32_t sx = X + iAlong + gi.uCol0, sy = Y + iAcross + gi.uRow0;
    const int32_t iw = gi.uCol1 - gi.uCol0, ih = gi.uRow1 - gi.uRow0;
    if (sx + iw <= 0 || sy + ih <= 0) return;
    // The box in pixels, inside the scratch and the area.
    int32_t px0 = (sx < 0 ? 0 : sx) >> 1, px1 = ((sx + iw > SAMPLES_W ? SAMPLES_W : sx + iw) - 1) >> 1;
    int32_t py0 = (sy < 0 ? 0 : sy) >> 1, py1 = ((sy + ih > SAMPLES_H ? SAMPLES_H : sy + ih) - 1) >> 1;
    if (px0 < ax0) px0 = ax0;
    if (px1 >= ax1) px1 = ax1 - 1;
    if (py0 < ay0) py0 = ay0;
    if (py1 >= ay1) py1 = ay1 - 1;
    if (px0 > px1 || py0 > py1) return;
    if (uPending == sizeof(vPending) / sizeof(vPending[0]) || (uPending && iAcross != iLineY)) flush();
    iLineY = iAcross;
    if (bx1 < bx0) {
      bx0 = px0, bx1 = px1, by0 = py0, by1 = py1;
    } else {
      if (px0 < bx0) bx0 = px0;
      if (px1 > bx1) bx1 = px1;
      if (py0 < by0) by0 = py0;
      if (py1 > by1) by1 = py1;
    }
    vPending[uPending++] = pending{gi, g.pRange, g.iWidth, X + iAlong, Y + iAcross, sx, sy};
  });
  flush();
  for (int32_t y = ay0; y < ay1; ++y)
    if (vSpanLo[y] <= vSpanHi[y]) CountRow(vFontScratch + y * SCRATCH_STRIDE, vSpanLo[y], vSpanHi[y]);
  // Rows whose spans agree are blended as one piece.
  for (int32_t y = ay0; y < ay1;) {
    const int32_t lo0 = vSpanLo[y], hi0 = vSpanHi[y];
    int32_t y1 = y + 1;
    while (y1 < ay1 && vSpanLo[y1] == lo0 && vSpanHi[y1] == hi0) ++y1;
    if (lo0 <= hi0) {
      const int32_t x0 = 8 * lo0 > ax0 ? 8 * lo0 : ax0;
      const int32_t x1 = 8 * hi0 + 8 < ax1 ? 8 * hi0 + 8 : ax1;
      const rect piece = {x0, y, static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y)};
      dc.DrawCoverage(vFontScratch, SCRATCH_STRIDE, piece, x0 + clip.x, y + clip.y);
    }
    y = y1;
  }
}

void Draw(gfxdc& dc, const layout& lo, const rect& rText) {
  if (dc.GetClip().GetCount() == 0) return;
  // The scratch's top-left sits at the top-left of the clip's bounding box.
  rect clip = dc.GetClip().GetBounds();
  clip.x -= dc.GetOrgX();
  clip.y -= dc.GetOrgY();
  rect area = rText;
  if (!gfx::IntersectRect(area, clip)) return;
  area.x -= clip.x;
  area.y -= clip.y;
  if (!gfx::IntersectRect(area, vFontClip.rPixels)) return;

  const bmpfont* pFont = lo.pFont;
  // Anchor relative to the scratch, and the area's sample span across the
  // lines (rows upright and at 180 degrees, columns at 90 and 270).
  const int32_t X = lo.X - 2 * clip.x;
  const int32_t Y = lo.Y - 2 * clip.y;
  const uint32_t uMode = vModeAlpha[dc.GetFgMode() < GFXBLEND_COUNT ? dc.GetFgMode() : 0];
  if (lo.uRot == 0 && (uMode == GFXBLEND_OVER_A || uMode == GFXBLEND_ATOP_A)) {
    DrawSparse(dc, lo, area, clip, X, Y);
    return;
  }

  // Every other mode changes pixels of coverage 0 too: the whole area is
  // cleared, set, counted and handed over.
  const int32_t aw = static_cast<int32_t>(area.w);
  const int32_t ah = static_cast<int32_t>(area.h);
  const int32_t q0 = area.x / 8;
  const int32_t q1 = (area.x + aw - 1) / 8;
  for (int32_t row = area.y; row < area.y + ah; ++row)
    for (int32_t q = q0; q <= q1; ++q) vFontScratch[row * SCRATCH_STRIDE + q] = 0;
  const bool bAcrossIsX = lo.uRot == BMPFONT_DRAW_ROT90 || lo.uRot == BMPFONT_DRAW_ROT270;
  const int32_t iSpan0 = bAcrossIsX ? 2 * area.x : 2 * area.y;
  const int32_t iSpan1 = bAcrossIsX ? 2 * (area.x + aw) : 2 * (area.y + ah);
  ForEachGlyph(lo, X, Y, iSpan0, iSpan1, [&](const glyphinfo& g, int32_t iAlong, int32_t iAcross) {
    const int32_t ax = AtlasX(pFont, g);
    const int32_t ay = g.pRange->uAtlasY;
    if (lo.uRot == 0)
      CellUpright(pFont, ax, ay, g.iWidth, X + iAlong, Y + iAcross);
    else
      CellRotated(pFont, lo.uRot, ax, ay, g.iWidth, X, Y, iAlong, iAcross);
  });
  for (int32_t row = area.y; row < area.y + ah; ++row) CountRow(vFontScratch + row * SCRATCH_STRIDE, q0, q1);
  dc.DrawCoverage(vFontScratch, SCRATCH_STRIDE, area, area.x + clip.x, area.y + clip.y);
}

const wchar_t* LengthEnd(const wchar_t* pszText, uint32_t uLength) {
  return uLength ? pszText + wcsnlen(pszText, uLength) : nullptr;
}

}  // namespace

rect bmpfont::DrawTextEx(gfxdc* pCanvas, int32_t x, int32_t y, int32_t iWidth, uint32_t uFlags,
                         const wchar_t* pszText, const bmpfont* pFont, uint32_t uLength) {
  if ((uFlags & BMPFONT_DRAW_INWIDTH) && iWidth < 1) return rect{x, y, 0, 0};
  layout lo;
  lo.pFont = pFont;
  lo.pCache = CacheOf(pFont);
  lo.pszText = pszText;
  lo.pLimit = LengthEnd(pszText, uLength);
  lo.bWrap = (uFlags & BMPFONT_DRAW_WRAP) != 0;
  lo.bInWidth = (uFlags & BMPFONT_DRAW_INWIDTH) != 0;
  lo.uJust = uFlags & BMPFONT_DRAW_JUSTMASK;
  lo.uRot = uFlags & BMPFONT_DRAW_ROTMASK;
  if (lo.uJust == 3) DBG_ASSERT(0);
  const uint32_t uV = uFlags & BMPFONT_DRAW_VMASK;
  if (uV > BMPFONT_DRAW_BOTTOM) DBG_ASSERT(0);
  lo.X = 2 * x;
  lo.Y = 2 * y;
  lo.iWidth = 2 * iWidth;

  lo.iLines = 0;
  lo.iW = 0;
  for (const wchar_t* p = pszText;;) {
    lineinfo li;
    BreakLine(pFont, lo.pCache, p, lo.pLimit, lo.bWrap, lo.iWidth, li);
    if (li.pNext == p) break;
    if (lo.iLines < MAX_KEPT_LINES) vKeptLines[lo.iLines] = li;
    ++lo.iLines;
    if (li.iWidth > lo.iW) lo.iW = li.iWidth;
    p = li.pNext;
  }
  const int32_t n = lo.iLines;
  const int32_t LH = pFont->m_uLineHeight;
  lo.iPitch = LH + pFont->m_iLineGap;
  lo.iH = n ? n * LH + (n - 1) * pFont->m_iLineGap : 0;
  switch (lo.uJust) {
    case BMPFONT_DRAW_C: lo.iH0 = lo.bInWidth ? (lo.iWidth - lo.iW) / 2 : -(lo.iW / 2); break;
    case BMPFONT_DRAW_R: lo.iH0 = lo.bInWidth ? lo.iWidth - lo.iW : -lo.iW; break;
    default: lo.iH0 = 0; break;
  }
  const int32_t iAscent = static_cast<int32_t>(pFont->m_uAscent);
  const int32_t iCap = static_cast<int32_t>(pFont->m_uCapHeight);
  const int32_t iRest = (n - 1) * lo.iPitch;  // first line's top to last line's top
  switch (n ? uV : BMPFONT_DRAW_TOP) {
    case BMPFONT_DRAW_CAPTOP: lo.iV = iCap - iAscent; break;
    case BMPFONT_DRAW_MIDDLE: lo.iV = (iCap - iAscent) - (iCap + iRest) / 2; break;
    case BMPFONT_DRAW_BASE: lo.iV = static_cast<int32_t>(pFont->m_uDescent) - LH - iRest; break;
    case BMPFONT_DRAW_BOTTOM: lo.iV = -LH - iRest; break;
    default: lo.iV = 0; break;
  }

  const int32_t h = lo.iH0, v = lo.iV, W = lo.iW, H = lo.iH;
  rect r;
  switch (lo.uRot) {
    case BMPFONT_DRAW_ROT90: r = ToPixels(lo.X + 1 - (H + v), lo.Y + h, H, W); break;
    case BMPFONT_DRAW_ROT180: r = ToPixels(lo.X + 1 - (W + h), lo.Y + 1 - (H + v), W, H); break;
    case BMPFONT_DRAW_ROT270: r = ToPixels(lo.X + v, lo.Y + 1 - (W + h), H, W); break;
    default: r = ToPixels(lo.X + h, lo.Y + v, W, H); break;
  }
  if (pCanvas && n) Draw(*pCanvas, lo, r);
  return r;
}

rect bmpfont::DrawText(gfxdc* pCanvas, int32_t x, int32_t y, uint32_t uFlags, const wchar_t* pszText,
                       const bmpfont* pFont) {
  return DrawTextEx(pCanvas, x, y, 0, uFlags & ~(BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP), pszText, pFont, 0);
}

rect bmpfont::DrawTextWrapped(gfxdc* pCanvas, int32_t x, int32_t y, int32_t iWidth, uint32_t uFlags,
                              const wchar_t* pszText, const bmpfont* pFont) {
  if (iWidth < 1) return rect{x, y, 0, 0};
  return DrawTextEx(pCanvas, x, y, iWidth, uFlags | BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP, pszText, pFont,
                    0);
}

bool bmpfont::NextLine(bmpfontitt& itt) {
  lineinfo li;
  BreakLine(itt.m_pFont, CacheOf(itt.m_pFont), itt.m_pszText, LengthEnd(itt.m_pszText, itt.m_uLength),
            (itt.m_uFlags & BMPFONT_DRAW_WRAP) != 0, 2 * itt.m_iWidth, li);
  itt.m_pszLineEnd = li.pEnd;
  itt.m_iLineWidth = li.iWidth;
  itt.m_pszNext = li.pNext == itt.m_pszText ? nullptr : li.pNext;
  return itt.m_pszNext != nullptr;
}

bool bmpfont::FindGlyph(const bmpfont* pFont, uint32_t uCode, uint16_t& uAtlasX, uint16_t& uAtlasY,
                        uint8_t& uWidth, int8_t& iSpaceBefore, int8_t& iSpaceAfter) {
  glyphinfo g;
  const bool bFound = Lookup(pFont, CacheOf(pFont), uCode, g);
  uAtlasX = g.pRange ? AtlasX(pFont, g) : 0;
  uAtlasY = g.pRange ? g.pRange->uAtlasY : 0;
  uWidth = static_cast<uint8_t>(g.iWidth);
  iSpaceBefore = static_cast<int8_t>(g.iBefore);
  iSpaceAfter = static_cast<int8_t>(g.iAfter);
  return bFound;
}
