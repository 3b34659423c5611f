// Time of a full settings load of a 32-valve machine: the document read and
// repaired, 32 valve records bound and loaded, the tables rebuilt.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "datalog.h"
#include "images.h"
#include "pages.h"

namespace {

// Cuts the compiled source path at its last slash, so bench/cfgsetting_bench.cpp gives
// bench/../tests/fixtures/config/; a relative path resolves against the working directory.
std::string FixtureDir() {
  std::string s = __FILE__;
  return s.substr(0, s.rfind('/')) + "/../tests/fixtures/config/";
}

// False when the source cannot be opened, and also when it is empty, since inserting no characters
// sets the output's failbit.
bool Copy(const std::string& sFrom, const std::string& sTo) {
  std::ifstream in(sFrom, std::ios::binary);
  std::ofstream out(sTo, std::ios::binary);
  out << in.rdbuf();
  return in.good() && out.good();
}

// Returns 0 even if the removal fails, because any other value would end the nftw walk.
int RemoveEntry(const char* pszPath, const struct stat*, int, struct FTW*) {
  remove(pszPath);
  return 0;
}

void BM_LoadSettings32(benchmark::State& state) {
  char acRoot[] = "/tmp/quorlo-bench-XXXXXX";
  if (!mkdtemp(acRoot)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string sRoot = acRoot;
  setenv("QUORLO_ROOT", acRoot, 1);
  // Parents come before children, as mkdir creates only one level.
  for (const char* psz : {"/etc", "/etc/quorlo", "/var", "/var/quorlo"}) mkdir((sRoot + psz).c_str(), 0777);
  // Short-circuiting keeps the model from loading until both files are in place.
  if (!Copy(FixtureDir() + "conf-32.xml", sRoot + "/etc/quorlo/conf.xml") ||
      !Copy(FixtureDir() + "settings-32.xml", sRoot + "/var/quorlo/settings.xml") || !vCfgModel.Load()) {
    state.SkipWithError("fixtures missing");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(vCfgSetting.Load());
  }
  // FTW_DEPTH visits contents before their directory, which remove can delete only when empty;
  // FTW_PHYS does not follow symbolic links.
  nftw(acRoot, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}
BENCHMARK(BM_LoadSettings32)->Unit(benchmark::kMicrosecond);

}  // namespace
