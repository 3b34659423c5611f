// The small pour machine running: the configuration loaded, the controller
// stack started against the simulated controller (in process, on the fake
// clock) and the data-logger client connected to the simulated data logger
// over a socket of its own. One pass of Until is one main-loop pass of the
// pour tracker and the data logger between passes of the peer.
//
//   pourrig r;
//   ... start a pour ...
//   EXPECT_TRUE(r.Until([] { return pour::IsIdle(); }, 6000));
//   EXPECT_EQ(r.Dispenses().size(), 1u);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cfgsyrup.h"
#include "datalog.h"
#include "datalog/peer.h"
#include "dloglink.h"
#include "pour.h"
#include "support/cfgseam.h"
#include "support/ctlharness.h"
#include "support/pourmachine.h"
#include "support/tmproot.h"

class pourrig {
 public:
  pourrig() {
    LoadPourMachine(root, sName);
    EXPECT_TRUE(logger.Listen(sName));
    EXPECT_TRUE(Until([] { return datalog::IsConnected(); }, 100));
    EXPECT_TRUE(h.StartUp());
    h.Run(300);
    h.sim.ClearLog();
  }
  ~pourrig() {
    datalog::Shutdown();
    datalog::SocketClose();
    datalog::SetSocketName(nullptr);
    cfgsyrupseam::Reset();
  }
  pourrig(const pourrig&) = delete;
  pourrig& operator=(const pourrig&) = delete;

  // Main-loop passes (pour tracker, data logger, controller) until the
  // predicate holds; false on time-out.
  bool Until(const std::function<bool()>& pred, uint32_t uMaxMs) {
    return h.RunUntil(
        [&] {
          pour::Tick();
          logger.Poll();
          datalog::SocketPoll();
          datalog::Tick();
          logger.Poll();
          return pred();
        },
        uMaxMs);
  }
  void Run(uint32_t uMs) {
    Until([] { return false; }, uMs);
  }

  // The dispense documents the data logger received.
  std::vector<std::string> Dispenses() const {
    std::vector<std::string> v;
    for (const std::string& s : logger.Documents())
      if (dlogsim::RootName(s) == "dispense") v.push_back(s);
    return v;
  }

  ctlharness h;
  tmproot root;
  std::string sName = UniqueSocketName();
  dlogsim::peer logger;
};
