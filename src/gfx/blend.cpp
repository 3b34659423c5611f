/*
 * Combines rows of 32-bit pixels with a destination under a set of blend modes, and fills runs
 * with a single colour. Each mode has a per-pixel function, and the row functions either push
 * every pixel through it in RowsStep or take a faster path giving the same pixels: OverRun for
 * runs of step 1, a 4 x 4 transpose for quarter-turn copies, memcpy for plain ones. Colour
 * channels are already multiplied by alpha, which sits in the top byte. The tables at the end turn
 * an operation or mode into the function to call, so their order has to match the GFXBLEND
 * numbering.
 */
#include "gfx/blend.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "gfx/pixel4.h"

namespace {

using namespace gfx::px;

// Source-over of source rows onto destination runs of step 1: blocks of four
// whose source is all transparent are skipped and all opaque are copied,
// which gives the same pixels as the arithmetic.
template <bool bAlpha>
inline void OverBlock(uint32_t* puDst, const uint32_t* puSrc, u32x4 a4) {
  // The block tests read the source as two 64-bit words, which keeps them
  // out of the vector registers.
  uint64_t q0, q1;
  memcpy(&q0, puSrc, 8);
  memcpy(&q1, puSrc + 2, 8);
  // The test is on whole pixels, not on alpha alone: a pixel with zero alpha but some colour still
  // adds that colour to the destination.
  if ((q0 | q1) == 0) return;
  u32x4 s = Load4(puSrc);
  // The opaque shortcut exists only without a constant alpha, because scaling generally makes an
  // opaque source translucent and the destination then shows through.
  if (bAlpha) {
    s = MulPixel4(s, a4);
  } else if ((q0 & q1 & 0xFF000000FF000000ull) == 0xFF000000FF000000ull) {
    Store4(puDst, s);
    return;
  }
  Store4(puDst, Over4(s, Load4(puDst)));
}

// Source-over of a source row onto a destination run of step 1, sixteen
// pixels (one cache line) per pass with a prefetch ahead of the
// destination. Blocks of four whose source is all transparent are skipped
// and all opaque are copied, which gives the same pixels as the arithmetic.
template <bool bAlpha>
void OverRun(uint32_t* puDst, const uint32_t* puSrc, uint32_t uW, uint32_t uAlpha) {
  uint32_t x = 0;
  if (HAVE_VECTOR) {
    const u32x4 a4 = Splat(uAlpha);
    for (; x + 16 <= uW; x += 16) {
      // The hint reaches 64 pixels, or 256 bytes, ahead and may point past the end of the run; a
      // prefetch does not fault there.
      __builtin_prefetch(puDst + x + 64);
      for (uint32_t k = 0; k < 16; k += 4) OverBlock<bAlpha>(puDst + x + k, puSrc + x + k, a4);
    }
    // A width of 23 takes one pass of sixteen, one block of four here and three single pixels
    // below.
    for (; x + 4 <= uW; x += 4) OverBlock<bAlpha>(puDst + x, puSrc + x, a4);
  }
  // Without vector support x is still 0 here, so this loop does the whole run and issues its own
  // prefetch every sixteen pixels.
  for (; x < uW; ++x) {
    if ((x & 15) == 0) __builtin_prefetch(puDst + x + 64);
    const uint32_t s = puSrc[x];
    if (s == 0) continue;
    puDst[x] = Over(bAlpha ? MulPixel(s, uAlpha) : s, puDst[x]);
  }
}

// A row loop walking any step, one pixel at a time through F.
template <uint32_t (*F)(uint32_t, uint32_t, uint32_t)>
void RowsStep(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep, int32_t iSrcStride,
              uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  // The two row distances differ in kind: iSrcStride is the full distance between source rows,
  // while iDstRowSkip is added after uW steps have already been taken. For a 10-pixel row in a
  // 100-wide destination, an upright draw has step 1 and skip 90; a quarter turn has step 100 and
  // skip -999, which lands one pixel to the right of the previous start.
  for (uint32_t r = 0; r < uRows; ++r) {
    for (uint32_t x = 0; x < uW; ++x) {
      *puDst = F(puSrc[x], *puDst, nAlpha);
      puDst += iDstStep;
    }
    puDst += iDstRowSkip;
    puSrc += iSrcStride;
  }
}

}  // namespace

