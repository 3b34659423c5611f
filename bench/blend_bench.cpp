// Software fills and blits side by side with pixman on the same pixels.
// Every iteration runs both, ours first in even iterations and pixman first
// in odd ones; the reported time is ours and the counter x_pixman is our
// time over pixman's (below 1: faster than pixman). Names give the sizes.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <string.h>

#include <chrono>
#include <random>
#include <vector>

#include "gfx/gfxdc.h"

namespace {

using clk = std::chrono::steady_clock;

std::vector<uint32_t> Premultiplied(size_t n, uint32_t uSeed) {
  std::mt19937 rng(uSeed);
  std::vector<uint32_t> v(n);
  for (uint32_t& p : v) {
    const uint32_t r = rng(), a = r >> 24;
    p = a << 24;
    for (int i = 0; i < 3; ++i) p |= (a == 0 ? 0 : ((r >> (8 * i)) & 0xFF) % (a + 1)) << (8 * i);
  }
  return v;
}

// One surface held twice: as our canvas and as a pixman image.
struct surface {
  std::vector<uint32_t> vPixels;
  int32_t iW, iH;
  gfxdc dc;
  pixman_image_t* pImage;
  surface(int32_t w, int32_t h, uint32_t uSeed)
      : vPixels(Premultiplied(size_t(w) * size_t(h), uSeed)),
        iW(w),
        iH(h),
        dc(vPixels.data(), uint32_t(w), uint32_t(h), w),
        pImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, vPixels.data(), w * 4)) {}
  ~surface() { pixman_image_unref(pImage); }
};

double Seconds(clk::time_point t0, clk::time_point t1) { return std::chrono::duration<double>(t1 - t0).count(); }

// Runs ours and theirs alternately first; returns our total time over
// theirs.
template <typename Ours, typename Theirs>
double Alternate(benchmark::State& state, Ours ours, Theirs theirs) {
  double dOurs = 0, dTheirs = 0;
  bool bOursFirst = true;
  for (auto _ : state) {
    const clk::time_point t0 = clk::now();
    bOursFirst ? ours() : theirs();
    benchmark::ClobberMemory();
    const clk::time_point t1 = clk::now();
    bOursFirst ? theirs() : ours();
    benchmark::ClobberMemory();
    const clk::time_point t2 = clk::now();
    const double dMine = bOursFirst ? Seconds(t0, t1) : Seconds(t1, t2);
    dOurs += dMine;
    dTheirs += bOursFirst ? Seconds(t1, t2) : Seconds(t0, t1);
    state.SetIterationTime(dMine);
    bOursFirst = !bOursFirst;
  }
  return dTheirs > 0 ? dOurs / dTheirs : 0;
}

template <typename Ours, typename Theirs>
void SideBySide(benchmark::State& state, Ours ours, Theirs theirs, int64_t iBytes) {
  state.counters["x_pixman"] = Alternate(state, ours, theirs);
  state.SetBytesProcessed(int64_t(state.iterations()) * iBytes);
}

void BM_FillOver(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  surface ours(w, h, 1), theirs(w, h, 1);
  const uint32_t uColor = 0x80402010u;
  ours.dc.SetBgColor(uColor);
  const pixman_color_t c = {0x4040, 0x2020, 0x1010, 0x8080};
  pixman_image_t* pSolid = pixman_image_create_solid_fill(&c);
  SideBySide(
      state,
      [&] {
        rect r = {0, 0, uint32_t(w), uint32_t(h)};
        ours.dc.FillRect(r);
      },
      [&] { pixman_image_composite32(PIXMAN_OP_OVER, pSolid, nullptr, theirs.pImage, 0, 0, 0, 0, 0, 0, w, h); },
      int64_t(w) * h * 4);
  pixman_image_unref(pSolid);
}

