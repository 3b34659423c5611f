/*
 * Reads a millisecond count through a replaceable function pointer. The first read lands in a
 * binder that asks sysconf about the monotonic clock, stores the chosen source in the pointer and
 * forwards the call, so later reads go straight to that source.
 */
#include "base/os.h"

#include <time.h>
#include <unistd.h>

os::timeofdayfn vpfnTimeOfDay = os::BindTimeSource;

namespace os {

int MonotonicTimeOfDay(struct timeval* ptv, void*) {
  struct timespec ts;
  int iResult = clock_gettime(CLOCK_MONOTONIC, &ts);
  ptv->tv_sec = ts.tv_sec;
  ptv->tv_usec = ts.tv_nsec / 1000;
  return iResult;
}

int WallTimeOfDay(struct timeval* ptv, void*) { return gettimeofday(ptv, nullptr); }

timeofdayfn ChooseTimeSource(long lMonotonicSupport) {
  if (lMonotonicSupport >= 1) return MonotonicTimeOfDay;
  static const char kMsg[] = "Monotonic clock not supported\n";
  ssize_t iIgnored = write(2, kMsg, sizeof(kMsg) - 1);
  (void)iIgnored;
  return WallTimeOfDay;
}

int BindTimeSource(struct timeval* ptv, void* ptz) {
  vpfnTimeOfDay = ChooseTimeSource(sysconf(_SC_MONOTONIC_CLOCK));
  return vpfnTimeOfDay(ptv, ptz);
}

uint32_t GetTimeMs() {
  struct timeval tv;
  // A reading of 5 s and 250000 us gives 250 + 5000 = 5250.
  vpfnTimeOfDay(&tv, nullptr);
  // 32-bit arithmetic on purpose: the value wraps every 2^32 ms.
  return static_cast<uint32_t>(static_cast<int32_t>(tv.tv_usec / 1000)) +
         1000u * static_cast<uint32_t>(tv.tv_sec);
}

// Unsigned subtraction carries across the wrap: t = 0xFFFFFFF0 and a clock of 0x10 give 32 ms.
uint32_t GetElapsedMs(uint32_t t) { return GetTimeMs() - t; }

void MutexInit(pthread_mutex_t* pMutex) { pthread_mutex_init(pMutex, nullptr); }

void MutexDestroy(pthread_mutex_t* pMutex) { pthread_mutex_destroy(pMutex); }

}  // namespace os