namespace gfx {

// Unused parameters stay in the signature so that every pixel function fits both vBlendPixel and
// the template argument of RowsStep.
uint32_t PixelKeep(uint32_t, uint32_t uDst, uint32_t) { return uDst; }

uint32_t PixelCopy(uint32_t uSrc, uint32_t, uint32_t) { return uSrc; }

uint32_t PixelOver(uint32_t uSrc, uint32_t uDst, uint32_t) {
  return uSrc == 0 ? uDst : Over(uSrc, uDst);
}

uint32_t PixelOverAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha) {
  return uSrc == 0 ? uDst : Over(MulPixel(uSrc, uAlpha), uDst);
}

uint32_t PixelOverOpaque(uint32_t uSrc, uint32_t uDst, uint32_t) {
  // The OR binds tighter than the conditional, so alpha is forced to 255 only where the source is
  // non-zero; elsewhere the destination keeps its own alpha.
  return uSrc == 0 ? uDst : Over(uSrc, uDst) | 0xFF000000u;
}

uint32_t PixelOverOpaqueAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha) {
  return uSrc == 0 ? uDst : Over(MulPixel(uSrc, uAlpha), uDst) | 0xFF000000u;
}

uint32_t PixelAtop(uint32_t uSrc, uint32_t uDst, uint32_t) {
  if (uSrc == 0) return uDst;
  // The source is weighted by the destination's alpha and the destination by what the source
  // leaves uncovered. Alpha is then taken from uDst itself, so rounding in the two products cannot
  // shift it.
  const uint32_t c = AddPixel(MulPixel(uSrc, Alpha(uDst)), MulPixel(uDst, 255 - Alpha(uSrc)));
  return (c & 0x00FFFFFFu) | (uDst & 0xFF000000u);
}

uint32_t PixelAtopAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha) {
  if (uSrc == 0) return uDst;
  const uint32_t s = MulPixel(uSrc, uAlpha);
  // The weight comes from the scaled pixel s, not from uSrc; with the unscaled alpha, a faded
  // opaque source would still blot out the destination.
  const uint32_t c = AddPixel(MulPixel(s, Alpha(uDst)), MulPixel(uDst, 255 - Alpha(s)));
  return (c & 0x00FFFFFFu) | (uDst & 0xFF000000u);
}

// Same as PixelAtop for an opaque source, but a translucent one replaces the destination colour
// instead of mixing with it. A zero source leaves the destination alone rather than clearing it.
uint32_t PixelIn(uint32_t uSrc, uint32_t uDst, uint32_t) {
  if (uSrc == 0) return uDst;
  return (MulPixel(uSrc, Alpha(uDst)) & 0x00FFFFFFu) | (uDst & 0xFF000000u);
}

// Multiplies all four channels, alpha included. There is no shortcut for a zero source here: it
// clears the destination.
uint32_t PixelMul(uint32_t uSrc, uint32_t uDst, uint32_t) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) r |= Mul8((uSrc >> sh) & 0xFF, (uDst >> sh) & 0xFF) << sh;
  return r;
}

uint32_t PixelMulAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha) {
  // The alpha scales the product, so 0 yields an empty pixel, not the old destination.
  return MulPixel(PixelMul(uSrc, uDst, 255), uAlpha);
}

// t is the weight of a: 255 gives a and 0 gives b. It must not exceed 255, or the unsigned 255 - t
// wraps.
uint32_t LerpPixel(uint32_t a, uint32_t b, uint32_t t) {
  return AddPixel(MulPixel(a, t), MulPixel(b, 255 - t));
}

