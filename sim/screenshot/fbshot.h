// Screenshots of the simulated framebuffer: the buffer a running program
// shows (or a chosen one) read from the device's shared file, written to a
// PNG file either as the panel shows it or as the exact stored pixels.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace fbshot {

struct image {
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB, rows top to bottom
};

// The buffer on show (iBuffer -1) or buffer 0-2 of the shared file. False
// with a message in sErr when the file is not a simulated framebuffer or is
// cut short.
bool Capture(const std::string& sFbFile, int iBuffer, image& out, std::string& sErr);

// Panel view: the display takes each pixel's alpha from the pixel and shows
// it over black, so the picture is the premultiplied colour, opaque (8-bit
// RGB). Raw: 8-bit RGBA whose four bytes are the stored red, green, blue
// and alpha as they are, for exact comparisons.
bool WritePng(const std::string& sFile, const image& img, bool bRaw, std::string& sErr);

// Reads a PNG written by WritePng back into pixels (raw: the stored bytes;
// panel view: opaque pixels).
bool ReadPng(const std::string& sFile, bool bRaw, image& out, std::string& sErr);

}  // namespace fbshot
