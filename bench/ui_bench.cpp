// The running program on the sample machine, measured from outside as the
// machine would see it: the time from exec to "Ready", and over 10 s of idle
// running its processor use beside a bare 1 ms select() loop measured in the
// same window, and its resident memory. Build with -DCMAKE_BUILD_TYPE=Release
// for figures worth quoting.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/uimachine.h"

namespace {

double NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// User plus system time of a process in seconds (fields 14 and 15 of stat).
double CpuSeconds(pid_t iPid) {
  std::ifstream in("/proc/" + std::to_string(iPid) + "/stat");
  std::string sLine;
  std::getline(in, sLine);
  size_t uClose = sLine.rfind(')');
  if (uClose == std::string::npos) return 0;
  std::istringstream fields(sLine.substr(uClose + 2));
  std::string s;
  unsigned long long uUser = 0, uSys = 0;
  for (int i = 3; i <= 15 && fields >> s; ++i) {
    if (i == 14) uUser = std::stoull(s);
    if (i == 15) uSys = std::stoull(s);
  }
  return static_cast<double>(uUser + uSys) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A field of /proc/PID/status in kB.
double StatusKb(pid_t iPid, const std::string& sField) {
  std::ifstream in("/proc/" + std::to_string(iPid) + "/status");
  std::string sLine;
  while (std::getline(in, sLine))
    if (sLine.rfind(sField + ":", 0) == 0) return std::stod(sLine.substr(sField.size() + 1));
  return 0;
}

// The idle loop reduced to its wait: what any 1 ms polling loop costs here.
pid_t StartBareLoop(unsigned uSeconds) {
  pid_t iPid = fork();
  if (iPid != 0) return iPid;
  const double dEnd = NowMs() + uSeconds * 1000.0;
  while (NowMs() < dEnd) {
    struct timeval tv = {0, 1000};
    select(0, nullptr, nullptr, nullptr, &tv);
  }
  _exit(0);
}

// Starts ui with its standard error on a pipe and returns when "Ready" has
// arrived on it: milliseconds from exec, -1 when it never came.
double ExecToReadyMs(pid_t& iPid) {
  int aiErr[2];
  if (pipe2(aiErr, O_CLOEXEC) != 0) return -1;
  const std::string sUi = BinPath("ui");
  const double dStart = NowMs();
  iPid = fork();
  if (iPid == 0) {
    dup2(aiErr[1], 2);
    int iNull = open("/dev/null", O_WRONLY);
    dup2(iNull, 1);
    execl(sUi.c_str(), sUi.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(aiErr[1]);
  std::string sErr;
  double dReady = -1;
  while (dReady < 0 && NowMs() - dStart < 30000) {
    struct pollfd fd = {aiErr[0], POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char ab[4096];
    const ssize_t n = read(aiErr[0], ab, sizeof(ab));
    if (n <= 0) break;
    sErr.append(ab, static_cast<size_t>(n));
    if (sErr.find("Ready\n") != std::string::npos) dReady = NowMs() - dStart;
  }
  close(aiErr[0]);  // later log lines go nowhere; ui ignores SIGPIPE
  return dReady;
}

void BM_ExecToReady(benchmark::State& state) {
  for (auto _ : state) {
    uimachine machine;
    if (!machine.IsValid() || !machine.StartController() || !machine.StartPeers()) {
      state.SkipWithError("sample machine did not start");
      return;
    }
    pid_t iPid = -1;
    const double dMs = ExecToReadyMs(iPid);
    if (iPid > 0) {
      kill(iPid, SIGTERM);
      waitpid(iPid, nullptr, 0);
    }
    if (dMs < 0) {
      state.SkipWithError("ui did not get ready");
      return;
    }
    state.SetIterationTime(dMs / 1000.0);
  }
}
BENCHMARK(BM_ExecToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The touch device is there as on the board: a FIFO held open, so that ui
// finds it and reads nothing from it.
int HoldTouchDevice(const uimachine& machine) {
  const std::string sPath = machine.Root().Path("/dev/input/event0");
  mkfifo(sPath.c_str(), 0600);
  return open(sPath.c_str(), O_RDWR | O_CLOEXEC);
}

void BM_IdleRunning(benchmark::State& state) {
  const unsigned WINDOW_S = 10;
  for (auto _ : state) {
    uimachine machine;
    if (!machine.IsValid() || !machine.StartController() || !machine.StartPeers()) {
      state.SkipWithError("sample machine did not start");
      return;
    }
    const int iTouch = HoldTouchDevice(machine);
    std::unique_ptr<childprocess> ui = machine.StartUi({});
    if (!ui->WaitFor("Ready\n", 30000, true) || !ui->WaitFor("Information read", 30000)) {
      state.SkipWithError("ui did not get ready");
      return;
    }
    ui->Pump(2000);  // the controller's start-up transfers are over
    const pid_t iBare = StartBareLoop(WINDOW_S + 2);
    ui->Pump(500);
    const double dUi0 = CpuSeconds(ui->Pid()), dBare0 = CpuSeconds(iBare), dT0 = NowMs();
    ui->Pump(WINDOW_S * 1000);
    const double dUi1 = CpuSeconds(ui->Pid()), dBare1 = CpuSeconds(iBare), dT1 = NowMs();
    const double dWall = (dT1 - dT0) / 1000.0;
    state.counters["ui_cpu_pct"] = 100.0 * (dUi1 - dUi0) / dWall;
    state.counters["bare_loop_cpu_pct"] = 100.0 * (dBare1 - dBare0) / dWall;
    state.counters["ratio"] = (dBare1 - dBare0) > 0 ? (dUi1 - dUi0) / (dBare1 - dBare0) : 0;
    state.counters["rss_kb"] = StatusKb(ui->Pid(), "VmRSS");
    state.counters["peak_rss_kb"] = StatusKb(ui->Pid(), "VmHWM");
    state.SetIterationTime(dWall);
    waitpid(iBare, nullptr, 0);
    ui->Signal(SIGTERM);
    ui->Wait(10000);
    if (iTouch >= 0) close(iTouch);
  }
}
BENCHMARK(BM_IdleRunning)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace
