// Pixel arithmetic shared by the blend code and the software canvas: four
// pixels at a time in GCC vector types, which lower to SSE2 on the host and
// to NEON (or plain scalar code) on ARM, with the same results as the scalar
// forms. Internal to the graphics code.
#pragma once

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {
namespace px {

// Whether the vector types map onto SIMD registers. Without them (an ARM
// build without NEON) GCC spills every lane to memory, and the scalar forms,
// two channels per 32-bit multiply, are faster; the loops pick at compile
// time and give the same pixels either way.
#if defined(__SSE2__) || defined(__ARM_NEON)
constexpr bool HAVE_VECTOR = true;
#else
constexpr bool HAVE_VECTOR = false;
#endif

// Whether colour fills go through the C library's fill of 32-bit words
// (wchar_t on Linux): glibc picks the widest store loop of the host CPU at
// run time, while on ARM it stores a word at a time and the NEON loop of
// the fills is wider.
#if defined(__ARM_NEON)
constexpr bool LIBC_FILL = false;
#else
constexpr bool LIBC_FILL = true;
#endif

typedef uint32_t u32x4 __attribute__((vector_size(16)));
typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef uint8_t u8x16 __attribute__((vector_size(16)));

constexpr uint32_t RB = 0x00FF00FFu;

// Two 8-bit fields of x (bits 0-7 and 16-23) times a, each rounded /255: the
// fields are 16 bits wide, so nothing carries from one into the other.
inline uint32_t MulPair(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 0x00800080u;
  t += (t >> 8) & RB;
  return (t >> 8) & RB;
}

// Every channel of p times a.
inline uint32_t MulPixel(uint32_t p, uint32_t a) {
  return MulPair(p & RB, a) | (MulPair((p >> 8) & RB, a) << 8);
}

// Channel by channel p + q, each keeping its low 8 bits.
inline uint32_t AddPixel(uint32_t p, uint32_t q) {
  return (((p & RB) + (q & RB)) & RB) | (((((p >> 8) & RB) + ((q >> 8) & RB)) & RB) << 8);
}

inline uint32_t Alpha(uint32_t p) { return p >> 24; }

inline uint32_t Over(uint32_t s, uint32_t d) { return AddPixel(s, MulPixel(d, 255 - Alpha(s))); }

inline u32x4 Load4(const uint32_t* p) {
  u32x4 v;
  memcpy(&v, p, sizeof v);
  return v;
}

inline void Store4(uint32_t* p, u32x4 v) { memcpy(p, &v, sizeof v); }

inline u32x4 Splat(uint32_t v) { return u32x4{v, v, v, v}; }

// 16-bit lanes x * y rounded /255, as MulPair: with t = x * y + 0x80,
// (t + (t >> 8)) >> 8 equals (t * 0x101) >> 16 for every t of 8-bit
// factors, which SSE2 computes in one high-half multiply.
inline u16x8 Mul255(u16x8 x, u16x8 y) {
  const u16x8 t = x * y + 0x80;
#if defined(__SSE2__)
  return reinterpret_cast<u16x8>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(t), _mm_set1_epi16(0x101)));
#else
  return (t + (t >> 8)) >> 8;
#endif
}

// Each pixel's four channels times that pixel's lane of a (0-255 per lane).
// As 16-bit lanes a pixel is (g << 8 | b, a << 8 | r): the low bytes are
// blue and red, the high bytes green and alpha.
inline u32x4 MulPixel4(u32x4 p, u32x4 a) {
  const u16x8 a16 = reinterpret_cast<u16x8>(a | (a << 16));
  const u16x8 p16 = reinterpret_cast<u16x8>(p);
  const u16x8 lo = Mul255(p16 & 0xFF, a16);
  const u16x8 hi = Mul255(p16 >> 8, a16);
  return reinterpret_cast<u32x4>(lo | (hi << 8));
}

// Byte lanes add without carrying into each other: each channel keeps its
// low 8 bits.
inline u32x4 AddPixel4(u32x4 p, u32x4 q) {
  return reinterpret_cast<u32x4>(reinterpret_cast<u8x16>(p) + reinterpret_cast<u8x16>(q));
}

inline u32x4 Over4(u32x4 s, u32x4 d) { return AddPixel4(s, MulPixel4(d, 255 - (s >> 24))); }

// Per lane MulPixel(a, t) + MulPixel(b, 255 - t), as gfx::LerpPixel. The
// two rounded products of a channel never sum past 255, so they are added
// in the 16-bit lanes before the channels are packed again.
inline u32x4 Lerp4(u32x4 a, u32x4 b, u32x4 t) {
  const u32x4 it = 255 - t;
  const u16x8 t16 = reinterpret_cast<u16x8>(t | (t << 16));
  const u16x8 it16 = reinterpret_cast<u16x8>(it | (it << 16));
  const u16x8 a16 = reinterpret_cast<u16x8>(a), b16 = reinterpret_cast<u16x8>(b);
  const u16x8 lo = Mul255(a16 & 0xFF, t16) + Mul255(b16 & 0xFF, it16);
  const u16x8 hi = Mul255(a16 >> 8, t16) + Mul255(b16 >> 8, it16);
  return reinterpret_cast<u32x4>(lo | (hi << 8));
}

}  // namespace px
}  // namespace gfx
