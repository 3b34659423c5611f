#include <benchmark/benchmark.h>

#include "base/phrasetable.h"

namespace {

// A text control resolves its phrase on every relayout: a lookup in a
// translated language, and one that falls back to English.
void BM_PhraseLookup(benchmark::State& state) {
  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  table.SetLanguage(table.FindLanguage(L"de"));
  const uint32_t uId = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(table.GetText(uId));
}
BENCHMARK(BM_PhraseLookup)->Arg(0)->Arg(27);

void BM_PhraseFormat(benchmark::State& state) {
  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  table.SetLanguage(table.FindLanguage(L"de"));
  for (auto _ : state) {
    widestr ws = table.Format(76, L"12.5", L"ml/s");
    benchmark::DoNotOptimize(ws.c_str());
  }
}
BENCHMARK(BM_PhraseFormat);

}  // namespace
