// The data management page's screen-saver load with a 200 MiB folder on the
// stand-in stick: how long the main thread is held by the item's run (the
// copy beside the machine's folder, the swap, the playlist rescan and the
// sync that follow it on the same frame), and what the controller link
// makes of a main loop that stood still that long.
//
// Each iteration replaces the machine's folder (a copy of the same one from
// an earlier run) with the stick's. The time is wall time of the run
// (manual time). The controller stack runs against the simulated
// controller on the fake clock, polling as at idle: after the load the
// clock is moved on by the measured block with the controller alone
// running, as on the machine, and then the main loop resumes for a second.
// Counters per iteration: block_ms (sync_ms of it the sync), the repeat
// requests the link sent and the failed exchanges and long-pass traces it
// printed in that second, and whether status polls were answered again.
//
// The folder lives in a temporary root under $TMPDIR (QUORLO_ROOT for the
// run), about three times 200 MiB at the peak, and is removed afterwards.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/filesys.h"
#include "base/widestr.h"
#include "dispctllib/comm.h"
#include "dispctllib/ctl.h"
#include "pages/datapg.h"
#include "support/ctlharness.h"
#include "support/tmproot.h"
#include "usb/fakestick.h"

namespace {

constexpr uint32_t SCREENSAVER_ITEM = 3;
constexpr uint32_t VIDEOS = 8, VIDEO_BYTES = 20u << 20;    // 160 MiB
constexpr uint32_t SLIDES = 128, SLIDE_BYTES = 320u << 10;  // 40 MiB
constexpr uint32_t RESUME_MS = 1000;
constexpr uint8_t CMD_REPEAT = 1, CMD_STATUS = 2;

// Standard output into a file of the root for the object's lifetime: the
// controller library traces every exchange, and its failure lines are
// counted afterwards.
class stdouttofile {
 public:
  explicit stdouttofile(const std::string& sPath) : m_sPath(sPath) {
    fflush(stdout);
    m_iSaved = dup(1);
    const int iFile = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(iFile, 1);
    close(iFile);
  }
  ~stdouttofile() {
    fflush(stdout);
    dup2(m_iSaved, 1);
    close(m_iSaved);
  }
  // Lines written so far that begin with the text.
  unsigned Count(const char* pszStart) const {
    fflush(stdout);
    unsigned n = 0;
    FILE* pFile = fopen(m_sPath.c_str(), "r");
    if (!pFile) return 0;
    char szLine[256];
    const size_t uLen = strlen(pszStart);
    while (fgets(szLine, sizeof(szLine), pFile))
      if (strncmp(szLine, pszStart, uLen) == 0) ++n;
    fclose(pFile);
    return n;
  }

