/*
 * Drives the link and command layers against a simulated controller attached to the fake serial
 * port. Time moves only in Run, one millisecond per pass, so a test's outcome depends on pass
 * counts and not on real time. The capture class collects standard output alongside.
 */
#include "support/ctlharness.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include "ctlsim/fakeport.h"
#include "dispctllib/comm.h"
#include "dispctllib/ctl.h"

void StartOnSimController(ctlsim::controller* pCtl) {
  // The simulator is attached before the layers initialise, so whatever they send then reaches it.
  ctlsim::fakeport::Attach(pCtl);
  ctlsim::fakeport::ClearWrites();
  ctlsim::fakeport::SetTxBusy(false);
  serialif port;
  ctlsim::fakeport::GetInterface(&port);
  comm::Init(port);
  ctl::Init();
}

ctlharness::ctlharness() : clock(10000) { StartOnSimController(&sim); }

// Detached here because the port would otherwise keep a pointer to the dying sim member.
ctlharness::~ctlharness() { ctlsim::fakeport::Attach(nullptr); }

void ctlharness::Run(uint32_t uMs) {
  for (uint32_t i = 0; i < uMs; ++i) {
    comm::DataSM();
    ctl::Tick();
    clock.Advance(1);
    // The simulator gets the new time after the layers ran, so they see its reaction in the next
    // pass at the earliest.
    sim.Advance(clock.Now());
  }
}

bool ctlharness::RunUntil(const std::function<bool()>& pred, uint32_t uMaxMs) {
  // pred() is first checked after one pass; a limit of 0 returns false without calling it.
  for (uint32_t i = 0; i < uMaxMs; ++i) {
    Run(1);
    if (pred()) return true;
  }
  return false;
}

bool ctlharness::StartUp() {
  // Start-up ends with the last board request answered and the first poll.
  return RunUntil([this] { return sim.CountCommand(16) == 16 && sim.CountCommand(2) >= 2; }, 5000);
}

std::vector<ctlsim::rxframe> ctlharness::FramesOf(uint8_t nCmd) const {
  std::vector<ctlsim::rxframe> out;
  for (const ctlsim::rxframe& f : sim.Received())
    if (f.nCmd == nCmd) out.push_back(f);
  return out;
}

std::vector<uint8_t> ctlharness::Commands() const {
  std::vector<uint8_t> out;
  for (const ctlsim::rxframe& f : sim.Received()) out.push_back(f.nCmd);
  return out;
}

stdoutcapture::stdoutcapture() : m_bActive(true) {
  fflush(stdout);
  testing::internal::CaptureStdout();
}

stdoutcapture::~stdoutcapture() {
  if (!m_bActive) return;
  fflush(stdout);
  std::string sRest = testing::internal::GetCapturedStdout();
  // Failure messages are printed on standard output too: give them back.
  if (testing::Test::HasFailure()) fprintf(stderr, "%s%s", m_sPrev.c_str(), sRest.c_str());
}

std::string stdoutcapture::Text() {
  fflush(stdout);
  m_sPrev += testing::internal::GetCapturedStdout();
  // Fetching the text ends the capture, so a new one starts and m_sPrev keeps the earlier part.
  testing::internal::CaptureStdout();
  return m_sPrev;
}
