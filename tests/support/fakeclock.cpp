#include "support/fakeclock.h"

namespace {
uint64_t vuFakeUs = 0;

int FakeTimeOfDay(struct timeval* ptv, void*) {
  ptv->tv_sec = static_cast<time_t>(vuFakeUs / 1000000u);
  ptv->tv_usec = static_cast<suseconds_t>(vuFakeUs % 1000000u);
  return 0;
}
}  // namespace

fakeclock::fakeclock(uint32_t uStartMs) : m_pfnSaved(vpfnTimeOfDay) {
  Set(uStartMs);
  vpfnTimeOfDay = FakeTimeOfDay;
}

fakeclock::~fakeclock() { vpfnTimeOfDay = m_pfnSaved; }

// Whole seconds are kept below 2^32 ms so that os::GetTimeMs sees exactly
// the value set, including values just below the wrap.
void fakeclock::Set(uint32_t uMs) { vuFakeUs = static_cast<uint64_t>(uMs) * 1000u; }

void fakeclock::Advance(uint32_t uMs) { Set(Now() + uMs); }

uint32_t fakeclock::Now() const { return static_cast<uint32_t>(vuFakeUs / 1000u); }
