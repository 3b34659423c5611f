// A simulated peer run as another user (uid and gid 65534) in a child
// process, for the tests that show a link refuses a peer it cannot trust.
// Needs root; the tests skip themselves otherwise.
#pragma once

#include <sys/types.h>

#include <functional>

class otheruserchild {
 public:
  otheruserchild() = default;
  ~otheruserchild();  // kills the child if it still runs
  otheruserchild(const otheruserchild&) = delete;
  otheruserchild& operator=(const otheruserchild&) = delete;

  // Forks a child that drops to uid and gid 65534 and calls fnListen (false
  // ends it with 101). Once it listens, Start returns true in the parent;
  // the child calls fnPoll every millisecond until it gives false or uMaxMs
  // have passed, then exits with what fnExitCode gives.
  bool Start(const std::function<bool()>& fnListen, const std::function<bool()>& fnPoll,
             const std::function<int()>& fnExitCode, unsigned uMaxMs);
  // The child's exit status; -1 when it did not exit normally.
  int Wait();
  // Calls fnPass about every millisecond until the child has exited, and
  // gives its exit status; -1 (the child killed) when it still runs after
  // uMaxPasses passes, a limit meant only to stop a test that hangs.
  int PassUntilExit(const std::function<void()>& fnPass, unsigned uMaxPasses = 60000);

 private:
  pid_t m_iPid = -1;
};
