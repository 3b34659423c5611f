// The canvas class used everywhere: the screen, off-screen canvases, every
// image and the temporary surfaces. It adds no member and no slot to the GPU
// canvas and is built with its constructors.
#pragma once

#include "gfx/gfxdc_vivante.h"

class gfxdc : public gfxdc_vivante {
 public:
  using gfxdc_vivante::gfxdc_vivante;
  gfxdc() = default;
  gfxdc(const gfxdc& other) = default;
  gfxdc& operator=(const gfxdc& other) = default;
};

// A canvas on one static transparent-black pixel (1 x 1, caller memory)
// that stands for the source of a stretch blit whose source rect is empty
// (the software blit reads an equal pixel of its own). Nothing writes it.
extern gfxdc vGfxPixel;
