// One idle pass of pourcli's headless loop: every poll of the pass with
// nothing to do. The controller link is up with the simulated controller
// and idle, the data logger is connected and has nothing to say, no pour
// runs, standard input is empty, and the clock stands still, so no
// deadline falls due. The pass is the loop's own sequence without the
// select() wait that ends it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "common/listen.h"
#include "datalog.h"
#include "dispctllib/comm.h"
#include "dispctllib/ctl.h"
#include "pour.h"
#include "so.h"
#include "support/ctlharness.h"

namespace {

// Standard output sent to /dev/null for the object's lifetime: the
// controller library traces every exchange.
struct quietstdout {
  int iSaved;
  quietstdout() {
    fflush(stdout);
    iSaved = dup(1);
    const int iNull = open("/dev/null", O_WRONLY);
    dup2(iNull, 1);
    close(iNull);
  }
  ~quietstdout() {
    fflush(stdout);
    dup2(iSaved, 1);
    close(iSaved);
  }
};

void BM_IdlePass(benchmark::State& state) {
  quietstdout quiet;
  ctlharness h;
  if (!h.StartUp()) {
    state.SkipWithError("controller start-up did not finish");
    return;
  }
  const std::string sName = "QuorloBenchDlog" + std::to_string(getpid());
  const int iListen = simsock::ListenAbstract(sName, SOCK_STREAM);
  datalog::SetSocketName(sName.c_str());
  datalog::SocketInit();
  datalog::Init();
  so::Init();
  pour::Init();
  int aiInput[2];
  if (iListen < 0 || pipe(aiInput) != 0) {
    state.SkipWithError("no socket or pipe");
    return;
  }
  auto pass = [&] {
    struct pollfd fd = {aiInput[0], POLLIN, 0};
    benchmark::DoNotOptimize(poll(&fd, 1, 0));
    pour::Tick();
    datalog::SocketPoll();
    datalog::Tick();
    comm::DataSM();
    ctl::Tick();
  };
  // Connect the data logger and let the first documents go out, then drain
  // them: from here on nothing is due.
  int iPeer = -1;
  for (int i = 0; i < 100 && iPeer < 0; ++i) {
    pass();
    iPeer = accept(iListen, nullptr, nullptr);
  }
  for (int i = 0; i < 1000; ++i) {
    pass();
    h.sim.Advance(h.clock.Now());
  }
  char acBuf[4096];
  if (iPeer >= 0) {
    fcntl(iPeer, F_SETFL, O_NONBLOCK);
    while (read(iPeer, acBuf, sizeof acBuf) > 0) {
    }
  }
  for (auto _ : state) pass();
  state.counters["connected"] = datalog::IsConnected() ? 1 : 0;
  datalog::Shutdown();
  datalog::SocketClose();
  if (iPeer >= 0) close(iPeer);
  close(iListen);
  close(aiInput[0]);
  close(aiInput[1]);
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond);

}  // namespace
