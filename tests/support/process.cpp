/*
 * Runs a program with its three standard streams on pipes and collects what it prints. Pump moves
 * pending output into two growing strings; WaitFor and Wait call it repeatedly, so the child is
 * not left blocked on a full pipe while the test waits. A positive m_iPid means a child that has
 * not been reaped.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

unsigned NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

}  // namespace

std::string BinPath(const std::string& sName) {
  return std::string(QUORLO_BIN_DIR) + "/" + sName;
}

childprocess::childprocess(const std::vector<std::string>& vProgramArgs, const std::vector<inheritedfd>& vFds) {
  // A cross-built program runs under the emulator that runs the tests.
  std::vector<std::string> vArgs;
#ifdef QUORLO_EMULATOR
  const char* pszEmulator = QUORLO_EMULATOR;
#else
  const char* pszEmulator = "";
#endif
  {
    // Splits the emulator command at spaces, so "emu -x 1" gives three arguments ahead of the
    // program; an empty command gives none.
    std::string sWord;
    for (const char* p = pszEmulator;; ++p) {
      if (*p == ' ' || *p == 0) {
        if (!sWord.empty()) vArgs.push_back(sWord);
        sWord.clear();
        if (*p == 0) break;
      } else {
        sWord += *p;
      }
    }
  }
  vArgs.insert(vArgs.end(), vProgramArgs.begin(), vProgramArgs.end());
  int aIn[2], aOut[2], aErr[2];
  // On failure m_iPid stays -1 and Started reports false.
  if (pipe(aIn) || pipe(aOut) || pipe(aErr)) return;
  m_iPid = fork();
  if (m_iPid == 0) {
    dup2(aIn[0], 0);
    dup2(aOut[1], 1);
    dup2(aErr[1], 2);
    for (int fd : {aIn[0], aIn[1], aOut[0], aOut[1], aErr[0], aErr[1]}) close(fd);
    for (const inheritedfd& f : vFds) {
      // Equal numbers need the close-on-exec flag cleared by hand, because dup2 onto itself
      // changes nothing; a real dup2 gives a copy without the flag.
      if (f.iChild == f.iParent)
        fcntl(f.iChild, F_SETFD, 0);
      else
        dup2(f.iParent, f.iChild);
    }
    std::vector<char*> argv;
    for (const std::string& s : vArgs) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when execvp fails; _exit skips the exit handlers and buffers copied from the test
    // process.
    _exit(127);
  }
  // The parent drops the child's ends, otherwise its reads would not see end of file after the
  // child exits.
  close(aIn[0]);
  close(aOut[1]);
  close(aErr[1]);
  m_iIn = aIn[1];
  m_iOut = aOut[0];
  m_iErr = aErr[0];
  // Non-blocking, so the read loops in Pump stop when a pipe is empty.
  fcntl(m_iOut, F_SETFL, O_NONBLOCK);
  fcntl(m_iErr, F_SETFL, O_NONBLOCK);
}

childprocess::~childprocess() {
  if (m_iPid > 0) {
    kill(m_iPid, SIGKILL);
    waitpid(m_iPid, nullptr, 0);
  }
  for (int fd : {m_iIn, m_iOut, m_iErr})
    if (fd >= 0) close(fd);
}

void childprocess::Pump(unsigned uMs) {
  unsigned uEnd = NowMs() + uMs;
  do {
    struct pollfd afd[2] = {{m_iOut, POLLIN, 0}, {m_iErr, POLLIN, 0}};
    unsigned uNow = NowMs();
    int iWait = uEnd > uNow ? static_cast<int>(uEnd - uNow) : 0;
    // Waits in slices of at most 20 ms; continue jumps to the loop condition, so Pump(0) makes
    // exactly one pass.
    if (poll(afd, 2, iWait > 20 ? 20 : iWait) <= 0) continue;
    char szBuf[4096];
    ssize_t n;
    while (m_iOut >= 0 && (n = read(m_iOut, szBuf, sizeof(szBuf))) > 0) m_sOut.append(szBuf, static_cast<size_t>(n));
    while (m_iErr >= 0 && (n = read(m_iErr, szBuf, sizeof(szBuf))) > 0) m_sErr.append(szBuf, static_cast<size_t>(n));
  } while (NowMs() < uEnd);
}

bool childprocess::WaitFor(const std::string& sWhat, unsigned uMaxMs, bool bStderr) {
  unsigned uEnd = NowMs() + uMaxMs;
  while (true) {
    // Searches the whole output so far, so text printed before the call matches too.
    const std::string& s = bStderr ? m_sErr : m_sOut;
    if (s.find(sWhat) != std::string::npos) return true;
    if (NowMs() >= uEnd) return false;
    Pump(20);
  }
}

void childprocess::WriteInput(const std::string& sText) {
  ssize_t iIgnored = write(m_iIn, sText.data(), sText.size());
  (void)iIgnored;
}

void childprocess::Signal(int iSig) {
  if (m_iPid > 0) kill(m_iPid, iSig);
}

int childprocess::Wait(unsigned uMaxMs) {
  unsigned uEnd = NowMs() + uMaxMs;
  while (m_iPid > 0) {
    int iStatus = 0;
    pid_t r = waitpid(m_iPid, &iStatus, WNOHANG);
    if (r == m_iPid) {
      // The pid is reaped and may be reused, so Signal and the destructor must not act on it; the
      // last Pump collects output still in the pipes.
      m_iPid = -1;
      Pump(0);
      return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    if (NowMs() >= uEnd) return -1;
    Pump(10);
  }
  return -1;
}