 private:
  std::string m_sPath;
  int m_iSaved;
};

bool WriteBytes(const std::string& sPath, uint32_t uBytes, uint32_t uSeed) {
  FILE* pFile = fopen(sPath.c_str(), "wb");
  if (!pFile) return false;
  std::vector<uint32_t> v(1u << 16);
  uint32_t x = uSeed * 2654435761u + 1;
  bool bOk = true;
  for (uint32_t uDone = 0; bOk && uDone < uBytes;) {
    for (uint32_t& w : v) w = x = x * 1664525u + 1013904223u;
    const size_t uChunk = std::min<size_t>(v.size() * 4, uBytes - uDone);
    bOk = fwrite(v.data(), 1, uChunk, pFile) == uChunk;
    uDone += static_cast<uint32_t>(uChunk);
  }
  return fclose(pFile) == 0 && bOk;
}

// The stick's screen-saver folder: the default playlist and two more, the
// videos they name and the slide folder of the default one.
bool MakeStickFolder(const tmproot& root) {
  const std::string sDir = "/usb/images/ss";
  std::string sList = ":slides slides\n";
  for (uint32_t i = 0; i < VIDEOS; ++i) sList += "video" + std::to_string(i) + ".mp4\n";
  if (!root.WriteFile(sDir + "/list.txt", sList) ||
      !root.WriteFile(sDir + "/list1-day.txt", ":daypart 8:00 20:00\nvideo0.mp4\n") ||
      !root.WriteFile(sDir + "/list2-night.txt", ":daypart 20:00 8:00\nvideo1.mp4\n") ||
      !root.MakeDir(sDir + "/slides"))
    return false;
  for (uint32_t i = 0; i < VIDEOS; ++i)
    if (!WriteBytes(root.Path(sDir + "/video" + std::to_string(i) + ".mp4"), VIDEO_BYTES, i)) return false;
  for (uint32_t i = 0; i < SLIDES; ++i)
    if (!WriteBytes(root.Path(sDir + "/slides/slide" + std::to_string(i) + ".png"), SLIDE_BYTES, 100 + i))
      return false;
  return true;
}

void BM_ScreenSaverFolderLoad(benchmark::State& state) {
  ctlharness h;
  tmproot root;
  if (!root.IsValid()) {
    state.SkipWithError("no temporary root");
    return;
  }
  stdouttofile out(root.Path("/stdout.txt"));
  // The stand-in stick, mounted.
  const std::string sNode = root.Path("/dev/sda1");
  if (!root.WriteFile("/etc/mtab", "proc /proc proc rw 0 0\n") || !root.MakeDir("/usb") ||
      !root.MakeDir("/var/quorlo") || !root.MakeDir("/dev")) {
    state.SkipWithError("root not writable");
    return;
  }
  usbsim::Install();
  filesys::SetUsbPartition(widestr::FromUtf8(sNode.c_str()));
  filesys::UsbInit();
  if (!usbsim::Insert(sNode) || (filesys::UsbPoll(), !filesys::IsUsbMounted()) || !MakeStickFolder(root)) {
    state.SkipWithError("stick not mounted or folder not written");
    usbsim::Uninstall();
    return;
  }
  // The machine already holds the folder once: each load replaces it.
  if (datapg::Run(SCREENSAVER_ITEM, false, nullptr) != datares::OK || !h.StartUp()) {
    state.SkipWithError("first load or controller start-up failed");
    usbsim::Uninstall();
    return;
  }
  h.Run(500);

  double fBlockMs = 0, fSyncMs = 0, fRepeats = 0, fFails = 0, fLongGaps = 0, fAnswered = 1;
  for (auto _ : state) {
    const size_t uRepeats = h.sim.CountCommand(CMD_REPEAT);
    const unsigned uFails = out.Count("Fail"), uGaps = out.Count("comm::DataSM: unexpectedly long");
    // What the data page's frame does: the item's run, then the sync.
    const auto t0 = std::chrono::steady_clock::now();
    const int iRes = datapg::Run(SCREENSAVER_ITEM, false, nullptr);
    const auto tRun = std::chrono::steady_clock::now();
    filesys::Sync();
    const auto t1 = std::chrono::steady_clock::now();
    fSyncMs += std::chrono::duration<double, std::milli>(t1 - tRun).count();
    if (iRes != datares::OK) {
      state.SkipWithError("load failed");
      break;
    }
    const double fSeconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(fSeconds);
    // The controller went on while the main loop stood still.
    const uint32_t uBlockMs = static_cast<uint32_t>(fSeconds * 1000.0 + 0.5);
    for (uint32_t ms = 0; ms < uBlockMs; ++ms) {
      h.clock.Advance(1);
      h.sim.Advance(h.clock.Now());
    }
    const size_t uPolls = h.sim.CountCommand(CMD_STATUS);
    h.Run(RESUME_MS);
    fBlockMs += fSeconds * 1000.0;
    fRepeats += static_cast<double>(h.sim.CountCommand(CMD_REPEAT) - uRepeats);
    fFails += out.Count("Fail") - uFails;
    fLongGaps += out.Count("comm::DataSM: unexpectedly long") - uGaps;
    if (h.sim.CountCommand(CMD_STATUS) < uPolls + 5 || !h.sim.IsReady()) fAnswered = 0;
    h.sim.ClearLog();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["block_ms"] = n ? fBlockMs / n : 0;
  state.counters["sync_ms"] = n ? fSyncMs / n : 0;
  state.counters["repeats"] = n ? fRepeats / n : 0;
  state.counters["fails"] = n ? fFails / n : 0;
  state.counters["long_gaps"] = n ? fLongGaps / n : 0;
  state.counters["polls_again"] = fAnswered;
  state.counters["MiB"] = static_cast<double>(VIDEOS * (VIDEO_BYTES >> 10) + SLIDES * (SLIDE_BYTES >> 10)) / 1024.0;
  filesys::UsbShutdown();
  filesys::SetUsbPartition(widestr());
  usbsim::Uninstall();
}
BENCHMARK(BM_ScreenSaverFolderLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
