// The start-up load of the sample machine: every configuration document in
// its fixed order, then every image category, as the application does
// before its first frame. Cold: the first load of a fresh process (this
// program started again for each iteration; the files themselves are in
// the system's page cache after the first run). Warm: a reload in a
// process that has loaded once already.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "cfgload.h"
#include "images.h"
#include "support/galharness.h"
#include "support/tmproot.h"

extern char** environ;

namespace {

constexpr const char* COLD_FLAG = "--cold-load";

// Copies the sample machine below a fresh temporary root.
void InstallMachine(const tmproot& root) {
  for (const char* psz : {"etc", "usr", "var"})
    std::filesystem::copy(std::string(QUORLO_SOURCE_DIR) + "/sim/machine/" + psz, root.Path(std::string("/") + psz),
                          std::filesystem::copy_options::recursive);
}

// One load; false when the configuration did not load.
bool Load() {
  if (!cfg::LoadConfiguration()) return false;
  images::Reload(0x7FFF);
  return true;
}

// The child's side: one cold load below QUORLO_ROOT, its time in seconds
// written to descriptor 3 (standard output carries the loader's traces).
int ColdChild() {
  galharness gal;
  if (!gal.IsValid()) return 2;
  images::StartLoading();
  const auto t0 = std::chrono::steady_clock::now();
  const bool bOk = Load();
  const auto t1 = std::chrono::steady_clock::now();
  cfg::UnloadConfiguration();
  if (!bOk) return 3;
  char acOut[32];
  const int iLen = snprintf(acOut, sizeof acOut, "%.9f\n", std::chrono::duration<double>(t1 - t0).count());
  return write(3, acOut, size_t(iLen)) == iLen ? 0 : 4;
}

void BM_StartUpLoadCold(benchmark::State& state) {
  tmproot root;
  InstallMachine(root);
  char szSelf[] = "/proc/self/exe";
  char szFlag[32];
  snprintf(szFlag, sizeof szFlag, "%s", COLD_FLAG);
  char* apArgs[] = {szSelf, szFlag, nullptr};
  for (auto _ : state) {
    int aiPipe[2];
    if (pipe(aiPipe) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, aiPipe[0]);
    posix_spawn_file_actions_adddup2(&fa, aiPipe[1], 3);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int iErr = posix_spawn(&pid, szSelf, &fa, nullptr, apArgs, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(aiPipe[1]);
    std::string sOut;
    char acBuf[64];
    ssize_t n;
    while ((n = read(aiPipe[0], acBuf, sizeof acBuf)) > 0) sOut.append(acBuf, size_t(n));
    close(aiPipe[0]);
    int iStatus = 0;
    if (iErr == 0) waitpid(pid, &iStatus, 0);
    if (iErr != 0 || !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0 || sOut.empty()) {
      state.SkipWithError("the cold load did not run");
      break;
    }
    state.SetIterationTime(strtod(sOut.c_str(), nullptr));
  }
}
BENCHMARK(BM_StartUpLoadCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpReloadWarm(benchmark::State& state) {
  tmproot root;
  InstallMachine(root);
  galharness gal;
  if (!gal.IsValid()) {
    state.SkipWithError("GPU stand-in did not start");
    return;
  }
  images::StartLoading();
  if (!Load()) {
    state.SkipWithError("configuration did not load");
    return;
  }
  for (auto _ : state) {
    if (!Load()) {
      state.SkipWithError("configuration did not load");
      break;
    }
  }
  cfg::UnloadConfiguration();
}
BENCHMARK(BM_StartUpReloadWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], COLD_FLAG) == 0) return ColdChild();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
