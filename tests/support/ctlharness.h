// The controller stack (link and command layer) against the in-process
// simulated controller, on the fake clock. Each pass is one main-loop pass:
// link poll, command-layer tick, then one millisecond.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "ctlsim/controller.h"
#include "support/fakeclock.h"

// The link and command layer started on the fake serial port, with the
// simulated controller behind it.
void StartOnSimController(ctlsim::controller* pCtl);

class ctlharness {
 public:
  ctlharness();
  ~ctlharness();

  // Runs passes for uMs milliseconds of fake time.
  void Run(uint32_t uMs);
  // Runs until pred() is true (checked after every pass); false on time-out.
  bool RunUntil(const std::function<bool()>& pred, uint32_t uMaxMs);
  // Runs the start-up handshake and board scan to the end.
  bool StartUp();

  // Frames of one command the simulator received, in order.
  std::vector<ctlsim::rxframe> FramesOf(uint8_t nCmd) const;
  // Commands received, in order.
  std::vector<uint8_t> Commands() const;

  fakeclock clock;
  ctlsim::controller sim;
};

// Captures what the code under test prints on standard output.
class stdoutcapture {
 public:
  stdoutcapture();
  ~stdoutcapture();
  // Everything printed so far (capturing goes on).
  std::string Text();

 private:
  std::string m_sPrev;
  bool m_bActive;
};