void BM_FillCopy(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  surface ours(w, h, 1), theirs(w, h, 1);
  ours.dc.SetBgColorOp(0xFF402010u, GFXMOV);
  SideBySide(
      state,
      [&] {
        rect r = {0, 0, uint32_t(w), uint32_t(h)};
        ours.dc.FillRect(r);
      },
      [&] { pixman_fill(theirs.vPixels.data(), w, 32, 0, 0, w, h, 0xFF402010u); }, int64_t(w) * h * 4);
}

// A blit of a whole w x h source, ours with uOp, pixman with eOp and an
// optional solid mask of the alpha.
void Blit(benchmark::State& state, uint32_t uOp, pixman_op_t eOp, uint8_t nAlpha) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  surface src(w, h, 2), ours(w, h, 3), theirs(w, h, 3);
  pixman_image_t* pMask = nullptr;
  if (nAlpha != 255) {
    const pixman_color_t c = {0, 0, 0, uint16_t(nAlpha * 257)};
    pMask = pixman_image_create_solid_fill(&c);
  }
  SideBySide(
      state,
      [&] {
        rect s = {0, 0, uint32_t(w), uint32_t(h)}, d = {0, 0, 0, 0};
        ours.dc.Blit(uOp, src.dc, s, d, nAlpha);
      },
      [&] { pixman_image_composite32(eOp, src.pImage, pMask, theirs.pImage, 0, 0, 0, 0, 0, 0, w, h); },
      int64_t(w) * h * 4);
  if (pMask) pixman_image_unref(pMask);
}

void BM_BlitCopy(benchmark::State& state) { Blit(state, GFXMOV, PIXMAN_OP_SRC, 255); }
void BM_BlitOver(benchmark::State& state) { Blit(state, GFXOVER, PIXMAN_OP_OVER, 255); }
void BM_BlitOverAlpha(benchmark::State& state) { Blit(state, GFXOVER, PIXMAN_OP_OVER, 128); }

// A quarter turn: an h x w source shown as w x h; pixman through a 90 degree
// transform with the nearest filter.
void BM_BlitRot90(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  surface src(h, w, 2), ours(w, h, 3), theirs(w, h, 3);
  // Destination (u, v) shows source (v, W - 1 - u).
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = 0;
  t.matrix[0][1] = pixman_int_to_fixed(1);
  t.matrix[1][0] = pixman_int_to_fixed(-1);
  t.matrix[1][1] = 0;
  t.matrix[1][2] = pixman_int_to_fixed(w);
  pixman_image_set_transform(src.pImage, &t);
  pixman_image_set_filter(src.pImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
  SideBySide(
      state,
      [&] {
        rect s = {0, 0, uint32_t(h), uint32_t(w)}, d = {0, 0, 0, 0};
        ours.dc.Blit(GFXMOV | GFXROT90, src.dc, s, d, 255);
      },
      [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.pImage, nullptr, theirs.pImage, 0, 0, 0, 0, 0, 0, w, h); },
      int64_t(w) * h * 4);
}

// A bilinear stretch of a sw x sh source onto dw x dh. Ours samples
// destination pixel (u, v) at source (u * fx, v * fy) with fx = (sw - 1) /
// (dw - 1); pixman is given the transform that samples the same points (it
// maps pixel centres, so the offset takes the half pixels back).
void BM_Stretch(benchmark::State& state, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  surface src(sw, sh, 2), ours(dw, dh, 3), theirs(dw, dh, 3);
  const double fx = double(sw - 1) / (dw - 1), fy = double(sh - 1) / (dh - 1);
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(fx);
  t.matrix[0][2] = pixman_double_to_fixed(0.5 - 0.5 * fx);
  t.matrix[1][1] = pixman_double_to_fixed(fy);
  t.matrix[1][2] = pixman_double_to_fixed(0.5 - 0.5 * fy);
  pixman_image_set_transform(src.pImage, &t);
  pixman_image_set_filter(src.pImage, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  SideBySide(
      state,
      [&] {
        rect s = {0, 0, uint32_t(sw), uint32_t(sh)}, d = {0, 0, uint32_t(dw), uint32_t(dh)};
        ours.dc.Blit(GFXMOV | GFXSTRETCH, src.dc, s, d, 255);
      },
      [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.pImage, nullptr, theirs.pImage, 0, 0, 0, 0, 0, 0, dw, dh); },
      int64_t(dw) * dh * 4);
}

