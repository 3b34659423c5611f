// The machine's own controls on the software canvas: the state changes of
// a customer button (the page moves a screenful of them on every
// selection) and a scaled image drawn at its size and stretched.
#include <benchmark/benchmark.h>

#include <vector>

#include "controls/flexibtn.h"
#include "controls/scaleimg.h"
#include "gfx/gfxdc.h"
#include "images.h"

namespace {

void FlexiStateCycle(benchmark::State& state) {
  images::Init();
  flexistyle style;
  flexibtn::GetDefaultStyle(&style);
  style.uCursorSet = IMGCAT_CUSTOM;
  style.uDec1Set = IMGCAT_CUSTOM;
  controlstack page(nullptr, false, rect{0, 0, 1024, 768});
  flexibtn btn(&page, 1, 100);
  btn.SetStyle(&style);
  btn.Place(flexiplace{300, 200, 0, 1.0f, 255, 0, 4});
  for (uint32_t v = 0; v < 3; ++v) btn.SetImage(v, IMGCAT_CUSTOM, static_cast<int32_t>(v));
  const int32_t aStates[4] = {flexibtnstate::READY, flexibtnstate::ACTIVE, flexibtnstate::INACTIVE,
                              flexibtnstate::SOLDOUT};
  uint32_t n = 0;
  for (auto _ : state) {
    btn.SetState(aStates[n++ & 3]);
    benchmark::DoNotOptimize(btn.GetState());
  }
  images::Shutdown();
}
BENCHMARK(FlexiStateCycle);

void ScaledDraw(benchmark::State& state) {
  std::vector<uint32_t> vImg(200 * 200, 0xFF3070C0), vScreen(1024 * 768, 0);
  gfxdc img(vImg.data(), 200, 200, 200);
  gfxdc dc(vScreen.data(), 1024, 768, 1024);
  scaleimg s(nullptr, true);
  s.SetCanvas(&img);
  s.Place(4, 512, 384, static_cast<float>(state.range(0)) / 100.0f);
  const rect r = s.GetRect();
  dc.SetOrigin(r.x, r.y);
  for (auto _ : state) {
    s.Draw(dc, r, nullptr);
    benchmark::DoNotOptimize(vScreen.data());
  }
  state.counters["px"] = static_cast<double>(r.w * r.h);
}
BENCHMARK(ScaledDraw)->Arg(100)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace
