// The main loop of the program: the quit request of SIGINT and SIGTERM, and
// the loop that runs the application's tick and the keep-alive writer about
// a thousand times a second. One thread runs it all; the loop never sleeps
// longer than the rest of one millisecond, and a controller reply ends that
// wait at once.
#pragma once

#include <signal.h>
#include <sys/time.h>

#include "gfx/gfxfb.h"

// Set by the signal handler, read once per pass; nothing clears it.
extern volatile sig_atomic_t vQuitRequested;

namespace mainloop {

// The handler of SIGINT and SIGTERM: asks the loop to end after its pass.
void OnQuitSignal(int iSignal);
// Runs until a quit is requested; 0.
int Loop();
// The microseconds a pass that ran from start to end leaves to wait for the
// controller: the rest of the millisecond, or 0 for a pass of a millisecond
// or more (or a clock that went backwards by a second or more).
long IdleWaitUs(const struct timeval& tvStart, const struct timeval& tvEnd);
// The canvas of a screen: the framebuffer of screen 0 while it is open,
// null otherwise.
gfxfb* GetScreen(int iScreen);

}  // namespace mainloop
