// pourcli: drives the dispense controller from the command line, without a
// screen. It opens DEVICE as serial port 0 exactly as the application does,
// runs the controller link and command layer from the main loop's 1 ms
// select() wait and prints the library's traces on standard output.
//
//   pourcli [--datalog NAME] DEVICE
//
// With QUORLO_ROOT set it also loads the machine model and the settings
// below it and runs the pour tracker; the data-logger client runs always
// (on the abstract socket NAME when given). Commands on standard input, one
// per line:
//   brand B [MASK [VOLUME SETTLE TOPOFF [SIZE]]]   brand pour of button B
//   water W [MASK [VOLUME SETTLE TOPOFF [SIZE]]]   water pour of button W
//   purge B                                        purge of brand button B
//   release                                        ends the running pour
//   quit                                           ends with status 0
// Each start prints "pour started" or "pour refused", each finished pour
// "pour done N" (0 ok, 1 sold out, 2 no flow).
//
// Ends with status 0 on SIGINT or SIGTERM, 1 when the port cannot be opened.
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "base/os.h"
#include "cfgload.h"
#include "datalog.h"
#include "dispctllib/comm.h"
#include "dispctllib/ctl.h"
#include "linux/linuxserial.h"
#include "pages.h"
#include "pour.h"
#include "so.h"
#include "winman/notifycode.h"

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

// Parses a decimal or 0x-prefixed unsigned number.
bool ParseU32(const char* psz, uint32_t& uOut) {
  if (psz == nullptr || *psz == 0 || *psz == '-') return false;
  char* pEnd = nullptr;
  unsigned long ul = strtoul(psz, &pEnd, 0);
  if (*pEnd != 0 || ul > 0xFFFFFFFFul) return false;
  uOut = static_cast<uint32_t>(ul);
  return true;
}

bool ParseFloat(const char* psz, float& fOut) {
  if (psz == nullptr || *psz == 0) return false;
  char* pEnd = nullptr;
  fOut = strtof(psz, &pEnd);
  return *pEnd == 0;
}

// "brand" and "water": button, then optional mask, portion and size.
bool StartPour(bool bBrand, char** ppArgs, int iCount) {
  uint32_t uButton = 0, uMask = 0, uSize = 0;
  pourportion portion = {0, 0, 0};
  const pourportion* pPortion = nullptr;
  if (iCount < 1 || !ParseU32(ppArgs[0], uButton)) return false;
  if (iCount >= 2 && !ParseU32(ppArgs[1], uMask)) return false;
  if (iCount == 3 || iCount > 6) return false;
  if (iCount >= 5) {
    if (!ParseFloat(ppArgs[2], portion.m_fPour) || !ParseFloat(ppArgs[3], portion.m_fSettle) ||
        !ParseFloat(ppArgs[4], portion.m_fTopoff)) {
      return false;
    }
    pPortion = &portion;
  } else if (iCount == 4) {
    return false;
  }
  if (iCount == 6 && !ParseU32(ppArgs[5], uSize)) return false;
  return bBrand ? pour::StartBrandPour(uButton, uMask, pPortion, uSize)
                : pour::StartWaterPour(uButton, uMask, pPortion, uSize);
}

// One command line; false for "quit".
bool Command(std::string sLine) {
  char* apWords[8];
  int iWords = 0;
  char* pSave = nullptr;
  for (char* p = strtok_r(&sLine[0], " \t\r", &pSave); p != nullptr && iWords < 8;
       p = strtok_r(nullptr, " \t\r", &pSave))
    apWords[iWords++] = p;
  if (iWords == 0) return true;
  const char* pszCmd = apWords[0];
  if (strcmp(pszCmd, "quit") == 0) return false;
  if (strcmp(pszCmd, "release") == 0) {
    pour::Release();
  } else if (strcmp(pszCmd, "brand") == 0 || strcmp(pszCmd, "water") == 0) {
    bool bOk = StartPour(pszCmd[0] == 'b', apWords + 1, iWords - 1);
    printf("%s\r\n", bOk ? "pour started" : "pour refused");
  } else if (strcmp(pszCmd, "purge") == 0) {
    uint32_t uButton = 0;
    bool bOk = iWords == 2 && ParseU32(apWords[1], uButton) && pour::StartBrandPurge(uButton);
    printf("%s\r\n", bOk ? "pour started" : "pour refused");
  } else {
    printf("unknown command %s\r\n", pszCmd);
  }
  return true;
}

// Reads what standard input holds without waiting; false once "quit" came.
bool ReadCommands(std::string& sPending, bool& bOpen) {
  if (!bOpen) return true;
  struct pollfd fd = {0, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return true;
  char acBuf[256];
  ssize_t iGot = read(0, acBuf, sizeof(acBuf));
  if (iGot <= 0) {
    bOpen = false;  // no more commands; the loop runs on until a signal
    return true;
  }
  sPending.append(acBuf, static_cast<size_t>(iGot));
  size_t uEol;
  while ((uEol = sPending.find('\n')) != std::string::npos) {
    std::string sLine = sPending.substr(0, uEol);
    sPending.erase(0, uEol + 1);
    if (!Command(sLine)) return false;
  }
  return true;
}

// Stands in for the pages: prints each pour-finished event as the tracker
// posts it.
void OnPageEvent(void*, int, uint32_t uCode, uint32_t uArg1, uint32_t) {
  if (uCode == notifycode::POUR_DONE) printf("pour done %u\r\n", uArg1);
}
const pages::listener POUR_REPORT = {OnPageEvent, nullptr, nullptr, nullptr};

}  // namespace

int main(int argc, char** argv) {
  const char* pszDatalog = nullptr;
  if (argc == 4 && strcmp(argv[1], "--datalog") == 0) {
    pszDatalog = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    fprintf(stderr, "usage: pourcli [--datalog NAME] DEVICE\n");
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
    syslog(LOG_ERR, "Error setting up signal handler\n");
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

  datalog::SetSocketName(pszDatalog);
  datalog::SocketInit();
  datalog::Init();
  // The configuration lives below QUORLO_ROOT; without it there is none, and
  // every pour is refused. The load sequence reads the machine model, the
  // locales, the brand and flavour databases and the settings in order, then
  // works out the sold-out state and sends the configuration document.
  pages::SetListener(&POUR_REPORT);
  so::Init();
  if (getenv("QUORLO_ROOT") != nullptr) cfg::LoadConfiguration();
  pour::Init();

  std::string sPending;
  bool bInputOpen = true;
  while (!vbQuit) {
    uint32_t uPassStart = os::GetTimeMs();
    if (!ReadCommands(sPending, bInputOpen)) break;
    pour::Tick();
    datalog::SocketPoll();
    datalog::Tick();
    comm::DataSM();
    ctl::Tick();
    IdleWait(uPassStart);
  }
  datalog::Shutdown();
  datalog::SocketClose();
  serial::Close();
  return 0;
}
