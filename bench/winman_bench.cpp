// The render pass on the software canvas at 1024 x 768: a page of 224
// controls tiling the screen once (fills, opaque images, and labels on
// their own tiles), drawn idle (nothing changed), in full and with one tile
// changed. The counter allocs is the number of heap allocations in 100
// such frames after warm-up, counted before the timing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <memory>
#include <vector>

#include "gfx/gfxdc.h"
#include "winman/controlrenderer.h"
#include "winman/simplecontrols.h"

namespace {
std::atomic<uint64_t> vuAllocs{0};
}

// Every heap allocation, by new or by malloc, passes through here (glibc).
// A sanitizer build keeps its own allocator and counts nothing (-1).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool COUNTING = false;
#else
constexpr bool COUNTING = true;
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n) {
  ++vuAllocs;
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
  ++vuAllocs;
  return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
  ++vuAllocs;
  return __libc_realloc(p, n);
}
#endif

namespace {

constexpr uint32_t W = 1024, H = 768, TILE = 64;
const wchar_t* const LABELS[] = {L"Cola", L"Diet", L"Lemon", L"Water", L"Soda", L"Cherry", L"Ginger", L"Tonic"};

// 16 x 12 tiles of 64 x 64: half fills, a third images, the rest a fill
// tile with a one-line label on it.
struct page {
  page() : vScreen(W * H, 0), screen(vScreen.data(), W, H, W), vPicture(TILE * TILE), picture(vPicture.data(), TILE, TILE, TILE),
           root(nullptr, false, rect{0, 0, W, H}) {
    for (uint32_t i = 0; i < vPicture.size(); ++i) vPicture[i] = 0xFF000000u | (i * 2654435761u >> 8);
    for (uint32_t ty = 0; ty < H / TILE; ++ty) {
      for (uint32_t tx = 0; tx < W / TILE; ++tx) {
        const rect r = {int32_t(tx * TILE), int32_t(ty * TILE), TILE, TILE};
        const uint32_t k = (tx + ty * 3) % 6;
        if (k < 2 || k == 5) {
          controlfill* pFill = new controlfill(&root, 0xFF000000u | (tx * 0x0F0000u) | (ty * 0x0F00u));
          pFill->SetRect(r);
          pFill->SetZ(0);
          vpControls.emplace_back(pFill);
          if (k == 5) {
            controltext* pText = new controltext(pFill, LABELS[(tx + ty) % 8]);
            pText->SetColour(0xFFFFFFFF);
            pText->SetPos(4, 20);
            vpControls.emplace_back(pText);
          }
        } else {
          controlimg* pImg = new controlimg(&root, &picture);
          pImg->SetRect(r);
          vpControls.emplace_back(pImg);
        }
      }
    }
    set.SetRoot(&root);
    for (int i = 0; i < 6; ++i) set.Render(&screen, nullptr);
  }
  ~page() {
    set.SetRoot(nullptr);
    vpControls.clear();
  }
  std::vector<uint32_t> vScreen;
  gfxdc screen;
  std::vector<uint32_t> vPicture;
  gfxdc picture;
  controlstack root;
  std::vector<std::unique_ptr<control>> vpControls;
  controlset set;
};

// Heap allocations of 100 frames made by fn.
template <typename F>
double AllocsIn100(F fn) {
  const uint64_t uBefore = vuAllocs;
  for (int i = 0; i < 100; ++i) fn();
  return COUNTING ? double(vuAllocs - uBefore) : -1;
}

void BM_IdleFrame(benchmark::State& state) {
  page pg;
  auto frame = [&] { pg.set.Render(&pg.screen, nullptr); };
  state.counters["allocs"] = AllocsIn100(frame);
  for (auto _ : state) frame();
  state.counters["controls"] = double(pg.vpControls.size());
}
BENCHMARK(BM_IdleFrame);

void BM_FullRepaint(benchmark::State& state) {
  page pg;
  auto frame = [&] {
    pg.root.Invalidate();
    pg.set.Render(&pg.screen, nullptr);
  };
  state.counters["allocs"] = AllocsIn100(frame);
  for (auto _ : state) frame();
  state.counters["controls"] = double(pg.vpControls.size());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// One tile changed: the usual frame of a page where a button lights up.
void BM_OneTileFrame(benchmark::State& state) {
  page pg;
  auto frame = [&] {
    pg.vpControls[17]->Invalidate();
    pg.set.Render(&pg.screen, nullptr);
  };
  state.counters["allocs"] = AllocsIn100(frame);
  for (auto _ : state) frame();
}
BENCHMARK(BM_OneTileFrame);

}  // namespace
