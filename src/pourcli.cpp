// pourcli: drives the dispense controller from the command line, without a
// screen. It opens DEVICE as serial port 0 exactly as the application does,
// runs the controller link and command layer from the main loop's 1 ms
// select() wait and prints the library's traces on standard output.
//
//   pourcli DEVICE
//
// Ends with status 0 on SIGINT or SIGTERM, 1 when the port cannot be opened.
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <syslog.h>

#include "base/os.h"
#include "dispctllib/comm.h"
#include "dispctllib/ctl.h"
#include "linux/linuxserial.h"

namespace {

volatile sig_atomic_t vbQuit = 0;

void OnSignal(int) { vbQuit = 1; }

// Waits on the controller's descriptor for the rest of the millisecond, so
// that controller input ends the wait early.
void IdleWait(uint32_t uPassStart) {
  uint32_t uSpent = os::GetElapsedMs(uPassStart);
  if (uSpent >= 1) return;
  int iFd = serial::GetFd();
  fd_set rd;
  FD_ZERO(&rd);
  FD_SET(iFd, &rd);
  struct timeval tv = {0, 1000};
  select(iFd + 1, &rd, nullptr, nullptr, &tv);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: pourcli DEVICE\n");
    return 2;
  }
  // Traces are read by people and by tests through a pipe: one line at a time.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  openlog("UI", LOG_PERROR, LOG_USER);

  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  signal(SIGPIPE, SIG_IGN);
  if (sigaction(SIGINT, &sa, nullptr) != 0 || sigaction(SIGTERM, &sa, nullptr) != 0) {
    syslog(LOG_ERR, "Error setting up signal handler");
    return -1;
  }

  const char* pszDevice = argv[1];
  if (!serial::Open(7, pszDevice, 75, 16, 0)) {
    syslog(LOG_CRIT, "Error opening serial %s\n", pszDevice);
    return 1;
  }
  serialif port;
  serial::GetInterface(0, &port);
  comm::Init(port);
  ctl::Init();

  while (!vbQuit) {
    uint32_t uPassStart = os::GetTimeMs();
    comm::DataSM();
    ctl::Tick();
    IdleWait(uPassStart);
  }
  serial::Close();
  return 0;
}
