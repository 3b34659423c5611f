// The millisecond clock and the caller-owned mutex helpers.
//
// Every time-out, period and deadline of the system is measured on the
// wrapping 32-bit millisecond clock read here. The clock reads through the
// time source pointer `vpfnTimeOfDay`, which is the one seam tests use to
// replace time (tests/support/fakeclock.h).
#pragma once

#include <pthread.h>
#include <stdint.h>
#include <sys/time.h>

namespace os {

// Shape of gettimeofday; the second argument is always passed as null.
using timeofdayfn = int (*)(struct timeval* ptv, void* ptz);

uint32_t GetTimeMs();
// Now minus t, modulo 2^32: correct across the wrap for intervals < 2^32 ms.
uint32_t GetElapsedMs(uint32_t t);

void MutexInit(pthread_mutex_t* pMutex);
void MutexDestroy(pthread_mutex_t* pMutex);

// The time sources. BindTimeSource is the initial binding: it picks the
// monotonic clock (or, without one, the time of day) on the first read.
int BindTimeSource(struct timeval* ptv, void* ptz);
int MonotonicTimeOfDay(struct timeval* ptv, void* ptz);
int WallTimeOfDay(struct timeval* ptv, void* ptz);
// The choice BindTimeSource makes, given sysconf(_SC_MONOTONIC_CLOCK).
timeofdayfn ChooseTimeSource(long lMonotonicSupport);

}  // namespace os

extern os::timeofdayfn vpfnTimeOfDay;
