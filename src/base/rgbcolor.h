// Colour of a light ribbon or canvas setting: 0x00RRGGBB.
//
// Stored in the settings as "#RRGGBB", edited through RGB and HSV sliders of
// 0..255, and shown on the screen through the sRGB table so that a swatch
// looks like the LED light it stands for.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "base/widestr.h"

// Entry i: 255 x sRGB encoding of i / 255, rounded.
extern const uint8_t SRGB_GAMMA[256];

class rgbcolor {
 public:
  rgbcolor() : m_dwRgb(0) {}
  // "#RGB" or "#RRGGBB" (hex digits of either case); anything else gives 0.
  explicit rgbcolor(const wchar_t* psz);

  static rgbcolor FromRgb(uint8_t uRed, uint8_t uGreen, uint8_t uBlue);
  static rgbcolor FromHsv(uint8_t uHue, uint8_t uSaturation, uint8_t uValue);

  // "#RRGGBB", upper-case digits.
  widestr ToText() const;
  // Opaque 0xFFRRGGBB screen colour with each channel gamma-corrected.
  uint32_t GetDisplayColor() const;

  uint8_t GetRed() const { return static_cast<uint8_t>(m_dwRgb >> 16); }
  uint8_t GetGreen() const { return static_cast<uint8_t>(m_dwRgb >> 8); }
  uint8_t GetBlue() const { return static_cast<uint8_t>(m_dwRgb); }
  uint8_t GetHue() const;
  uint8_t GetSaturation() const;
  uint8_t GetValue() const;

  bool operator==(const rgbcolor& c) const { return m_dwRgb == c.m_dwRgb; }
  bool operator!=(const rgbcolor& c) const { return m_dwRgb != c.m_dwRgb; }

  uint32_t m_dwRgb;  // top byte always 0
};
