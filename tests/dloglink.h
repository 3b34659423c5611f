// The data-logger client against the simulated data logger over a real
// local socket with a name of its own, so tests run in parallel. One pass is
// one main-loop pass of the client between two passes of the peer.
#pragma once

#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>

#include "datalog.h"
#include "datalog/peer.h"
#include "support/fakeclock.h"

inline std::string UniqueSocketName() {
  static std::atomic<unsigned> vuNext{0};
  return "QuorloTest_DataLog_" + std::to_string(getpid()) + "_" + std::to_string(vuNext++);
}

class dloglink {
 public:
  // The clock starts at uStartMs (a test that already runs on a fake clock
  // passes its time on).
  explicit dloglink(uint32_t uStartMs = 1000) : clock(uStartMs), sName(UniqueSocketName()) {
    datalog::SetSocketName(sName.c_str());
    datalog::SocketInit();
    datalog::Init();
  }
  ~dloglink() {
    datalog::Shutdown();
    datalog::SocketClose();
    datalog::SetSocketName(nullptr);
  }

  bool Listen() { return logger.Listen(sName); }
  void Pass() {
    logger.Poll();
    datalog::SocketPoll();
    datalog::Tick();
    logger.Poll();
    clock.Advance(1);
  }
  void Run(unsigned uPasses) {
    for (unsigned i = 0; i < uPasses; ++i) Pass();
  }
  bool RunUntil(const std::function<bool()>& pred, unsigned uMaxPasses) {
    for (unsigned i = 0; i < uMaxPasses; ++i) {
      Pass();
      if (pred()) return true;
    }
    return false;
  }

  fakeclock clock;
  std::string sName;
  dlogsim::peer logger;
};

// The root element names of the documents the logger received, in order.
inline std::vector<std::string> Roots(const dlogsim::peer& p) {
  std::vector<std::string> v;
  for (const std::string& s : p.Documents()) v.push_back(dlogsim::RootName(s));
  return v;
}

// "TYPE NAME" of the mode in the last status document the logger received;
// "" before any.
inline std::string LastStatusMode(const dlogsim::peer& p) {
  const std::vector<std::string> v = p.Documents();
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    if (dlogsim::RootName(*it) != "dispstatus") continue;
    auto Text = [&](const std::string& sTag) {
      const size_t uAt = it->find("<" + sTag + ">");
      const size_t uEnd = it->find("</" + sTag + ">");
      if (uAt == std::string::npos || uEnd == std::string::npos) return std::string();
      return it->substr(uAt + sTag.size() + 2, uEnd - uAt - sTag.size() - 2);
    };
    return Text("modetype") + " " + Text("modename");
  }
  return "";
}
