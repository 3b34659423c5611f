// ui: the touch-screen user-interface process of the dispenser.
//
//   ui [FD]
//
// A supervising process starts it with FD, the number of an inherited pipe
// descriptor that the keep-alive writer feeds ("k" alive, "V" stop watching).
// Exit status 0 after SIGINT or SIGTERM and a clean shut-down, 1 when the
// controller's serial device, the configuration or touch input cannot be
// started, 255 when the signal handlers or the framebuffers cannot be set up.
//
// Host runs and tests set QUORLO_ROOT (every absolute path below it) and may
// set QUORLO_SOCKET_SUFFIX, which is appended to the abstract socket names of
// the system manager, the data logger and the video player, so that each run
// talks to peers of its own.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <syslog.h>

#include <string>

#include "app.h"
#include "datalog.h"
#include "keepalive.h"
#include "linux/linuxgfx.h"
#include "linux/linuxsyscfg.h"
#include "mainloop.h"
#include "sysman/sysman.h"
#include "video.h"

namespace {

bool InstallQuitHandlers() {
  struct sigaction sa;
  if (sigaction(SIGINT, nullptr, &sa) != 0) return false;
  sa.sa_handler = mainloop::OnQuitSignal;
  sa.sa_flags = 0;
  return sigaction(SIGINT, &sa, nullptr) == 0 && sigaction(SIGTERM, &sa, nullptr) == 0;
}

void NamePeerSockets() {
  const char* pszSuffix = getenv("QUORLO_SOCKET_SUFFIX");
  if (pszSuffix == nullptr || *pszSuffix == 0) return;
  sysman::SetSocketName((std::string("Quorlo_Sysman") + pszSuffix).c_str());
  datalog::SetSocketName((std::string("Quorlo_DataLog") + pszSuffix).c_str());
  video::SetSocketName((std::string("Quorlo_Video") + pszSuffix).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  umask(007);
  // The controller library's traces are read line by line by whoever
  // watches standard output.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  openlog("UI", LOG_PERROR, LOG_USER);
  signal(SIGPIPE, SIG_IGN);
  if (!InstallQuitHandlers()) {
    syslog(LOG_CRIT, "Error setting up signal handler\n");
    return -1;
  }
  NamePeerSockets();
  sysman::SocketInit();
  sysman::Init();
  syscfg::Load();
  datalog::SocketInit();
  keepalive::Init(argc >= 2 ? keepalive::ParseDescriptor(argv[1]) : -1);
  if (!gfx::Init()) {
    syslog(LOG_CRIT, "Error opening framebuffers\n");
    return -1;
  }

  // The narrow text lives in a buffer that the next narrowing overwrites.
  widestr sDevice;
  syscfg::GetSetting(sDevice, L"dispctl");
  const char* pszNarrow = syscfg::Narrow(sDevice.c_str());
  std::string sSerialPath = pszNarrow ? pszNarrow : "";

  const int iResult = app::Run(sSerialPath.c_str());

  keepalive::Stop();
  datalog::SocketClose();
  gfx::Shutdown();
  sysman::Shutdown();
  sysman::SocketClose();
  syscfg::Free();
  return iResult;
}
