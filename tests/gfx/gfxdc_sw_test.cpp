#include "gfx/gfxdc_sw.h"

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gfx/blendref.h"
#include "gfx/swcanvas.h"

namespace {

using pointset = std::set<std::pair<int, int>>;

// The pixels a drawing changed from a transparent canvas.
pointset Drawn(const swcanvas& dc) {
  pointset s;
  for (uint32_t y = 0; y < dc.GetHeight(); ++y)
    for (uint32_t x = 0; x < dc.GetWidth(); ++x)
      if (dc.GetPixel(int(x), int(y)) != 0) s.insert({int(x), int(y)});
  return s;
}

bool Same(const rect& a, const rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST(GfxdcSw, DefaultsAndState) {
  swcanvas dc(100, 100);
  EXPECT_EQ(dc.GetStride(), 100);
  EXPECT_EQ(dc.GetFlags(), GFXDC_COUNTED);
  EXPECT_EQ(dc.GetFgColor(), 0xFFFFFFFFu);
  EXPECT_EQ(dc.GetBgColor(), 0xFF000000u);
  EXPECT_EQ(dc.GetFgMode(), GFXBLEND_OVER);
  EXPECT_EQ(dc.GetBgMode(), GFXBLEND_OVER);
  ASSERT_EQ(dc.GetClip().GetCount(), 1u);
  EXPECT_TRUE(Same(dc.GetClip().GetRect(0), {0, 0, 100, 100}));

  rect r = {-10, -10, 50, 50};
  dc.SetClipRect(r);
  EXPECT_TRUE(Same(r, {0, 0, 40, 40}));
  EXPECT_TRUE(Same(dc.GetClip().GetRect(0), {0, 0, 40, 40}));
  r = {200, 0, 10, 10};
  dc.SetClipRect(r);
  EXPECT_EQ(dc.GetClip().GetCount(), 0u);

  rectrgn rgn;
  rgn.AddRect({-5, -5, 10, 10});
  rgn.AddRect({95, 95, 10, 10});
  dc.SetClipRegion(rgn);
  EXPECT_EQ(dc.GetClip().GetCount(), 2u);
  EXPECT_FALSE(dc.GetClip().PtInRegion(-1, -1));
  EXPECT_TRUE(dc.GetClip().PtInRegion(99, 99));

  // The op's low three bits choose the mode; the other bits are ignored.
  const uint32_t want[8] = {1, 2, 4, 6, 8, 9, 0, 0};
  for (uint32_t op = 0; op < 8; ++op) {
    dc.SetFgColorOp(0x11223344u, op | 0xF0);
    dc.SetBgColorOp(0x55667788u, op);
    EXPECT_EQ(dc.GetFgMode(), want[op]);
    EXPECT_EQ(dc.GetBgMode(), want[op]);
  }
  dc.SetFgColor(0x01020304u);
  EXPECT_EQ(dc.GetFgMode(), GFXBLEND_OVER);

  EXPECT_FALSE(dc.SetPixel(-1, 0, 0x12345678u));
  EXPECT_FALSE(dc.SetPixel(100, 0, 0x12345678u));
  EXPECT_TRUE(dc.SetPixel(99, 99, 0x12345678u));
  EXPECT_EQ(dc.GetPixel(99, 99), 0x12345678u);
  EXPECT_EQ(dc.GetPixel(100, 99), 0u);
  dc.SetOrigin(5, 5);  // the origin does not move raw pixel access
  EXPECT_EQ(dc.GetPixel(99, 99), 0x12345678u);
}

TEST(GfxdcSw, CopiesShareTheCountedBuffer) {
  swcanvas a(8, 8);
  a.SetFgColorOp(0x80808080u, GFXMUL);  // foreground mode 9
  a.SetOrigin(3, 4);
  a.SetPixel(1, 1, 0xAABBCCDDu);
  {
    swcanvas b(a);
    EXPECT_EQ(a.RefCount(), 2u);
    EXPECT_EQ(b.GetPixels(), a.GetPixels());
    EXPECT_EQ(b.GetOrgX(), 3);
    EXPECT_EQ(b.GetFgColor(), 0x80808080u);
    EXPECT_EQ(b.GetFgMode(), GFXBLEND_OVER);  // modes are not copied
    swcanvas c(4, 4);
    c = a;
    EXPECT_EQ(a.RefCount(), 3u);
    EXPECT_EQ(c.GetPixel(1, 1), 0xAABBCCDDu);
    c = c;
    EXPECT_EQ(a.RefCount(), 3u);
  }
  EXPECT_EQ(a.RefCount(), 1u);
  a.Resize(2, 2);  // drops the last reference: ASan sees a leak or a double free
  EXPECT_EQ(a.RefCount(), 1u);
  EXPECT_EQ(a.GetOrgX(), 0);

  uint32_t aMem[4] = {1, 2, 3, 4};
  swcanvas m(aMem, 2, 2, 2);
  EXPECT_EQ(m.GetFlags(), 0u);
  EXPECT_EQ(m.GetPixel(1, 1), 4u);
  m.AttachBuffer(aMem, 1, 1, 2);
  EXPECT_EQ(m.GetBounds().w, 1u);
  EXPECT_EQ(m.GetClip().GetRect(0).w, 2u);  // the clip is left as it was
}

// A view whose stride is negative shows the buffer bottom-up.
TEST(GfxdcSw, NegativeStrideIsABottomUpView) {
  std::vector<uint32_t> mem = {1, 2, 3, 4, 5, 6};  // three rows of two
  swcanvas up(mem.data() + 4, 2, 3, -2);
  EXPECT_EQ(up.GetPixel(0, 0), 5u);
  EXPECT_EQ(up.GetPixel(1, 2), 2u);
  swcanvas dst(2, 3);
  dst.Fill(0);
  rect s = {0, 0, 2, 3}, d = {0, 0, 0, 0};
  dst.Blit(GFXMOV, up, s, d, 255);
  EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
  up.SetBgColorOp(9, GFXMOV);
  rect f = {0, 0, 1, 1};
  up.FillRect(f);
  EXPECT_EQ(mem[4], 9u);
}

TEST(GfxdcSw, Lines) {
  struct example {
    int x0, y0, x1, y1;
    pointset want;
  };
  const example table[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},  // y 0.5 rounds away from zero
      {2, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}}},
      {0, 1, 2, 0, {{0, 1}, {1, 0}, {2, 0}}},
      {1, 0, 0, 2, {{1, 0}, {0, 1}, {0, 2}}},  // x 0.5 rounds away from zero too
      {3, 2, 7, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
      {4, 6, 4, 3, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const example& e : table) {
    swcanvas dc(10, 10);
    dc.Fill(0);
    dc.SetFgColor(0xFFFFFFFFu);
    dc.Line(e.x0, e.y0, e.x1, e.y1);
    EXPECT_EQ(Drawn(dc), e.want) << e.x0 << "," << e.y0 << " to " << e.x1 << "," << e.y1;
  }
}

// A line clipped to a region of several rects draws exactly the unclipped
// line's pixels inside the region, with the origin applied.
TEST(GfxdcSw, LinesClipToTheRegion) {
  std::mt19937 rng(7);
  rectrgn rgn;
  rgn.AddRect({2, 3, 9, 5});
  rgn.AddRect({14, 0, 5, 20});
  rgn.AddRect({0, 12, 30, 3});
  for (int n = 0; n < 300; ++n) {
    const int x0 = int(rng() % 40) - 5, y0 = int(rng() % 30) - 5, x1 = int(rng() % 40) - 5,
              y1 = int(rng() % 30) - 5;
    swcanvas whole(30, 20), clipped(30, 20);
    whole.Fill(0);
    clipped.Fill(0);
    whole.SetOrigin(1, -1);
    clipped.SetOrigin(1, -1);
    clipped.SetClipRegion(rgn);
    whole.Line(x0, y0, x1, y1);
    clipped.Line(x0, y0, x1, y1);
    pointset want;
    for (const auto& p : Drawn(whole))
      if (rgn.PtInRegion(p.first, p.second)) want.insert(p);
    ASSERT_EQ(Drawn(clipped), want) << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
}

// Each blend of 0x80000000 onto transparent black raises the alpha: 0x80,
// 0xC0, 0xE0 after one, two, three.
TEST(GfxdcSw, FrameRectBlendsCornersTwice) {
  swcanvas dc(10, 10);
  dc.Fill(0);
  dc.SetFgColor(0x80000000u);
  dc.SetOrigin(2, 3);
  rect r = {0, 0, 1, 4};
  dc.FrameRect(r);
  EXPECT_TRUE(Same(r, {2, 3, 1, 4}));
  EXPECT_EQ(dc.GetPixel(2, 3), 0xE0000000u);  // both columns and the top row
  EXPECT_EQ(dc.GetPixel(2, 4), 0xC0000000u);
  EXPECT_EQ(dc.GetPixel(2, 6), 0xE0000000u);
  r = {3, 0, 3, 3};
  dc.FrameRect(r);
  EXPECT_EQ(dc.GetPixel(5, 3), 0xC0000000u);  // a corner
  EXPECT_EQ(dc.GetPixel(6, 3), 0x80000000u);
  EXPECT_EQ(dc.GetPixel(6, 4), 0u);  // the inside

  rect none = {0, 0, 0, 0};
  swcanvas empty;  // no clip: nothing drawn, yet the origin is added
  empty.SetOrigin(4, 5);
  empty.FrameRect(none);
  EXPECT_EQ(none.x, 4);
  EXPECT_EQ(none.y, 5);
  dc.Plot(-2, -3);
  EXPECT_EQ(dc.GetPixel(0, 0), 0x80000000u);
}

TEST(GfxdcSw, DrawCoverage) {
  // One mask row of eight nibbles 0..7, then a second row of 4s.
  const uint32_t mask[2] = {0x76543210u, 0x44444444u};
  struct example {
    uint32_t uOp;
    std::vector<uint32_t> want;
  };
  const example table[] = {
      {GFXOVER, {0, 0x40404040u, 0x80808080u, 0xC0C0C0C0u, 0xFFFFFFFFu, 0x3F3F3F3Fu, 0x7F7F7F7Fu, 0xBFBFBFBFu}},
      {GFXMOV, std::vector<uint32_t>(8, 0xFFFFFFFFu)},
  };
  for (const example& e : table) {
    swcanvas dc(8, 1);
    dc.Fill(0);
    dc.SetFgColorOp(0xFFFFFFFFu, e.uOp);
    dc.DrawCoverage(mask, 1, {0, 0, 8, 1}, 0, 0);
    EXPECT_EQ(dc.Pixels(), e.want) << "op " << e.uOp;
  }
  // Every foreground mode blends through its alpha form, coverage 0
  // included (which matters where alpha 0 still changes a pixel).
  const uint32_t alphas[8] = {0, 64, 128, 192, 255, 63, 127, 191};
  const uint32_t under[8] = {0, 0x80402010u, 0xFF0000FFu, 0x10101010u,
                             0xFFFFFFFFu, 0x7F000000u, 0x01020304u, 0xC0C0C0C0u};
  for (uint32_t uOp = 0; uOp < 8; ++uOp) {
    swcanvas dc(8, 1);
    for (int i = 0; i < 8; ++i) dc.SetPixel(i, 0, under[i]);
    dc.SetFgColorOp(0xC0806040u, uOp);
    const uint32_t uMode = vModeAlpha[dc.GetFgMode()];
    dc.DrawCoverage(mask, 1, {0, 0, 8, 1}, 0, 0);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(dc.GetPixel(i, 0), blendref::Pixel(uMode, 0xC0806040u, under[i], alphas[i])) << "op " << uOp << " " << i;
  }
  // The mask rect's corner lands at (x, y) + origin, inside the clip only.
  swcanvas dc(6, 4);
  dc.Fill(0);
  dc.SetOrigin(1, 1);
  rect clip = {0, 0, 4, 4};
  dc.SetClipRect(clip);
  dc.SetFgColor(0xFFFFFFFFu);
  dc.DrawCoverage(mask, 1, {2, 0, 4, 2}, 0, 0);
  // Row 1 gets nibbles 2..5 at x 1..4, clipped at x 4; row 2 gets 4s.
  EXPECT_EQ(dc.GetPixel(1, 1), 0x80808080u);
  EXPECT_EQ(dc.GetPixel(3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dc.GetPixel(4, 1), 0u);
  EXPECT_EQ(dc.GetPixel(1, 2), 0xFFFFFFFFu);
  EXPECT_EQ(dc.GetPixel(0, 0), 0u);
}

// Rects reaching past the 32-bit range (a size with the top bit set, an
// edge near INT32_MIN) stay inside the canvas: nothing is written or read
// outside a buffer.
TEST(GfxdcSw, HugeRectsStayInsideTheCanvas) {
  const struct {
    rect r;
    size_t uFilled;  // pixels the fill covers
  } CASES[] = {
      {{-3, 2, 0x80000000u, 1}, 0},  // negative width: empty
      {{INT32_MIN, 0, 1, 1}, 0},
      {{-1000, -1000, 0x7FFFFFFFu, 0x7FFFFFFFu}, 256},
  };
  const uint32_t GUARD = 0xDEADBEEFu;
  for (const auto& c : CASES) {
    SCOPED_TRACE(static_cast<int>(&c - CASES));
    // The canvas sits between two guard blocks of its own size.
    std::vector<uint32_t> mem(3 * 256, GUARD);
    swcanvas dst(mem.data() + 256, 16, 16, 16);
    dst.Fill(0);
    swcanvas src(40, 30);
    src.Fill(0xFF112233u);
    dst.SetBgColor(0xFF00FF00u);
    rect r = c.r;
    dst.FillRect(r);
    EXPECT_EQ(Drawn(dst).size(), c.uFilled);
    rect sr = c.r, d = {0, 0, 16, 16};
    dst.Blit(GFXMOV, src, sr, d, 255);
    rect clip = c.r;
    dst.SetClipRect(clip);
    dst.Plot(15, 15);
    dst.Line(-5, -5, 40, 40);
    for (size_t u = 0; u < 256; ++u) {
      ASSERT_EQ(mem[u], GUARD) << "before the canvas at " << u;
      ASSERT_EQ(mem[512 + u], GUARD) << "after the canvas at " << u;
    }
  }
}

TEST(GfxdcSw, FillRect) {
  swcanvas dc(10, 10);
  dc.Fill(0xFF0000FFu);
  dc.SetOrigin(1, 1);
  rectrgn rgn;
  rgn.AddRect({0, 0, 3, 3});
  rgn.AddRect({6, 6, 10, 10});
  dc.SetClipRegion(rgn);
  dc.SetBgColor(0x80800000u);
  rect r = {0, 0, 7, 7};
  dc.FillRect(r);
  EXPECT_TRUE(Same(r, {1, 1, 7, 7}));
  EXPECT_EQ(dc.GetPixel(1, 1), 0xFF80007Fu);
  EXPECT_EQ(dc.GetPixel(7, 7), 0xFF80007Fu);
  EXPECT_EQ(dc.GetPixel(0, 0), 0xFF0000FFu);  // outside r
  EXPECT_EQ(dc.GetPixel(4, 4), 0xFF0000FFu);  // outside the clip
  EXPECT_EQ(dc.GetPixel(8, 8), 0xFF0000FFu);  // outside r

  dc.SetBgColorOp(0x12345678u, 6);  // mode 0: nothing, r unchanged
  r = {0, 0, 7, 7};
  dc.FillRect(r);
  EXPECT_TRUE(Same(r, {0, 0, 7, 7}));
  EXPECT_EQ(dc.GetPixel(1, 1), 0xFF80007Fu);
  dc.SetBgColorOp(0x80000000u, GFXOVEROPQ);  // fills never force alpha 255
  swcanvas clear(1, 1);
  clear.Fill(0);
  clear.SetBgColorOp(0x80000000u, GFXOVEROPQ);
  rect one = {0, 0, 1, 1};
  clear.FillRect(one);
  EXPECT_EQ(clear.GetPixel(0, 0), 0x80000000u);
}

// ---- Blits against a pixel-by-pixel reference ----

int32_t S(uint32_t u) { return int32_t(u); }

// Source position (j, i) shown by destination (u, v) of a W x H destination.
void SourceOf(uint32_t uRot, int u, int v, int W, int H, int& j, int& i) {
  switch (uRot) {
    case 0: j = u; i = v; break;
    case GFXROT90: j = v; i = W - 1 - u; break;
    case GFXROT180: j = W - 1 - u; i = H - 1 - v; break;
    case GFXROT270: j = H - 1 - v; i = u; break;
    case GFXFLIPX: j = W - 1 - u; i = v; break;
    default: j = u; i = H - 1 - v; break;
  }
}

uint32_t ModeOf(uint32_t uOp, uint32_t a) {
  if ((uOp & 7) == 0) return 1;
  if (a == 0) return 0;
  return a == 255 ? vOpMode[uOp & 7] : vOpModeAlpha[uOp & 7];
}

// The blit as the drawing operations define it, for canvases whose origin
// and clip are given: srcRect and dstRect as the caller passes them.
std::vector<uint32_t> RefBlit(const swcanvas& dst, uint32_t uOp, const swcanvas& src, rect sr, rect dr,
                              uint32_t a) {
  std::vector<uint32_t> out = dst.Pixels();
  const uint32_t uMode = ModeOf(uOp, a);
  if (uMode == 0 || dst.GetClip().GetCount() == 0) return out;
  const uint32_t uRot = uOp & 0xE0;
  const bool bQuarter = uRot == GFXROT90 || uRot == GFXROT270;
  sr.x += src.GetOrgX();
  sr.y += src.GetOrgY();
  gfx::IntersectRect(sr, src.GetBounds());
  dr.x += dst.GetOrgX();
  dr.y += dst.GetOrgY();
  bool bZero = false;
  double fx = 0, fy = 0;
  if (!(uOp & GFXSTRETCH)) {
    dr.w = bQuarter ? sr.h : sr.w;
    dr.h = bQuarter ? sr.w : sr.h;
  } else {
    if (sr.w == 0 || sr.h == 0) {
      bZero = true;
      sr = {0, 0, 1, 1};
    }
    const int Lx = bQuarter ? S(dr.h) : S(dr.w), Ly = bQuarter ? S(dr.w) : S(dr.h);
    if (Lx > 1) fx = (double(sr.w) - 1) / double(Lx - 1);
    if (Ly > 1) fy = (double(sr.h) - 1) / double(Ly - 1);
  }
  auto P = [&](int x, int y) { return bZero ? 0u : src.GetPixel(sr.x + x, sr.y + y); };
  for (int y = 0; y < S(dst.GetHeight()); ++y)
    for (int x = 0; x < S(dst.GetWidth()); ++x) {
      if (!dst.GetClip().PtInRegion(x, y) || !gfx::PtInRect(dr, x, y)) continue;
      int j, i;
      SourceOf(uRot, x - dr.x, y - dr.y, S(dr.w), S(dr.h), j, i);
      uint32_t s;
      if (!(uOp & GFXSTRETCH)) {
        s = P(j, i);
      } else {
        const double px = j * fx, py = i * fy;
        const int x0 = int(floor(px)), y0 = int(floor(py));
        const uint32_t tx = uint32_t((px - x0) * 255) & 0xFF, ty = uint32_t((py - y0) * 255) & 0xFF;
        const int y1 = ty == 0 ? y0 : y0 + 1;
        const uint32_t left = blendref::Lerp(P(x0, y1), P(x0, y0), ty);
        s = tx == 0 ? left : blendref::Lerp(blendref::Lerp(P(x0 + 1, y1), P(x0 + 1, y0), ty), left, tx);
      }
      uint32_t& d = out[size_t(y) * dst.GetWidth() + size_t(x)];
      d = blendref::Pixel(uMode, s, d, a);
    }
  return out;
}

uint32_t R(std::mt19937& rng, uint32_t n) { return uint32_t(rng() % n); }

void RandomFill(swcanvas& dc, std::mt19937& rng) {
  for (uint32_t y = 0; y < dc.GetHeight(); ++y)
    for (uint32_t x = 0; x < dc.GetWidth(); ++x) dc.SetPixel(int(x), int(y), blendref::Premul(rng()));
}

// Every orientation, blend, alpha and stretch, through origins, a clip of
// several rects and source rects reaching past the source's edges.
TEST(GfxdcSw, BlitsMatchTheReference) {
  std::mt19937 rng(99);
  const uint32_t rots[] = {0, GFXROT90, GFXROT180, GFXROT270, GFXFLIPX, GFXFLIPY};
  const uint32_t alphas[] = {0, 128, 255};
  int iChecked = 0;
  for (int n = 0; n < 40; ++n)
    for (uint32_t uRot : rots)
      for (uint32_t uStretch : {0u, GFXSTRETCH})
        for (uint32_t uBlend = 0; uBlend < 6; ++uBlend) {
          const uint32_t a = alphas[rng() % 3];
          const uint32_t uOp = uBlend | uStretch | uRot;
          swcanvas src(13, 11), dst(40, 36);
          RandomFill(src, rng);
          RandomFill(dst, rng);
          src.SetOrigin(int(rng() % 3), int(rng() % 3));
          dst.SetOrigin(int(rng() % 5) - 2, int(rng() % 5) - 2);
          rectrgn clip;
          for (int k = 0; k < 3; ++k)
            clip.AddRect({int(R(rng, 40)) - 4, int(R(rng, 36)) - 4, 4 + R(rng, 20), 4 + R(rng, 20)});
          dst.SetClipRegion(clip);
          rect sr = {int(R(rng, 16)) - 3, int(R(rng, 14)) - 3, R(rng, 12), R(rng, 10)};
          rect dr = {int(R(rng, 40)) - 6, int(R(rng, 36)) - 6, R(rng, 30), R(rng, 30)};
          const std::vector<uint32_t> want = RefBlit(dst, uOp, src, sr, dr, a);
          dst.Blit(uOp, src, sr, dr, uint8_t(a));
          ASSERT_EQ(dst.Pixels(), want) << "op " << std::hex << uOp << " alpha " << std::dec << a << " run " << n;
          ++iChecked;
        }
  EXPECT_EQ(iChecked, 40 * 6 * 2 * 6);
}

TEST(GfxdcSw, BlitExamples) {
  swcanvas src(30, 20), dst(100, 100);
  src.Fill(0xFF112233u);
  dst.Fill(0);
  // Without stretch the destination takes the source's size.
  rect s = {0, 0, 30, 20}, d = {5, 5, 100, 100};
  dst.Blit(GFXMOV, src, s, d, 0);  // GFXMOV copies even at alpha 0
  EXPECT_TRUE(Same(d, {5, 5, 30, 20}));
  EXPECT_EQ(dst.GetPixel(34, 24), 0xFF112233u);
  EXPECT_EQ(dst.GetPixel(35, 24), 0u);
  s = {0, 0, 30, 20};
  d = {5, 5, 100, 100};
  dst.Blit(GFXOVER | GFXROT90, src, s, d, 255);
  EXPECT_TRUE(Same(d, {5, 5, 20, 30}));
  s = {0, 0, 30, 20};
  d = {50, 50, 1, 1};
  dst.Blit(GFXOVER, src, s, d, 0);  // any other op at alpha 0 draws nothing
  EXPECT_EQ(dst.GetPixel(50, 50), 0u);
  EXPECT_TRUE(Same(d, {50, 50, 1, 1}));

  // A quarter turn of a 3 x 2 source at (10, 10).
  swcanvas small(3, 2);
  small.Fill(0);
  small.SetPixel(0, 0, 0xFF0000FFu);
  small.SetPixel(2, 1, 0xFFFF0000u);
  swcanvas turned(20, 20);
  turned.Fill(0);
  s = {0, 0, 3, 2};
  d = {10, 10, 0, 0};
  turned.Blit(GFXMOV | GFXROT90, small, s, d, 255);
  EXPECT_EQ(turned.GetPixel(11, 10), 0xFF0000FFu);
  EXPECT_EQ(turned.GetPixel(10, 12), 0xFFFF0000u);

  // The source rect is clamped to the source: nothing is read past its edge.
  swcanvas four(4, 4);
  four.Fill(0xFF00FF00u);
  swcanvas out(10, 10);
  out.Fill(0);
  s = {2, 2, 100, 100};
  d = {0, 0, 0, 0};
  out.Blit(GFXMOV, four, s, d, 255);
  EXPECT_TRUE(Same(s, {2, 2, 2, 2}));
  EXPECT_EQ(Drawn(out), (pointset{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST(GfxdcSw, BlitModeExamples) {
  struct example {
    uint32_t uOp, uSrc, uDst, a, uWant;
  };
  const example table[] = {
      {GFXIN, 0, 0x80402010u, 255, 0x80402010u},  // a zero source leaves the pixel
      {GFXIN, 0xFF808080u, 0x80402010u, 128, blendref::Pixel(7, 0xFF808080u, 0x80402010u, 128)},
      {GFXOVEROPQ, 0x10101010u, 0x00000000u, 255, 0xFF101010u},
      {GFXOVEROPQ, 0, 0x00000000u, 255, 0},
      {GFXMUL, 0, 0xFFFFFFFFu, 255, 0},
      {6, 0xFFFFFFFFu, 0x12345678u, 255, 0x12345678u},  // ops 6 and 7 draw nothing
  };
  for (const example& e : table) {
    swcanvas src(1, 1), dst(1, 1);
    src.SetPixel(0, 0, e.uSrc);
    dst.SetPixel(0, 0, e.uDst);
    rect s = {0, 0, 1, 1}, d = {0, 0, 1, 1};
    dst.Blit(e.uOp, src, s, d, uint8_t(e.a));
    EXPECT_EQ(dst.GetPixel(0, 0), e.uWant) << "op " << e.uOp;
  }
}

TEST(GfxdcSw, StretchExamples) {
  const uint32_t A = 0xFF204080u, B = 0x80402010u;
  swcanvas two(2, 1);
  two.SetPixel(0, 0, A);
  two.SetPixel(1, 0, B);
  swcanvas three(3, 1);
  three.Fill(0);
  rect s = {0, 0, 2, 1}, d = {0, 0, 3, 1};
  three.Blit(GFXMOV | GFXSTRETCH, two, s, d, 255);
  uint32_t mid = 0;
  for (int i = 0; i < 4; ++i)
    mid |= ((blendref::M(127, blendref::Ch(B, i)) + blendref::M(128, blendref::Ch(A, i))) & 0xFF) << (8 * i);
  EXPECT_EQ(three.Pixels(), (std::vector<uint32_t>{A, mid, B}));

  // One pixel wide: only the source's first column; rotated one pixel tall:
  // the first column as well, spread along the width.
  swcanvas grid(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) grid.SetPixel(x, y, 0xFF000000u | uint32_t(y * 16 + x));
  swcanvas col(1, 3);
  col.Fill(0);
  s = {0, 0, 3, 3};
  d = {0, 0, 1, 3};
  col.Blit(GFXMOV | GFXSTRETCH, grid, s, d, 255);
  EXPECT_EQ(col.Pixels(), (std::vector<uint32_t>{0xFF000000u, 0xFF000010u, 0xFF000020u}));
  swcanvas row(3, 1);
  row.Fill(0);
  s = {0, 0, 3, 3};
  d = {0, 0, 3, 1};
  row.Blit(GFXMOV | GFXSTRETCH | GFXROT90, grid, s, d, 255);
  EXPECT_EQ(row.Pixels(), (std::vector<uint32_t>{0xFF000020u, 0xFF000010u, 0xFF000000u}));

  // An empty source: GFXMOV clears, GFXOVER leaves the pixels; a canvas
  // without a buffer is such a source.
  swcanvas none;
  for (uint32_t uOp : {GFXMOV, GFXOVER}) {
    swcanvas dst(4, 4);
    dst.Fill(0xFFFFFFFFu);
    s = {0, 0, 0, 0};
    d = {1, 1, 2, 2};
    dst.Blit(uOp | GFXSTRETCH, none, s, d, 255);
    EXPECT_EQ(dst.GetPixel(1, 1), uOp == GFXMOV ? 0u : 0xFFFFFFFFu);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFFFFFFu);
    s = {0, 0, 10, 10};
    d = {0, 0, 0, 0};
    dst.Blit(uOp, none, s, d, 255);  // nothing to read, nothing drawn
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFFFFFFu);
  }
}

TEST(GfxdcSw, UndefinedRotationIsFatalOnlyWhenDrawn) {
  swcanvas src(4, 4), dst(8, 8);
  src.Fill(0xFFFFFFFFu);
  rect s = {0, 0, 4, 4}, d = {20, 20, 4, 4};
  dst.Blit(GFXMOV | 0xC0, src, s, d, 255);  // outside the clip: no piece
  auto drawn = [&]() {
    rect s2 = {0, 0, 4, 4}, d2 = {0, 0, 4, 4};
    dst.Blit(GFXMOV | 0xE0, src, s2, d2, 255);
  };
  EXPECT_EXIT(drawn(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
