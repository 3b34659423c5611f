/*
 * Checks the blend code in layers, so that a failure points to the layer at fault. The per-pixel
 * functions are compared with the blendref reference and with worked examples, then the row loops
 * with those per-pixel functions, and span fills and lerps with blendref again. Where pixman has
 * the same operator, the row loops must also match it bit for bit. Each test builds its own pixels
 * from fixed seeds and compares exactly, without a rounding tolerance.
 */
#include "gfx/blend.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <random>
#include <vector>

#include "gfx/blendref.h"
#include "gfx/pixel4.h"

namespace {

const uint32_t ALPHAS[] = {0, 1, 64, 127, 128, 200, 254, 255};

// Pixel pairs: corner values, then random ones (premultiplied or not).
std::vector<uint32_t> TestPixels(size_t n, bool bPremul, uint32_t uSeed) {
  // These ten values are returned even when n is smaller. Some have colour above alpha, such as
  // 0x00FFFFFF, so they too go through Premul when bPremul is set.
  std::vector<uint32_t> v = {0,          0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0x80800000u,
                             0xFF0000FFu, 0x01010101u, 0x7F7F7F7Fu, 0x80000000u, 0xFEFEFEFEu};
  if (bPremul)
    for (uint32_t& p : v) p = blendref::Premul(p);
  // The standard fixes the mt19937 sequence, so a failing pixel comes back on every run and
  // platform.
  std::mt19937 rng(uSeed);
  while (v.size() < n) v.push_back(bPremul ? blendref::Premul(rng()) : rng());
  return v;
}

TEST(Blend, PerPixelFunctionsFollowTheModeTable) {
  // Both lists open with the same ten corner values, so those meet themselves; the different seeds
  // make the later pairs independent.
  const std::vector<uint32_t> src = TestPixels(3000, false, 1), dst = TestPixels(3000, false, 2);
  for (uint32_t m = 0; m < GFXBLEND_COUNT; ++m)
    for (uint32_t a : ALPHAS)
      for (size_t i = 0; i < src.size(); ++i)
        ASSERT_EQ(vBlendPixel[m](src[i], dst[i], a), blendref::Pixel(m, src[i], dst[i], a))
            << "mode " << m << " alpha " << a << " s " << std::hex << src[i] << " d " << dst[i];
}

TEST(Blend, ExamplesOfTheModes) {
  struct example {
    uint32_t uMode, s, d, a, uWant;
  };
  // Worked through for half red over blue: the source alpha 0x80 leaves 127/255 of the
  // destination, so blue becomes 0x7F and alpha 0x80 + 0x7F = 0xFF.
  const example table[] = {
      {GFXBLEND_OVER, 0xFFFF0000u, 0x12345678u, 255, 0xFFFF0000u},  // opaque source replaces
      {GFXBLEND_OVER, 0x80800000u, 0xFF0000FFu, 255, 0xFF80007Fu},  // half red over blue
      {GFXBLEND_OVER, 0, 0x12345678u, 255, 0x12345678u},
      {GFXBLEND_OVEROPQ, 0x80800000u, 0x00000000u, 255, 0xFF800000u},
      {GFXBLEND_OVEROPQ, 0, 0x00000000u, 255, 0},  // no source: alpha not forced
      {GFXBLEND_IN, 0, 0x80402010u, 255, 0x80402010u},
      {GFXBLEND_IN, 0xFF808080u, 0x80402010u, 255, 0x80404040u},
      {GFXBLEND_MUL, 0, 0xFFFFFFFFu, 255, 0},  // a zero source clears
      {GFXBLEND_MUL, 0xFFFFFFFFu, 0x80402010u, 255, 0x80402010u},
      {GFXBLEND_MUL_A, 0xFFFFFFFFu, 0xFFFFFFFFu, 128, 0x80808080u},
      {GFXBLEND_ATOP, 0xFF00FF00u, 0x80000080u, 255, 0x80008000u},
      {GFXBLEND_NONE, 0xFFFFFFFFu, 0x12345678u, 255, 0x12345678u},
  };
  for (const example& e : table) {
    EXPECT_EQ(vBlendPixel[e.uMode](e.s, e.d, e.a), e.uWant) << "mode " << e.uMode;
  }
  // A partial-alpha GFXIN blends as atop with that alpha.
  EXPECT_EQ(vOpModeAlpha[GFXIN], GFXBLEND_ATOP_A);
}

TEST(Blend, OperationsMapToModes) {
  // The index is the operation and the value its mode, at full and at partial alpha. Operations 3
  // and 4 differ at full alpha (6 and 8) but share mode 7 at partial alpha.
  const uint16_t full[8] = {1, 2, 4, 6, 8, 9, 0, 0}, partial[8] = {1, 3, 5, 7, 7, 10, 0, 0};
  // Maps a mode to its partial-alpha form; a mode that already is one maps to itself. It agrees
  // with the tables above: operation 1 has mode 2, and alpha[2] is 3, which is partial[1].
  const uint16_t alpha[GFXBLEND_COUNT] = {0, 1, 3, 3, 5, 5, 7, 7, 7, 10, 10};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(vOpMode[i], full[i]);
    EXPECT_EQ(vOpModeAlpha[i], partial[i]);
  }
  for (uint32_t m = 0; m < GFXBLEND_COUNT; ++m) EXPECT_EQ(vModeAlpha[m], alpha[m]);
  // This mode has no row loop, so a caller must skip the blit instead of calling through the
  // entry.
  EXPECT_EQ(vBlendRows[GFXBLEND_NONE], nullptr);
}

