#include <benchmark/benchmark.h>
#include <pixman.h>

#include "gfx/blend.h"

static void BM_Placeholder(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gfx::Mul8(3, 4));
}
BENCHMARK(BM_Placeholder);
