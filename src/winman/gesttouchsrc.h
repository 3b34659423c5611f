// The touch source the gesture recogniser polls once per frame. The
// platform layer implements it over the touch device; tests script it.
#pragma once

class gesttouchsrc {
 public:
  virtual ~gesttouchsrc() {}
  // Nonzero while the screen is touched, with the position in screen pixels.
  virtual int GetTouch(int* pX, int* pY) = 0;
  // Nonzero while the device is usable.
  virtual int IsOpen() = 0;
};