// Every row loop gives its per-pixel function's result, on every walk a blit
// uses: forward, backward and down a column, with short and odd widths.
TEST(Blend, RowLoopsEqualTheirPerPixelFunction) {
  constexpr int32_t STRIDE = 41, ROWS = 6;
  const std::vector<uint32_t> src = TestPixels(STRIDE * ROWS, false, 3);
  // The destination is square so that the widest run, 37 pixels, fits both along a row and down a
  // column.
  const std::vector<uint32_t> dst0 = TestPixels(STRIDE * STRIDE, false, 4);
  struct walk {
    int32_t iStart, iStep;  // destination start and step; rows follow
    bool bColumn;
  };
  for (uint32_t m = 1; m < GFXBLEND_COUNT; ++m) {
    for (uint32_t a : {1u, 128u, 255u}) {
      for (uint32_t w : {0u, 1u, 3u, 4u, 5u, 16u, 17u, 37u}) {
        // Columns run down or up, and rows follow left or right of them, as
        // the quarter turns walk.
        const walk walks[] = {{0, 1, false},
                              {int32_t(w) - 1 + STRIDE, -1, false},
                              {2, STRIDE, true},
                              {STRIDE * (STRIDE - 1) + 2, -STRIDE, true},
                              {STRIDE - 1, STRIDE, false},
                              {STRIDE * (STRIDE - 1) + STRIDE - 1, -STRIDE, false}};
        for (const walk& wk : walks) {
          std::vector<uint32_t> got = dst0, want = dst0;
          // bColumn: the next row lies to the right; else (columns only) to the left.
          const int32_t iRowStep = wk.iStep == 1 || wk.iStep == -1 ? STRIDE : wk.bColumn ? 1 : -1;
          // The row loop has already moved w steps when it adds the skip, so those are taken off.
          // With w = 5, a forward walk skips 41 - 5 = 36, a backward one 41 + 5 = 46, and a column
          // going down with rows to the right 1 - 205 = -204.
          const int32_t iSkip = iRowStep - int32_t(w) * wk.iStep;
          // The destination takes a skip from the end of a row, but the source takes its full
          // stride from row start to row start.
          vBlendRows[m](w, ROWS, iSkip, wk.iStep, STRIDE, got.data() + wk.iStart, src.data(), uint8_t(a));
          for (int32_t r = 0; r < ROWS; ++r)
            for (uint32_t x = 0; x < w; ++x) {
              uint32_t& d = want[wk.iStart + r * iRowStep + int32_t(x) * wk.iStep];
              d = vBlendPixel[m](src[r * STRIDE + x], d, a);
            }
          // Comparing whole buffers also catches writes outside the walk, and any write at all at
          // width 0.
          ASSERT_EQ(got, want) << "mode " << m << " alpha " << a << " w " << w << " step " << wk.iStep;
        }
      }
    }
  }
}

TEST(Blend, FillSpanEqualsThePerPixelFunction) {
  const std::vector<uint32_t> dst0 = TestPixels(70, false, 5);
  for (uint32_t uColor : {0u, 0x80402010u, 0xFF102030u, 0x12345678u})
    for (uint32_t m = 0; m < GFXBLEND_COUNT; ++m)
      for (uint32_t n : {0u, 1u, 15u, 16u, 17u, 70u}) {
        // All 70 pixels are compared, so a fill that runs past n fails too.
        std::vector<uint32_t> got = dst0, want = dst0;
        gfx::FillSpan(got.data(), n, uColor, m);
        const uint32_t uAs = m == GFXBLEND_OVEROPQ ? GFXBLEND_OVER : m;  // fills never force alpha
        for (uint32_t i = 0; i < n; ++i) want[i] = blendref::Pixel(uAs, uColor, want[i], 255);
        ASSERT_EQ(got, want) << "mode " << m << " colour " << std::hex << uColor << " n " << n;
      }
  // Mode 4 fills blend source-over: 0x80000000 onto 0 stays half transparent.
  uint32_t p = 0;
  // As a pixel blend this mode would force the alpha and give 0xFF000000.
  gfx::FillSpan(&p, 1, 0x80000000u, GFXBLEND_OVEROPQ);
  EXPECT_EQ(p, 0x80000000u);
}

