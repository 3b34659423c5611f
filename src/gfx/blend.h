// Pixel arithmetic of every fill, blit and primitive: the blend operations
// callers name, the eleven blend modes they map to, the per-pixel functions
// and the row loops over premultiplied ARGB (alpha in bits 24-31, then red,
// green, blue). The row loops compute exactly their mode's per-pixel
// function; they exist so that a blit calls no function per pixel.
#pragma once

#include <stdint.h>

// Blend operations: bits 0-2 the blend, bit 4 stretch, bits 5-7 rotation.
constexpr uint32_t GFXMOV = 0;      // copy the source (alpha ignored)
constexpr uint32_t GFXOVER = 1;     // premultiplied source-over
constexpr uint32_t GFXOVEROPQ = 2;  // source-over, result opaque
constexpr uint32_t GFXATOP = 3;     // source-atop: destination alpha kept
constexpr uint32_t GFXIN = 4;       // source times destination alpha
constexpr uint32_t GFXMUL = 5;      // multiply every channel
constexpr uint32_t GFXOP_MASK = 0x07;
constexpr uint32_t GFXSTRETCH = 0x10;
constexpr uint32_t GFXROT90 = 0x20;   // 90 degrees clockwise
constexpr uint32_t GFXROT180 = 0x40;
constexpr uint32_t GFXROT270 = 0x60;  // 270 degrees clockwise
constexpr uint32_t GFXFLIPX = 0x80;   // mirror left-right
constexpr uint32_t GFXFLIPY = 0xA0;   // mirror top-bottom
constexpr uint32_t GFXROT_MASK = 0xE0;

// Blend modes: indexes into vBlendPixel and vBlendRows.
constexpr uint32_t GFXBLEND_NONE = 0;
constexpr uint32_t GFXBLEND_COPY = 1;
constexpr uint32_t GFXBLEND_OVER = 2;
constexpr uint32_t GFXBLEND_OVER_A = 3;
constexpr uint32_t GFXBLEND_OVEROPQ = 4;
constexpr uint32_t GFXBLEND_OVEROPQ_A = 5;
constexpr uint32_t GFXBLEND_ATOP = 6;
constexpr uint32_t GFXBLEND_ATOP_A = 7;
constexpr uint32_t GFXBLEND_IN = 8;
constexpr uint32_t GFXBLEND_MUL = 9;
constexpr uint32_t GFXBLEND_MUL_A = 10;
constexpr uint32_t GFXBLEND_COUNT = 11;

namespace gfx {

// New destination pixel from source, destination and global alpha 0-255.
using pixelfn = uint32_t (*)(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
// Blends uRows x uW source pixels, read left to right along source rows
// iSrcStride pixels apart, onto destination pixels visited from puDst by
// steps of iDstStep pixels; after each row the destination pointer moves on
// by iDstRowSkip more pixels.
using rowsfn = void (*)(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                        int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);

// x * y / 255 rounded to the nearest integer, for x and y of 0-255.
inline uint32_t Mul8(uint32_t x, uint32_t y) { return (x * y * 0x10101u + 0x800000u) >> 24; }

uint32_t PixelKeep(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelCopy(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelOver(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelOverAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelOverOpaque(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelOverOpaqueAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelAtop(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelAtopAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelIn(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelMul(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);
uint32_t PixelMulAlpha(uint32_t uSrc, uint32_t uDst, uint32_t uAlpha);

void RowsCopy(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
              int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsOver(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
              int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsOverAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                   int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsOverOpaque(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                    int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsOverOpaqueAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                         int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsAtop(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
              int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsAtopAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                   int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsIn(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
            int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsMul(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
             int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);
void RowsMulAlpha(uint32_t uW, uint32_t uRows, int32_t iDstRowSkip, int32_t iDstStep,
                  int32_t iSrcStride, uint32_t* puDst, const uint32_t* puSrc, uint8_t nAlpha);

// Per channel Mul8(t, a) + Mul8(255 - t, b).
uint32_t LerpPixel(uint32_t a, uint32_t b, uint32_t t);

// Fills uCount pixels from puDst with the colour in the given mode at full
// alpha; mode 4 is carried out as mode 2 (a fill never forces alpha 255).
void FillSpan(uint32_t* puDst, uint32_t uCount, uint32_t uColor, uint32_t uMode);
// FillSpan on uRows rows iStride pixels apart, the mode resolved once.
void FillRows(uint32_t* puDst, uint32_t uCount, uint32_t uRows, int32_t iStride, uint32_t uColor, uint32_t uMode);

}  // namespace gfx

// Per-pixel function and row loop of each mode (the row loop of mode 0 is
// null: nothing is drawn).
extern const gfx::pixelfn vBlendPixel[GFXBLEND_COUNT];
extern const gfx::rowsfn vBlendRows[GFXBLEND_COUNT];
// Mode of each op (bits 0-2) at full alpha and at a partial alpha; ops 6 and
// 7 give mode 0, op 0 mode 1.
extern const uint16_t vOpMode[8];
extern const uint16_t vOpModeAlpha[8];
// The global-alpha form of each mode (coverage drawing).
extern const uint16_t vModeAlpha[GFXBLEND_COUNT];
