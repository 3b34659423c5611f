// The five compiled-in bitmap fonts and the text layout that measures and
// draws with them. A font is a 1-bit glyph atlas at twice the screen
// resolution: text is laid out in these doubled pixels (samples), set into a
// static scratch where each screen pixel holds its 2 x 2 samples, counted to
// 5-level coverage and blended by the canvas in its foreground colour.
// Layout works in samples; every returned rect is in screen pixels.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "winman/rect.h"

class gfxdc;
class bmpfont;

// Text flags. Bits 0-1: justification (3 is fatal).
constexpr uint32_t BMPFONT_DRAW_L = 0;
constexpr uint32_t BMPFONT_DRAW_C = 1;
constexpr uint32_t BMPFONT_DRAW_R = 2;
constexpr uint32_t BMPFONT_DRAW_JUSTMASK = 0x3;
// Bits 2-3: quarter turns clockwise about the anchor.
constexpr uint32_t BMPFONT_DRAW_ROT90 = 4;
constexpr uint32_t BMPFONT_DRAW_ROT180 = 8;
constexpr uint32_t BMPFONT_DRAW_ROT270 = 12;
constexpr uint32_t BMPFONT_DRAW_ROTMASK = 0xC;
// Bits 4-6: what y names (80, 96 and 112 are fatal).
constexpr uint32_t BMPFONT_DRAW_TOP = 0;
constexpr uint32_t BMPFONT_DRAW_CAPTOP = 16;
constexpr uint32_t BMPFONT_DRAW_MIDDLE = 32;
constexpr uint32_t BMPFONT_DRAW_BASE = 48;
constexpr uint32_t BMPFONT_DRAW_BOTTOM = 64;
constexpr uint32_t BMPFONT_DRAW_VMASK = 0x70;
// Justify inside the width measured from x instead of about the point x.
constexpr uint32_t BMPFONT_DRAW_INWIDTH = 0x80;
// Break lines to fit the width.
constexpr uint32_t BMPFONT_DRAW_WRAP = 0x100;

// A run of consecutive code points whose glyphs lie side by side in one
// atlas row band: glyph k starts at atlas x + the widths of glyphs 0..k-1.
struct bmpfontrange {
  uint32_t uFirst;
  uint32_t uLast;  // inclusive
  uint16_t uAtlasX;
  uint16_t uAtlasY;       // top row of every cell of the range
  int8_t iSpaceBefore;    // added before each glyph but the first of a line
  int8_t iSpaceAfter;     // added after each glyph but the last of a line
  uint16_t uFirstWidth;   // index in the widths table of the first glyph
};

// Line iterator: the caller sets width, flags, font, text and length, calls
// NextLine and sets text = next before the following call.
struct bmpfontitt {
  int32_t m_iWidth;  // screen pixels
  uint32_t m_uFlags;  // only BMPFONT_DRAW_WRAP is read
  const bmpfont* m_pFont;
  const wchar_t* m_pszText;  // where the next line starts
  uint32_t m_uLength;        // 0: to the terminator; else the end lies this far after text
  const wchar_t* m_pszLineEnd;  // out
  const wchar_t* m_pszNext;     // out: null when no line was found
  int32_t m_iLineWidth;         // out: samples
};

// A font record, constant data. Metrics are in samples. The fonts keep their
// ranges sorted by first code point and disjoint, so the first matching
// range is the only one and lookup is a binary search.
class bmpfont {
 public:
  uint8_t m_uLineHeight;   // height of a glyph cell and of a line
  int8_t m_iLineGap;       // line pitch = line height + gap
  uint16_t m_uStride;      // u32 words per atlas row
  uint16_t m_uRangeCount;
  const bmpfontrange* m_pRanges;
  const uint8_t* m_puWidths;   // one per glyph, in range order
  const uint32_t* m_puAtlas;   // sample (x, y): bit x % 32 of word y * stride + x / 32
  uint32_t m_uAscent;          // baseline row from the top of the cell
  uint32_t m_uAscent2;         // equal to the ascent; not read
  uint32_t m_uCapHeight;
  uint32_t m_uXHeight;         // not read
  uint32_t m_uDescent;

  // The rect of the whole text, measured (null canvas) or drawn; flags
  // 0x80 and 0x100 are ignored.
  static rect DrawText(gfxdc* pCanvas, int32_t x, int32_t y, uint32_t uFlags, const wchar_t* pszText,
                       const bmpfont* pFont);
  // Wrapped and justified inside the width; width < 1 gives {x, y, 0, 0}.
  static rect DrawTextWrapped(gfxdc* pCanvas, int32_t x, int32_t y, int32_t iWidth, uint32_t uFlags,
                              const wchar_t* pszText, const bmpfont* pFont);
  // Flags as given; uLength 0 = the whole text, else its first uLength
  // characters. With 0x80 and width < 1: {x, y, 0, 0}.
  static rect DrawTextEx(gfxdc* pCanvas, int32_t x, int32_t y, int32_t iWidth, uint32_t uFlags,
                         const wchar_t* pszText, const bmpfont* pFont, uint32_t uLength);
  // The next line of itt's text: true with line end, next and line width
  // filled; false (next null) at the end of the text.
  static bool NextLine(bmpfontitt& itt);
  // The glyph of a code point; false when the font lacks it (the values are
  // then those of U+FFFD if the font had it, else a blank that advances 2).
  static bool FindGlyph(const bmpfont* pFont, uint32_t uCode, uint16_t& uAtlasX, uint16_t& uAtlasY,
                        uint8_t& uWidth, int8_t& iSpaceBefore, int8_t& iSpaceAfter);
};

// The compiled-in fonts; vFontDefault and vFontSmall name the same one.
extern const bmpfont* const vFontTiny;
extern const bmpfont* const vFontDefault;
extern const bmpfont* const vFontSmall;
extern const bmpfont* const vFontMedium;
extern const bmpfont* const vFontLarge;
extern const bmpfont* const vFontHuge;
