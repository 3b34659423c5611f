// Status probe of the local NTP daemon: ordinary client requests over UDP to
// 127.0.0.1 port 123 from a state machine polled once per main-loop pass.
// Only the reply's leap indicator and root dispersion are read, never its time.
#pragma once

#include <stdint.h>

namespace ntp {

void Init();
// One step; never blocks (non-blocking socket, zero-time-out poll).
void Tick();
void Close();

bool IsAnswering();
bool IsSynchronised();

// Port of the daemon on the loopback; 123 unless host runs and tests point
// the probe at a responder of their own. Takes effect at the next socket.
void SetPort(uint16_t uPort);

}  // namespace ntp