void RowsCopy(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep, int32_t iSrcStride,
              uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  // Where one source row becomes one destination column (a quarter turn),
  // blocks of 4 x 4 pixels are transposed in registers and stored as four
  // runs of four.
  const int32_t iRowStep = static_cast<int32_t>(uW) * iDstStep + iDstRowSkip;
  if (HAVE_VECTOR && iDstStep != 1 && iDstStep != -1 && (iRowStep == 1 || iRowStep == -1) && uW >= 4 &&
      uRows >= 4) {
    // For 10 x 7 pixels, two blocks cover 8 x 4, the loop after them copies the last 2 columns of
    // those four rows, and RowsStep does the remaining 3 rows.
    const uint32_t uRows4 = uRows & ~3u, uW4 = uW & ~3u;
    for (uint32_t r = 0; r < uRows4; r += 4) {
      // The cast comes before the multiplication because r is unsigned: a negative stride would
      // otherwise be converted to a huge positive offset.
      const uint32_t* s = puSrc + static_cast<ptrdiff_t>(r) * iSrcStride;
      uint32_t* d = puDst + static_cast<ptrdiff_t>(r) * iRowStep;
      for (uint32_t x = 0; x < uW4; x += 4) {
        const u32x4 s0 = Load4(s + x), s1 = Load4(s + iSrcStride + x);
        const u32x4 s2 = Load4(s + 2 * iSrcStride + x), s3 = Load4(s + 3 * iSrcStride + x);
        // Shuffle indices 0-3 pick from the first operand and 4-7 from the second, so this
        // interleaves s0[0], s1[0], s0[1], s1[1]. Joining its first half with that of lo23 gives
        // pixel 0 of all four rows.
        const u32x4 lo01 = __builtin_shuffle(s0, s1, u32x4{0, 4, 1, 5});
        const u32x4 hi01 = __builtin_shuffle(s0, s1, u32x4{2, 6, 3, 7});
        const u32x4 lo23 = __builtin_shuffle(s2, s3, u32x4{0, 4, 1, 5});
        const u32x4 hi23 = __builtin_shuffle(s2, s3, u32x4{2, 6, 3, 7});
        // Column c of the block: source rows r..r+3 at source pixel x + c.
        u32x4 t[4] = {__builtin_shuffle(lo01, lo23, u32x4{0, 1, 4, 5}),
                      __builtin_shuffle(lo01, lo23, u32x4{2, 3, 6, 7}),
                      __builtin_shuffle(hi01, hi23, u32x4{0, 1, 4, 5}),
                      __builtin_shuffle(hi01, hi23, u32x4{2, 3, 6, 7})};
        for (int c = 0; c < 4; ++c) {
          uint32_t* pc = d + static_cast<ptrdiff_t>(x + c) * iDstStep;
          // With a row step of -1 later source rows lie at lower addresses, so the four pixels
          // occupy pc - 3 to pc and are stored in reverse.
          if (iRowStep == 1)
            Store4(pc, t[c]);
          else
            Store4(pc - 3, __builtin_shuffle(t[c], u32x4{3, 2, 1, 0}));
        }
      }
      for (uint32_t x = uW4; x < uW; ++x)
        for (uint32_t k = 0; k < 4; ++k)
          d[static_cast<ptrdiff_t>(x) * iDstStep + static_cast<ptrdiff_t>(k) * iRowStep] =
              s[static_cast<ptrdiff_t>(k) * iSrcStride + x];
    }
    if (uRows4 < uRows)
      RowsStep<PixelCopy>(uW, uRows - uRows4, iDstRowSkip, iDstStep, iSrcStride,
                          puDst + static_cast<ptrdiff_t>(uRows4) * iRowStep,
                          puSrc + static_cast<ptrdiff_t>(uRows4) * iSrcStride, nAlpha);
    return;
  }
  if (iDstStep != 1) {
    RowsStep<PixelCopy>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
    return;
  }
  if (uW == 0) return;
  // Source and destination must not overlap, here or in the row loop below, since both use memcpy.
  if (iDstRowSkip == 0 && iSrcStride == static_cast<int32_t>(uW)) {
    // Whole rows of both buffers follow each other: one copy.
    memcpy(puDst, puSrc, static_cast<size_t>(uW) * uRows * sizeof(uint32_t));
    return;
  }
  for (uint32_t r = 0; r < uRows; ++r) {
    memcpy(puDst, puSrc, uW * sizeof(uint32_t));
    // uW is cast to signed so that a negative skip, as in a bottom-up destination, gives a
    // negative step instead of wrapping.
    puDst += static_cast<int32_t>(uW) + iDstRowSkip;
    puSrc += iSrcStride;
  }
}

