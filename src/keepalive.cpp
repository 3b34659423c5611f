/*
 * Sends one-byte messages to a single descriptor from a polled two-state machine. Init stores the
 * descriptor and disarms; Tick then compares the access state with the armed flag, and sends on a
 * change or when the last "k" has grown old. A negative descriptor stops the writes in Send and
 * ends Tick early.
 */
#include "keepalive.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <syslog.h>
#include <unistd.h>

#include "base/os.h"
#include "secure.h"

namespace {

// A "k" goes out on the first pass after more than this many milliseconds.
constexpr uint32_t KEEPALIVE_QUIET_MS = 99;

struct keepalivestate {
  int m_iFd = -1;
  uint8_t m_bArmed = 0;
  uint32_t m_uStamp = 0;
};
keepalivestate vKeepAlive;

void Send(char c) {
  if (vKeepAlive.m_iFd < 0) return;
  ssize_t iPut = write(vKeepAlive.m_iFd, &c, 1);
  (void)iPut;
}

void SendAlive() {
  Send('k');
  vKeepAlive.m_uStamp = os::GetTimeMs();
}

}  // namespace

namespace keepalive {

int ParseDescriptor(const char* pszArg) {
  int64_t iFd = 0;  // wide enough for one digit past the largest int on every target
  const char* p = pszArg;
  if (p != nullptr && *p != 0) {
    for (; *p >= '0' && *p <= '9'; ++p) {
      iFd = iFd * 10 + (*p - '0');
      // Leaving here keeps p on a digit, so the end-of-text test below refuses the number:
      // 2147483648 stops at its final 8 and gives -1.
      if (iFd > INT_MAX) break;
    }
  }
  if (p == nullptr || p == pszArg || *p != 0) {
    syslog(LOG_ERR, "Invalid keep-alive descriptor \"%s\"\n", pszArg ? pszArg : "");
    return -1;
  }
  return static_cast<int>(iFd);
}

void Init(int iFd) {
  vKeepAlive.m_iFd = iFd;
  vKeepAlive.m_bArmed = 0;
}

void Tick() {
  const uint32_t uAccess = secure::GetAccessState();
  const uint8_t bWant = uAccess <= 1 ? 1 : 0;
  if (vKeepAlive.m_iFd < 0) return;
  // A start with the access state above 1 finds the flag already 0, so no "V" is sent then.
  if (vKeepAlive.m_bArmed != bWant) {
    vKeepAlive.m_bArmed = bWant;
    if (bWant) {
      SendAlive();
    } else {
      Send('V');
    }
    return;
  }
  if (!vKeepAlive.m_bArmed) return;
  if (os::GetElapsedMs(vKeepAlive.m_uStamp) > KEEPALIVE_QUIET_MS) SendAlive();
}

void Stop() { Send('V'); }

}  // namespace keepalive
