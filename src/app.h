// The application: every service of the user interface brought up in one
// fixed order, the main loop, and everything taken down again in a fixed
// order. Its tick is the heart beat of the program: one pass polls every
// part of the system once, in a fixed order; every timer is a deadline its
// owner checks when polled. Main thread only.
#pragma once

namespace app {

// Start-up, main loop, shut-down. 0 after a clean shut-down; 1 when the
// controller's serial device, the configuration or touch input cannot be
// started (after taking down what was already up, without "Clean shutdown").
int Run(const char* pszSerialPath);
// One pass of the polls, from the main loop.
void Tick();

}  // namespace app
