/*
 * Repeats the application's tick and the keep-alive tick until a signal sets the quit flag. Each
 * pass is timed, and what is left of its millisecond is spent in select on the controller's serial
 * descriptor.
 */
#include "mainloop.h"

#include <sys/select.h>

#include "app.h"
#include "base/os.h"
#include "keepalive.h"
#include "linux/linuxgfx.h"
#include "linux/linuxserial.h"

volatile sig_atomic_t vQuitRequested = 0;

namespace mainloop {

void OnQuitSignal(int) { vQuitRequested = 1; }

long IdleWaitUs(const struct timeval& tvStart, const struct timeval& tvEnd) {
  long lSec = static_cast<long>(tvEnd.tv_sec - tvStart.tv_sec);
  long lUsec = static_cast<long>(tvEnd.tv_usec - tvStart.tv_usec);
  if (lUsec < 0) {
    // Borrows a second: from 5 s 999800 us to 6 s 100 us the differences are 1 s and -999700 us,
    // which become 0 s and 300 us, leaving 700 us to wait.
    lUsec += 1000000;
    --lSec;
  }
  if (lSec != 0 || lUsec >= 1000) return 0;
  return 1000 - lUsec;
}

int Loop() {
  const int iFd = serial::GetFd();
  while (!vQuitRequested) {
    struct timeval tvStart, tvEnd;
    vpfnTimeOfDay(&tvStart, nullptr);
    app::Tick();
    keepalive::Tick();
    vpfnTimeOfDay(&tvEnd, nullptr);
    const long lWait = IdleWaitUs(tvStart, tvEnd);
    if (lWait == 0) continue;
    // Bytes that arrive end the wait; the controller link reads them on the
    // next pass.
    fd_set rd;
    FD_ZERO(&rd);
    if (iFd >= 0) FD_SET(iFd, &rd);
    struct timeval tv = {0, static_cast<suseconds_t>(lWait)};
    // Without a serial descriptor this is a plain timed sleep. The result is not needed, since
    // data, timeout and signal all lead back to the quit test.
    select(iFd >= 0 ? iFd + 1 : 0, &rd, nullptr, nullptr, &tv);
  }
  return 0;
}

gfxfb* GetScreen(int iScreen) { return gfx::GetScreen(iScreen); }

}  // namespace mainloop