void RowsOver(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep, int32_t iSrcStride,
              uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  if (iDstStep != 1) {
    RowsStep<PixelOver>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
    return;
  }
  for (uint32_t r = 0; r < uRows; ++r) {
    // The 255 is only a filler: the version without alpha never applies it.
    OverRun<false>(puDst, puSrc, uW, 255);
    puDst += static_cast<int32_t>(uW) + iDstRowSkip;
    puSrc += iSrcStride;
  }
}

void RowsOverAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                   int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  if (iDstStep != 1) {
    RowsStep<PixelOverAlpha>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
    return;
  }
  for (uint32_t r = 0; r < uRows; ++r) {
    OverRun<true>(puDst, puSrc, uW, nAlpha);
    puDst += static_cast<int32_t>(uW) + iDstRowSkip;
    puSrc += iSrcStride;
  }
}

void RowsOverOpaque(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                    int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  RowsStep<PixelOverOpaque>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
}

void RowsOverOpaqueAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                         int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  RowsStep<PixelOverOpaqueAlpha>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
}

void RowsAtop(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep, int32_t iSrcStride,
              uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  RowsStep<PixelAtop>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
}

void RowsAtopAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                   int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  RowsStep<PixelAtopAlpha>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
}

void RowsIn(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep, int32_t iSrcStride,
            uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  RowsStep<PixelIn>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
}

void RowsMul(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep, int32_t iSrcStride,
             uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  RowsStep<PixelMul>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
}

void RowsMulAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                  int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha) {
  RowsStep<PixelMulAlpha>(uW, uRows, iDstRowSkip, iDstStep, iSrcStride, puDst, puSrc, nAlpha);
}

void FillSpan(uint32_t* puDst, uint32_t uCount, uint32_t uColor, uint32_t uMode) {
  FillRows(puDst, uCount, 1, 0, uColor, uMode);
}

// Unlike the row functions, iStride here is the full distance from one row start to the next, in
// pixels.
void FillRows(uint32_t* puDst, uint32_t uCount, uint32_t uRows, int32_t iStride, uint32_t uColor, uint32_t uMode) {
  // Alpha is therefore not forced to 255 in a fill; the result is opaque only where the
  // destination already was.
  if (uMode == GFXBLEND_OVEROPQ) uMode = GFXBLEND_OVER;
  // Rows that follow each other without a gap are one run.
  if (uRows > 1 && iStride == static_cast<int32_t>(uCount) && uCount <= UINT32_MAX / uRows) {
    // The condition bounds the product to 32 bits, and testing uRows > 1 first keeps the division
    // away from zero.
    uCount *= uRows;
    uRows = 1;
  }
  if (uMode == GFXBLEND_OVER) {
    if (uColor == 0) return;
    // Half-transparent white is 0x80808080, so uInv is 127. Over opaque black, 0xFF000000, colour
    // becomes 0 + 128 and alpha 127 + 128 = 255, giving 0xFF808080.
    if (Alpha(uColor) != 255) {
      // The inverse source alpha and the colour stay in registers; sixteen
      // pixels per pass.
      const uint32_t uInv = 255 - Alpha(uColor);
      for (uint32_t r = 0; r < uRows; ++r, puDst += iStride) {
        uint32_t x = 0;
        if (HAVE_VECTOR) {
          const u32x4 ia = Splat(uInv);
          const u32x4 s = Splat(uColor);
          for (; x + 16 <= uCount; x += 16) {
            __builtin_prefetch(puDst + x + 64);
            for (uint32_t k = 0; k < 16; k += 4)
              Store4(puDst + x + k, AddPixel4(s, MulPixel4(Load4(puDst + x + k), ia)));
          }
          for (; x + 4 <= uCount; x += 4) Store4(puDst + x, AddPixel4(s, MulPixel4(Load4(puDst + x), ia)));
        }
        for (; x < uCount; ++x) puDst[x] = AddPixel(uColor, MulPixel(puDst[x], uInv));
      }
      return;
    }
    uMode = GFXBLEND_COPY;  // opaque over gives the colour itself
  }
  if (uMode == GFXBLEND_COPY) {
    if (LIBC_FILL) {
      // Checked at compile time whatever LIBC_FILL says, so a platform with a 16-bit wchar_t does
      // not build this function.
      static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wchar_t holds a pixel");
      wchar_t wc;
      memcpy(&wc, &uColor, sizeof wc);
      for (uint32_t r = 0; r < uRows; ++r, puDst += iStride) wmemset(reinterpret_cast<wchar_t*>(puDst), wc, uCount);
      return;
    }
    const u32x4 c = Splat(uColor);
    for (uint32_t r = 0; r < uRows; ++r, puDst += iStride) {
      uint32_t x = 0;
      for (; x + 16 <= uCount; x += 16)
        for (uint32_t k = 0; k < 16; k += 4) Store4(puDst + x + k, c);
      for (; x < uCount; ++x) puDst[x] = uColor;
    }
    return;
  }
  // Out-of-range modes fall back to GFXBLEND_NONE rather than reading past the table. The alpha
  // modes run at full alpha, as 255 is passed below.
  const gfx::pixelfn pfn = vBlendPixel[uMode < GFXBLEND_COUNT ? uMode : GFXBLEND_NONE];
  for (uint32_t r = 0; r < uRows; ++r, puDst += iStride)
    for (uint32_t x = 0; x < uCount; ++x) puDst[x] = pfn(uColor, puDst[x], 255);
}

}  // namespace gfx

