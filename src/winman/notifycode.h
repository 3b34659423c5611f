// The event codes passed between controls and pages: a control notifies
// upward to its parents until one handles it, and page events reach every
// page of the page table. Codes are plain integers so that later codes can be
// added beside these without touching their users.
#pragma once

#include <stdint.h>

namespace notifycode {

enum : uint32_t {
  IMAGES = 1,         // image categories reloaded; arg1 the category mask
  LANGUAGE = 2,       // the language changed
  VALVES = 3,         // the valve configuration changed
  UNITS = 4,          // the volume unit or the clock format changed
  SHOWN = 20,         // page shown or activated
  MAIN_CHANGED = 23,  // the page became the main page
  SOLDOUT = 90,       // the sold-out state changed
  POUR_DONE = 100,    // a tracked pour finished; arg1 0 ok, 1 sold out, 2 no flow
  PAY_POUR = 160,
  PAY_START = 162,
  PAY_END = 163,      // arg1 the reason the payment session ended
};

}  // namespace notifycode
