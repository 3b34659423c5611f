/*
 * Forks the peer, waits on a pipe for its ready byte, and later reaps it for its exit code. In the
 * parent m_iPid is positive only while a child is left to reap, which tells the destructor and
 * both waits whether there is anything to do.
 */
#include "support/otheruser.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

otheruserchild::~otheruserchild() {
  if (m_iPid <= 0) return;
  kill(m_iPid, SIGKILL);
  waitpid(m_iPid, nullptr, 0);
}

bool otheruserchild::Start(const std::function<bool()>& fnListen, const std::function<bool()>& fnPoll,
                           const std::function<int()>& fnExitCode, unsigned uMaxMs) {
  int aiReady[2];
  if (pipe(aiReady) != 0) return false;
  m_iPid = fork();
  if (m_iPid < 0) return false;
  if (m_iPid == 0) {
    close(aiReady[0]);
    // The group goes first: after setuid the process may no longer change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    if (!fnListen()) _exit(101);
    if (write(aiReady[1], "r", 1) != 1) _exit(102);
    for (unsigned i = 0; i < uMaxMs && fnPoll(); ++i) usleep(1000);
    _exit(fnExitCode());
  }
  // With the parent's write end closed, a child that dies early makes read return 0 and Start
  // false.
  close(aiReady[1]);
  char c = 0;
  bool bReady = read(aiReady[0], &c, 1) == 1;
  close(aiReady[0]);
  return bReady;
}

int otheruserchild::Wait() {
  if (m_iPid <= 0) return -1;
  int iStatus = 0;
  pid_t r = waitpid(m_iPid, &iStatus, 0);
  m_iPid = -1;
  return r > 0 && WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

int otheruserchild::PassUntilExit(const std::function<void()>& fnPass, unsigned uMaxPasses) {
  if (m_iPid <= 0) return -1;
  for (unsigned i = 0; i < uMaxPasses; ++i) {
    fnPass();
    int iStatus = 0;
    // WNOHANG gives 0 while the child runs.
    if (waitpid(m_iPid, &iStatus, WNOHANG) == m_iPid) {
      m_iPid = -1;
      return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    usleep(1000);
  }
  kill(m_iPid, SIGKILL);
  waitpid(m_iPid, nullptr, 0);
  m_iPid = -1;
  return -1;
}
