// Replaces the millisecond clock for the lifetime of the object through its
// one seam, the time source pointer. Time moves only when the test says so.
#pragma once

#include <stdint.h>

#include "base/os.h"

class fakeclock {
 public:
  explicit fakeclock(uint32_t uStartMs = 1000);
  ~fakeclock();
  fakeclock(const fakeclock&) = delete;
  fakeclock& operator=(const fakeclock&) = delete;

  void Set(uint32_t uMs);
  void Advance(uint32_t uMs);
  uint32_t Now() const;

 private:
  os::timeofdayfn m_pfnSaved;
};
