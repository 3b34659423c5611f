/*
 * Connects a serialif record to a simulated controller: host writes go straight into the
 * controller, and host reads pull its answers out, all in the caller's thread. The record holds
 * plain function pointers, which carry no instance, so they work on one port state shared by the
 * whole process.
 */
#include "ctlsim/fakeport.h"

#include <deque>

#include "base/os.h"

namespace ctlsim {
namespace fakeport {

namespace {

struct portstate {
  controller* pController = nullptr;
  std::vector<std::vector<uint8_t>> vWrites;
  unsigned uFlushes = 0;
  bool bTxBusy = false;
  std::deque<uint8_t> qInjected;
};

portstate vPort;

void FlushInput() {
  ++vPort.uFlushes;
  vPort.qInjected.clear();
  if (!vPort.pController) return;
  // One time stamp serves the whole drain, so the loop asks for what is readable at this moment.
  uint32_t uNow = os::GetTimeMs();
  uint8_t aScratch[64];
  while (vPort.pController->Read(aScratch, sizeof(aScratch), uNow) > 0) {
  }
}

void FlushOutput() {}

// Injected bytes come first: they stand for what was already on the line.
uint16_t Read(uint8_t* pBuf, unsigned uLen) {
  unsigned n = 0;
  while (n < uLen && !vPort.qInjected.empty()) {
    pBuf[n++] = vPort.qInjected.front();
    vPort.qInjected.pop_front();
  }
  if (n < uLen && vPort.pController) {
    // The request is capped at what the 16-bit return type can report: with uLen 70000 and nothing
    // injected, 65535 bytes are asked for.
    unsigned uMax = uLen - n > 0xFFFFu ? 0xFFFFu : uLen - n;
    n += static_cast<unsigned>(vPort.pController->Read(pBuf + n, uMax, os::GetTimeMs()));
  }
  return static_cast<uint16_t>(n);
}

uint16_t Write(const uint8_t* pBuf, unsigned uLen) {
  // The bytes are copied before delivery. Without a controller the write is still recorded and
  // reported as accepted.
  vPort.vWrites.emplace_back(pBuf, pBuf + uLen);
  if (vPort.pController) vPort.pController->Receive(pBuf, uLen, os::GetTimeMs());
  return static_cast<uint16_t>(uLen);
}

bool RxEmpty() {
  if (!vPort.qInjected.empty()) return false;
  return !vPort.pController || !vPort.pController->IsReadable(os::GetTimeMs());
}

bool TxEmpty() { return !vPort.bTxBusy; }

}  // namespace

// A new attachment starts with a clean port: no writes, flushes or injected bytes.
void Attach(controller* pController) { vPort = portstate{pController, {}, 0, false, {}}; }

void GetInterface(serialif* pIf) {
  pIf->pfnFlushInput = FlushInput;
  pIf->pfnFlushOutput = FlushOutput;
  pIf->pfnRead = Read;
  pIf->pfnWrite = Write;
  pIf->pfnRxEmpty = RxEmpty;
  pIf->pfnTxEmpty = TxEmpty;
}

// The reference is to the live list, so a later Write, ClearWrites or Attach changes what the
// caller sees.
const std::vector<std::vector<uint8_t>>& Writes() { return vPort.vWrites; }

void ClearWrites() { vPort.vWrites.clear(); }

unsigned InputFlushes() { return vPort.uFlushes; }

void SetTxBusy(bool bBusy) { vPort.bTxBusy = bBusy; }

void Inject(const std::vector<uint8_t>& bytes) { vPort.qInjected.insert(vPort.qInjected.end(), bytes.begin(), bytes.end()); }

}  // namespace fakeport
}  // namespace ctlsim
