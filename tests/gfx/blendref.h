// The blend arithmetic written out channel by channel, straight from the
// mode table, as the reference the fast code is checked against.
#pragma once

#include <stdint.h>

namespace blendref {

inline uint32_t M(uint32_t x, uint32_t y) { return (x * y * 0x10101u + 0x800000u) >> 24; }
inline uint32_t Ch(uint32_t p, int i) { return (p >> (8 * i)) & 0xFF; }  // 0 blue .. 3 alpha

inline uint32_t Pixel(uint32_t uMode, uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t sa = Ch(s, 3), da = Ch(d, 3), A = M(a, sa);
  if (uMode == 0) return d;
  if (uMode == 1) return s;
  if (uMode >= 2 && uMode <= 8 && s == 0) return d;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t sc = Ch(s, i), dc = Ch(d, i);
    const bool bAlpha = i == 3;
    uint32_t v = 0;
    switch (uMode) {
      case 2: v = bAlpha ? sa + M(255 - sa, da) : sc + M(255 - sa, dc); break;
      case 3: v = bAlpha ? A + M(255 - A, da) : M(a, sc) + M(255 - A, dc); break;
      case 4: v = bAlpha ? 255 : sc + M(255 - sa, dc); break;
      case 5: v = bAlpha ? 255 : M(a, sc) + M(255 - A, dc); break;
      case 6: v = bAlpha ? da : M(da, sc) + M(255 - sa, dc); break;
      case 7: v = bAlpha ? da : M(da, M(a, sc)) + M(255 - A, dc); break;
      case 8: v = bAlpha ? da : M(da, sc); break;
      case 9: v = M(sc, dc); break;
      case 10: v = M(a, M(sc, dc)); break;
    }
    r |= (v & 0xFF) << (8 * i);
  }
  return r;
}

inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t t) {
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) r |= ((M(t, Ch(a, i)) + M(255 - t, Ch(b, i))) & 0xFF) << (8 * i);
  return r;
}

// A premultiplied pixel from a 32-bit random value: channels no larger
// than alpha.
inline uint32_t Premul(uint32_t uRand) {
  const uint32_t a = uRand >> 24;
  uint32_t p = a << 24;
  for (int i = 0; i < 3; ++i) p |= (a == 0 ? 0 : ((uRand >> (8 * i)) & 0xFF) % (a + 1)) << (8 * i);
  return p;
}

}  // namespace blendref
