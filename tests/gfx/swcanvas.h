// A software canvas for tests: the base class's own counted buffers, with an
// empty Flush, so drawing is tested without the GPU canvas.
#pragma once

#include <stdint.h>

#include <vector>

#include "gfx/gfxdc_sw.h"

class swcanvas : public gfxdc_sw {
 public:
  swcanvas() = default;
  swcanvas(int32_t iWidth, int32_t iHeight) { Resize(iWidth, iHeight); }
  swcanvas(uint32_t* puPixels, uint32_t uWidth, uint32_t uHeight, int32_t iStride)
      : gfxdc_sw(puPixels, uWidth, uHeight, iStride) {}
  swcanvas(const swcanvas& other) : gfxdc_sw() { *this = other; }
  swcanvas& operator=(const swcanvas& other) {
    gfxdc_sw::operator=(other);
    return *this;
  }
  void Flush() override {}

  // Reference count of a software counted buffer (word before the pixels).
  uint32_t RefCount() const { return m_puPixels != nullptr ? m_puPixels[-1] : 0; }

  void Fill(uint32_t uArgb) {
    for (uint32_t y = 0; y < GetHeight(); ++y)
      for (uint32_t x = 0; x < GetWidth(); ++x) SetPixel(int32_t(x), int32_t(y), uArgb);
  }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> v;
    for (uint32_t y = 0; y < GetHeight(); ++y)
      for (uint32_t x = 0; x < GetWidth(); ++x) v.push_back(GetPixel(int32_t(x), int32_t(y)));
    return v;
  }
};