TEST(Blend, LerpPixelWeighsItsFirstPixelByT) {
  const std::vector<uint32_t> a = TestPixels(500, false, 6), b = TestPixels(500, false, 7);
  for (uint32_t t : {0u, 1u, 127u, 128u, 254u, 255u})
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(gfx::LerpPixel(a[i], b[i], t), blendref::Lerp(a[i], b[i], t));
  EXPECT_EQ(gfx::LerpPixel(0xFFFFFFFFu, 0, 0), 0u);
}

// Where pixman defines the same operator its result is ours, bit for bit, on
// premultiplied pixels.
TEST(Blend, MatchesPixmanWhereTheOperatorsAgree) {
  // 4099 is 4 * 1024 + 3, so groups of four leave a remainder of three.
  constexpr int N = 4099;
  const std::vector<uint32_t> src = TestPixels(N, true, 8), dst0 = TestPixels(N, true, 9);
  struct op {
    pixman_op_t eOp;
    uint32_t uMode;
    uint32_t a;
  };
  std::vector<op> ops = {{PIXMAN_OP_SRC, GFXBLEND_COPY, 255},
                         {PIXMAN_OP_OVER, GFXBLEND_OVER, 255},
                         {PIXMAN_OP_ATOP, GFXBLEND_ATOP, 255}};
  for (uint32_t a : {1u, 64u, 127u, 128u, 200u, 254u}) ops.push_back({PIXMAN_OP_OVER, GFXBLEND_OVER_A, a});
  for (const op& o : ops) {
    std::vector<uint32_t> s = src, ours = dst0, theirs = dst0;
    vBlendRows[o.uMode](N, 1, 0, 1, N, ours.data(), s.data(), uint8_t(o.a));
    // The image uses the vector's memory without owning it, so the vector must outlive the image.
    // Pixman takes the stride in bytes, the row loop above in pixels.
    pixman_image_t* pSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, N, 1, s.data(), N * 4);
    pixman_image_t* pDst = pixman_image_create_bits(PIXMAN_a8r8g8b8, N, 1, theirs.data(), N * 4);
    pixman_image_t* pMask = nullptr;
    if (o.a != 255) {
      // Multiplying by 257 widens 8 bits to 16 exactly: 128 becomes 0x8080 and 255 would become
      // 0xFFFF. Only the mask's alpha counts here.
      const pixman_color_t c = {0, 0, 0, uint16_t(o.a * 257)};
      pMask = pixman_image_create_solid_fill(&c);
    }
    pixman_image_composite32(o.eOp, pSrc, pMask, pDst, 0, 0, 0, 0, 0, 0, N, 1);
    // Released before the comparison, because a failing ASSERT_EQ returns from the test at once.
    if (pMask) pixman_image_unref(pMask);
    pixman_image_unref(pSrc);
    pixman_image_unref(pDst);
    for (int i = 0; i < N; ++i)
      ASSERT_EQ(ours[i], theirs[i]) << "mode " << o.uMode << " alpha " << o.a << " s " << std::hex << src[i]
                                    << " d " << dst0[i];
  }
}

}  // namespace

namespace {

// The four-pixel multiply rounds like Mul8 for every pair of 8-bit values.
TEST(Blend, FourPixelMultiplyIsExactForAllBytes) {
  using namespace gfx::px;
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t x = 0; x < 256; x += 4) {
      // The multiplication copies a byte into all four channels, 0x80 giving 0x80808080, so a
      // carry between channels would show as unequal bytes.
      const u32x4 p = {x * 0x01010101u, (x + 1) * 0x01010101u, (x + 2) * 0x01010101u, (x + 3) * 0x01010101u};
      const u32x4 r = MulPixel4(p, Splat(a));
      for (uint32_t k = 0; k < 4; ++k) ASSERT_EQ(r[k], gfx::Mul8(x + k, a) * 0x01010101u) << x + k << "*" << a;
    }
}

}  // namespace

namespace {

TEST(Blend, FourPixelLerpEqualsLerpPixel) {
  using namespace gfx::px;
  // 400 is a multiple of four, so the loop leaves no pixel untested.
  const std::vector<uint32_t> a = TestPixels(400, false, 10), b = TestPixels(400, false, 11);
  for (uint32_t t = 0; t < 256; ++t)
    for (size_t i = 0; i + 4 <= a.size(); i += 4) {
      const u32x4 r = Lerp4(Load4(&a[i]), Load4(&b[i]), Splat(t));
      for (size_t k = 0; k < 4; ++k) ASSERT_EQ(r[k], blendref::Lerp(a[i + k], b[i + k], t));
    }
}

}  // namespace
