// Two shared 1024 x 768 scratch canvases for pictures composed before they
// are blitted. A handle takes a free canvas when it is made and gives it
// back when it is destroyed, so a canvas is held exactly for the handle's
// scope. Pixels, colours and blend modes are whatever the previous holder
// left; origin and clip are reset on every acquire. Main thread only.
#pragma once

#include <stdint.h>

#include "gfx/gfxdc.h"

constexpr int32_t TEMPDC_WIDTH = 1024;
constexpr int32_t TEMPDC_HEIGHT = 768;
constexpr uint32_t TEMPDC_COUNT = 2;

class tempdc {
 public:
  // Canvas 0 when free, else canvas 1; a third live handle is fatal.
  tempdc();
  ~tempdc();
  tempdc(const tempdc&) = delete;
  tempdc& operator=(const tempdc&) = delete;

  gfxdc& GetDC();
  uint32_t GetIndex() const { return m_uIndex; }

 private:
  uint32_t m_uIndex;
};