// A sub-rectangle copied between canvases of different strides (a window
// of a wide canvas into a narrower one): against pixman_blt and
// against memcpy of the same rows.
struct subcopy {
  static constexpr int32_t SRC_W = 1536, SRC_H = 1024, DST_W = 1100, DST_H = 800;
  surface src{SRC_W, SRC_H, 2}, ours{DST_W, DST_H, 3}, theirs{DST_W, DST_H, 3};
  int32_t w, h;
  subcopy(benchmark::State& state) : w(int32_t(state.range(0))), h(int32_t(state.range(1))) {}
  void Ours() {
    rect s = {37, 21, uint32_t(w), uint32_t(h)}, d = {13, 7, 0, 0};
    ours.dc.Blit(GFXMOV, src.dc, s, d, 255);
  }
};

void BM_SubCopyVsPixmanBlt(benchmark::State& state) {
  subcopy c(state);
  SideBySide(
      state, [&] { c.Ours(); },
      [&] {
        pixman_blt(c.src.vPixels.data(), c.theirs.vPixels.data(), subcopy::SRC_W, subcopy::DST_W, 32, 32, 37, 21, 13,
                   7, c.w, c.h);
      },
      int64_t(c.w) * c.h * 4);
}

void BM_SubCopyVsMemcpy(benchmark::State& state) {
  subcopy c(state);
  state.counters["x_memcpy"] = Alternate(state, [&] { c.Ours(); },
                                         [&] {
                                           for (int32_t y = 0; y < c.h; ++y)
                                             memcpy(&c.theirs.vPixels[size_t(y + 7) * subcopy::DST_W + 13],
                                                    &c.src.vPixels[size_t(y + 21) * subcopy::SRC_W + 37],
                                                    size_t(c.w) * 4);
                                         });
  state.SetBytesProcessed(int64_t(state.iterations()) * c.w * c.h * 4);
}

// GFXMOV of a whole canvas against memcpy of the same rows; x_memcpy is
// our time over memcpy's.
void BM_BlitCopyVsMemcpy(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  surface src(w, h, 2), ours(w, h, 3);
  std::vector<uint32_t> vTheirs(size_t(w) * size_t(h));
  state.counters["x_memcpy"] = Alternate(
      state,
      [&] {
        rect s = {0, 0, uint32_t(w), uint32_t(h)}, d = {0, 0, 0, 0};
        ours.dc.Blit(GFXMOV, src.dc, s, d, 255);
      },
      [&] { memcpy(vTheirs.data(), src.vPixels.data(), vTheirs.size() * 4); });
  state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

#define SIZES \
  ->Args({1024, 768})->Args({200, 100})->ArgNames({"w", "h"})->UseManualTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_FillOver) SIZES;
BENCHMARK(BM_FillCopy) SIZES;
BENCHMARK(BM_BlitCopy) SIZES;
BENCHMARK(BM_BlitOver) SIZES;
BENCHMARK(BM_BlitOverAlpha) SIZES;
BENCHMARK(BM_BlitRot90) SIZES;
BENCHMARK(BM_BlitCopyVsMemcpy) SIZES;
BENCHMARK(BM_SubCopyVsPixmanBlt) SIZES;
BENCHMARK(BM_SubCopyVsMemcpy) SIZES;
#define STRETCH(sw, sh, dw, dh) \
  BENCHMARK_CAPTURE(BM_Stretch, sw##x##sh##_to_##dw##x##dh, sw, sh, dw, dh) \
      ->UseManualTime()->Unit(benchmark::kMicrosecond)
STRETCH(4096, 3072, 1024, 768);
STRETCH(800, 400, 200, 100);
STRETCH(256, 192, 1024, 768);

}  // namespace
