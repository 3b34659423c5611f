// The touch screen of screen 0 as the machine reads it: a FIFO in the
// test's root carrying input events, opened by the touch layer with a raw
// range equal to the 1024 x 768 screen, so raw and screen positions agree.
#pragma once

#include <stdint.h>

#include "support/tmproot.h"
#include "touch/injector.h"

class touchdev {
 public:
  explicit touchdev(const tmproot& root);
  // The device closed and forgotten.
  ~touchdev();
  touchdev(const touchdev&) = delete;
  touchdev& operator=(const touchdev&) = delete;

  // Each followed by one poll of the touch layer.
  void Press(int32_t x, int32_t y);
  void Release();
  // The device goes away (the touch layer closes it) / comes back.
  void Unplug();
  void Plug();

 private:
  const tmproot& m_root;
  touchsim::injector m_feed;
};
