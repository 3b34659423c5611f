// The in-process serial port: a serialif whose far end is a simulated
// controller, read and written on the millisecond clock (os::GetTimeMs), so
// a test that installs the fake clock gets exact, repeatable exchanges.
#pragma once

#include <stdint.h>

#include <vector>

#include "ctlsim/controller.h"
#include "linux/linuxserial.h"

namespace ctlsim {
namespace fakeport {

// Attach the controller (not owned; null detaches) and fill the record.
void Attach(controller* pController);
void GetInterface(serialif* pIf);

// What the host wrote, each write call as one entry, and the flush calls.
const std::vector<std::vector<uint8_t>>& Writes();
void ClearWrites();
unsigned InputFlushes();
// While set, the transmit queue reports not drained.
void SetTxBusy(bool bBusy);
// Inject bytes towards the host directly (readable at once).
void Inject(const std::vector<uint8_t>& bytes);

}  // namespace fakeport
}  // namespace ctlsim
