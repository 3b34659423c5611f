// The start-up load of the sample machine: every configuration document in
// its fixed order, then every image category, as the application does
// before its first frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "cfgload.h"
#include "images.h"
#include "support/galharness.h"
#include "support/tmproot.h"

namespace {

void BM_StartUpLoad(benchmark::State& state) {
  tmproot root;
  for (const char* psz : {"etc", "usr", "var"})
    std::filesystem::copy(std::string(QUORLO_SOURCE_DIR) + "/sim/machine/" + psz, root.Path(std::string("/") + psz),
                          std::filesystem::copy_options::recursive);
  galharness gal;
  if (!gal.IsValid()) {
    state.SkipWithError("GPU stand-in did not start");
    return;
  }
  images::StartLoading();
  for (auto _ : state) {
    if (!cfg::LoadConfiguration()) {
      state.SkipWithError("configuration did not load");
      break;
    }
    images::Reload(0x7FFF);
  }
  cfg::UnloadConfiguration();
}
// One iteration: the first load is the start-up; later ones would find the
// images already loaded.
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
