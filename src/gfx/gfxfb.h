// What the window manager needs of a screen beyond a canvas: a canvas over
// the buffer being drawn, and the flip that shows it. The platform layer
// implements it over the framebuffer device; tests over memory buffers.
#pragma once

#include <stdint.h>

#include "gfx/gfxdc.h"

class gfxfb : public gfxdc {
 public:
  // Copies the buffer just drawn into the other buffers, so every buffer
  // starts from the same picture.
  virtual void CopyToBackBuffers() = 0;
  virtual void BeginFrame(int32_t iUnused) = 0;
  // Shows the buffer just drawn and moves drawing to the next one.
  virtual void Flip() = 0;
  // True once the last flip is on show.
  virtual bool IsFlipDone() = 0;
};
