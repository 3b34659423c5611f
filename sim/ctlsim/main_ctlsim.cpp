// bin/ctlsim: the simulated dispense controller on a pseudo-terminal.
//
//   ctlsim [--link PATH] [--log FILE]
//
// Prints "ctlsim: /dev/pts/N" as its first line, then answers frames on that
// line with the real clock. Received frames are logged to stderr (or FILE).
// It has the sample machine's board. Commands on stdin, one per line: reset,
// wrongboard on|off, silent on|off, stopreading on|off, refuse CMD CODE
// (CODE -1 clears), notready N, flow RATE, board N absent|present, status.
// Ends on SIGINT or SIGTERM; end of stdin only ends the commands.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/os.h"
#include "ctlsim/controller.h"

namespace {

volatile sig_atomic_t vbStop = 0;

void OnSignal(int) { vbStop = 1; }

bool ParseInt(const char* psz, long lMin, long lMax, long* plOut) {
  char* pEnd = nullptr;
  errno = 0;
  long l = strtol(psz, &pEnd, 0);
  if (errno || pEnd == psz || *pEnd || l < lMin || l > lMax) return false;
  *plOut = l;
  return true;
}

bool ParseOnOff(const char* psz, bool* pbOut) {
  if (!strcmp(psz, "on")) *pbOut = true;
  else if (!strcmp(psz, "off")) *pbOut = false;
  else return false;
  return true;
}

void PrintStatus(const ctlsim::controller& c) {
  printf("ctlsim: status %08X ready=%d\n", c.StatusWord(), c.IsReady() ? 1 : 0);
  for (unsigned s = 0; s < 4; ++s) {
    const ctlsim::slotsim& slot = c.Slot(s);
    printf("ctlsim: slot %u busy=%d cmd=%u flags=%04X target=%.3f amount=%.3f\n", s, slot.bBusy ? 1 : 0, slot.nCmd,
           slot.uFlags, slot.fTarget, slot.fAmount);
  }
  fflush(stdout);
}

// One command line from stdin; false when it is not understood.
bool RunCommand(ctlsim::controller& c, const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  if (words.empty()) return true;
  const std::string& w = words[0];
  long l = 0, l2 = 0;
  if (w == "reset" && words.size() == 1) {
    c.Reset();
  } else if (w == "wrongboard" && words.size() == 2) {
    return ParseOnOff(words[1].c_str(), &c.knobs.bWrongBoard);
  } else if (w == "silent" && words.size() == 2) {
    return ParseOnOff(words[1].c_str(), &c.knobs.bSilent);
  } else if (w == "stopreading" && words.size() == 2) {
    return ParseOnOff(words[1].c_str(), &c.knobs.bStopReading);
  } else if (w == "refuse" && words.size() == 3) {
    if (!ParseInt(words[1].c_str(), 0, 255, &l) || !ParseInt(words[2].c_str(), -1, 255, &l2)) return false;
    c.knobs.aiRefuse[l] = static_cast<int>(l2);
  } else if (w == "notready" && words.size() == 2) {
    if (!ParseInt(words[1].c_str(), 0, INT_MAX, &l)) return false;
    c.knobs.uNotReadyPolls = static_cast<unsigned>(l);
  } else if (w == "flow" && words.size() == 2) {
    char* pEnd = nullptr;
    float f = strtof(words[1].c_str(), &pEnd);
    if (pEnd == words[1].c_str() || *pEnd || !isfinite(f) || f < 0) return false;
    c.fFlowPerSec = f;
  } else if (w == "board" && words.size() == 3) {
    // The host reads the boards in its start-up scan, so the change shows
    // after the next one (a reset makes the host scan again).
    if (!ParseInt(words[1].c_str(), 0, 15, &l)) return false;
    if (words[2] == "present") c.aBoards[l].bPresent = true;
    else if (words[2] == "absent") c.aBoards[l].bPresent = false;
    else return false;
  } else if (w == "status" && words.size() == 1) {
    PrintStatus(c);
  } else {
    return false;
  }
  return true;
}

void SetRaw(int fd) {
  struct termios t;
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* pszLink = nullptr;
  const char* pszLog = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--link") && i + 1 < argc) {
      pszLink = argv[++i];
    } else if (!strcmp(argv[i], "--log") && i + 1 < argc) {
      pszLog = argv[++i];
    } else {
      fprintf(stderr, "usage: ctlsim [--link PATH] [--log FILE]\n");
      return 2;
    }
  }

  // Closed standard descriptors get /dev/null, so the pty cannot land on them.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) return 1;
  }

  FILE* pLog = stderr;
  if (pszLog) {
    pLog = fopen(pszLog, "a");
    if (!pLog) {
      fprintf(stderr, "ctlsim: cannot open log %s: %s\n", pszLog, strerror(errno));
      return 1;
    }
  }

  int fdMaster = -1, fdSlave = -1;
  char szSlave[128] = {};
  if (openpty(&fdMaster, &fdSlave, szSlave, nullptr, nullptr) != 0) {
    fprintf(stderr, "ctlsim: openpty: %s\n", strerror(errno));
    return 1;
  }
  // The slave stays open here, so the line does not hang up between clients.
  SetRaw(fdSlave);
  SetRaw(fdMaster);
  fcntl(fdMaster, F_SETFL, fcntl(fdMaster, F_GETFL) | O_NONBLOCK);
  fcntl(fdMaster, F_SETFD, FD_CLOEXEC);
  fcntl(fdSlave, F_SETFD, FD_CLOEXEC);

  // An existing file at the link path is left alone: the link is only made new.
  if (pszLink && symlink(szSlave, pszLink) != 0) {
    fprintf(stderr, "ctlsim: cannot link %s: %s\n", pszLink, strerror(errno));
    return 1;
  }

  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  printf("ctlsim: %s\n", szSlave);
  fflush(stdout);

  ctlsim::controller c;
  ctlsim::SampleBoards(&c);
  c.SetLog(pLog);

  bool bStdin = true;
  std::string lineBuf;
  std::vector<uint8_t> vOut;
  uint8_t aBuf[512];
  while (!vbStop) {
    struct pollfd aFds[2];
    aFds[0].fd = fdMaster;
    aFds[0].events = static_cast<short>((c.knobs.bStopReading ? 0 : POLLIN) | (vOut.empty() ? 0 : POLLOUT));
    aFds[0].revents = 0;
    aFds[1].fd = bStdin ? 0 : -1;
    aFds[1].events = POLLIN;
    aFds[1].revents = 0;
    // Replies held back by a delay or a split need a short tick.
    int iTimeout = c.HasOutput() || !vOut.empty() ? 2 : 100;
    int iReady = poll(aFds, 2, iTimeout);
    if (iReady < 0 && errno != EINTR) {
      fprintf(stderr, "ctlsim: poll: %s\n", strerror(errno));
      break;
    }
    if (vbStop) break;

    // Commands first, so a command written before a frame acts on that frame.
    if (bStdin && (aFds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(0, aBuf, sizeof(aBuf));
      if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) {
        bStdin = false;
      } else if (n > 0) {
        lineBuf.append(reinterpret_cast<const char*>(aBuf), static_cast<size_t>(n));
        size_t uEol;
        while ((uEol = lineBuf.find('\n')) != std::string::npos) {
          std::string line = lineBuf.substr(0, uEol);
          lineBuf.erase(0, uEol + 1);
          if (!RunCommand(c, line)) fprintf(stderr, "ctlsim: bad command: %s\n", line.c_str());
        }
      }
    }
    if (aFds[1].revents & POLLNVAL) bStdin = false;

    if (!c.knobs.bStopReading && (aFds[0].revents & POLLIN)) {
      ssize_t n = read(fdMaster, aBuf, sizeof(aBuf));
      if (n > 0) c.Receive(aBuf, static_cast<size_t>(n), os::GetTimeMs());
    }
    if (aFds[0].revents & (POLLHUP | POLLERR)) usleep(10000);  // no busy loop on a broken line

    size_t n;
    while ((n = c.Read(aBuf, sizeof(aBuf), os::GetTimeMs())) > 0) vOut.insert(vOut.end(), aBuf, aBuf + n);
    if (!vOut.empty()) {
      ssize_t w = write(fdMaster, vOut.data(), vOut.size());
      if (w > 0) vOut.erase(vOut.begin(), vOut.begin() + w);
    }
  }

  if (pszLink) {
    // Removed only while it is still the link made here.
    char szTarget[sizeof(szSlave)] = {};
    ssize_t n = readlink(pszLink, szTarget, sizeof(szTarget) - 1);
    if (n > 0 && !strcmp(szTarget, szSlave)) unlink(pszLink);
  }
  close(fdMaster);
  close(fdSlave);
  if (pLog != stderr) fclose(pLog);
  return 0;
}