const gfx::pixelfn vBlendPixel[GFXBLEND_COUNT] = {
    gfx::PixelKeep,       gfx::PixelCopy,       gfx::PixelOver,
    gfx::PixelOverAlpha,  gfx::PixelOverOpaque, gfx::PixelOverOpaqueAlpha,
    gfx::PixelAtop,       gfx::PixelAtopAlpha,  gfx::PixelIn,
    gfx::PixelMul,        gfx::PixelMulAlpha,
};

// The first entry is null, where vBlendPixel has a callable PixelKeep, so a caller must rule that
// mode out before calling through this table.
const gfx::rowsfn vBlendRows[GFXBLEND_COUNT] = {
    nullptr,         gfx::RowsCopy,       gfx::RowsOver,
    gfx::RowsOverAlpha, gfx::RowsOverOpaque, gfx::RowsOverOpaqueAlpha,
    gfx::RowsAtop,   gfx::RowsAtopAlpha,  gfx::RowsIn,
    gfx::RowsMul,    gfx::RowsMulAlpha,
};

const uint16_t vOpMode[8] = {GFXBLEND_COPY, GFXBLEND_OVER, GFXBLEND_OVEROPQ, GFXBLEND_ATOP,
                             GFXBLEND_IN,   GFXBLEND_MUL,  GFXBLEND_NONE,    GFXBLEND_NONE};
// Not a one-to-one match with vOpMode: copy ignores the alpha, and GFXBLEND_IN becomes
// GFXBLEND_ATOP_A, there being no alpha form of it. The index must stay within 0-7 in both.
const uint16_t vOpModeAlpha[8] = {GFXBLEND_COPY,   GFXBLEND_OVER_A, GFXBLEND_OVEROPQ_A,
                                  GFXBLEND_ATOP_A, GFXBLEND_ATOP_A, GFXBLEND_MUL_A,
                                  GFXBLEND_NONE,   GFXBLEND_NONE};
// Gives the mode to use once a constant alpha comes in. Modes that already take one map to
// themselves, so applying the table twice changes nothing.
const uint16_t vModeAlpha[GFXBLEND_COUNT] = {
    GFXBLEND_NONE,   GFXBLEND_COPY,   GFXBLEND_OVER_A, GFXBLEND_OVER_A, GFXBLEND_OVEROPQ_A, GFXBLEND_OVEROPQ_A,
    GFXBLEND_ATOP_A, GFXBLEND_ATOP_A, GFXBLEND_ATOP_A, GFXBLEND_MUL_A,  GFXBLEND_MUL_A};
