// The software canvas: a rectangle of 32-bit premultiplied ARGB pixels with
// a clip region, a drawing origin, a foreground colour (points, lines,
// frames, coverage masks) and a background colour (fills), each with a blend
// mode. It holds all canvas state and every software drawing operation; the
// GPU canvas `gfxdc_vivante` (gfx/gfxdc_vivante.h) derives from it and
// replaces the buffer slots, and `gfxdc` (gfx/gfxdc.h) is the canvas used
// everywhere.
//
// Pixel (x, y) lies at m_puPixels[x + y * m_iStride]; the stride is signed so
// that a bottom-up view (last row first, negative stride) works on 32-bit
// and 64-bit builds alike. The bounds say which part of the buffer belongs
// to the canvas. Coordinates given to drawing operations have the origin
// added; the clip and the bounds are in buffer coordinates. Operations that
// take a rect& may change it (origin added, clipped): callers pass copies.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gfx/blend.h"
#include "gfx/gfxrect.h"
#include "gfx/rectrgn.h"
#include "winman/rect.h"

// m_uFlags bits.
constexpr uint32_t GFXDC_COUNTED = 1;  // shared by reference count, freed by its last holder
constexpr uint32_t GFXDC_GPU = 2;      // GPU-addressable memory

class gfxdc_sw {
 public:
  gfxdc_sw(const gfxdc_sw&) = delete;

  // Slots 0 and 1: releases a software counted buffer, destroys the clip.
  virtual ~gfxdc_sw();
  // Slot 2: no body here; the GPU canvas gives it an empty one.
  virtual void Flush() = 0;
  // Slot 3: a new counted buffer of w x h (not cleared); the previous buffer
  // is not released. Here a software buffer: word 0 the reference count.
  virtual void AllocBuffer(int32_t iWidth, int32_t iHeight);
  // Slot 4: caller memory, bounds {0, 0, w, h}, flags 0; the previous buffer
  // is not released and clip, origin and colours stay as they were.
  virtual void AttachBuffer(uint32_t* puPixels, uint32_t uWidth, uint32_t uHeight, int32_t iStride);
  // Slot 5: takes over another canvas's buffer (or part of it); a counted
  // buffer's reference count rises by one.
  virtual void ShareBuffer(uint32_t* puPixels, const rect& rBounds, int32_t iStride, uint32_t uFlags);
  // Slot 6: a counted buffer loses this canvas's reference and is freed at
  // 0; callers follow it at once with AllocBuffer or ShareBuffer.
  virtual void FreeBuffer();
  // Slot 7: AllocBuffer that gives false, the canvas left without a
  // buffer, when the memory cannot be had.
  virtual bool TryAllocBuffer(int32_t iWidth, int32_t iHeight);

  // FreeBuffer, AllocBuffer (through the slot), ResetState.
  void Resize(int32_t iWidth, int32_t iHeight);
  // As Resize, but a buffer that cannot be had leaves an empty canvas and
  // gives false instead of ending the process: images from files and
  // packages load through it, so a picture too big for memory is only a
  // missing picture.
  bool TryResize(int32_t iWidth, int32_t iHeight);
  // Clip := bounds, origin 0,0, foreground 0xFFFFFFFF, background
  // 0xFF000000, both modes GFXBLEND_OVER.
  void ResetState();
  // r := r intersected with the bounds; the clip becomes r alone.
  void SetClipRect(rect& r);
  // Clip := a copy of the region intersected with the bounds.
  void SetClipRegion(const rectrgn& region);
  void SetOrigin(int32_t x, int32_t y);
  // The colour, with mode GFXBLEND_OVER.
  void SetFgColor(uint32_t uArgb);
  void SetBgColor(uint32_t uArgb);
  // The colour, with the mode of the op's low three bits (vOpMode).
  void SetFgColorOp(uint32_t uArgb, uint32_t uOp);
  void SetBgColorOp(uint32_t uArgb, uint32_t uOp);

  // Primitives in the foreground colour and mode at full alpha, inside the
  // clip. HLine and VLine take buffer coordinates (origin already added).
  void Plot(int32_t x, int32_t y);
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void FrameRect(rect& r);
  void HLine(int32_t x0, int32_t x1, int32_t y);
  void VLine(int32_t x, int32_t y0, int32_t y1);
  // A 4-bit coverage mask (eight pixels per word, first pixel in the lowest
  // bits, rows uMaskStride words apart) blended in the foreground colour:
  // mask pixel (maskRect.x, maskRect.y) lands at (x, y) + origin, and the
  // drawn area is maskRect.w x maskRect.h. Coverage 0-4 gives alpha 0, 64,
  // 128, 192, 255 through the alpha form of the foreground mode.
  void DrawCoverage(const uint32_t* puMask, uint32_t uMaskStride, const rect& maskRect, int32_t x,
                    int32_t y);
  // Fills r (origin added in the argument) with the background colour and
  // mode inside the clip.
  void FillRect(rect& r);
  // Draws srcRect of src onto this canvas at dstRect with the op (blend,
  // GFXSTRETCH, rotation bits) and a global alpha; both rects are changed.
  // srcRect (source origin added) is first clamped to the source's bounds,
  // so no blit reads outside the source.
  void Blit(uint32_t uOp, const gfxdc_sw& src, rect& srcRect, rect& dstRect, uint8_t nAlpha);

  // Raw store inside the bounds; no origin, clip or blending.
  bool SetPixel(int32_t x, int32_t y, uint32_t uArgb);
  // The stored value, 0 outside the bounds; no origin.
  uint32_t GetPixel(int32_t x, int32_t y) const;

  const rect& GetBounds() const { return m_rBounds; }
  uint32_t GetWidth() const { return m_rBounds.w; }
  uint32_t GetHeight() const { return m_rBounds.h; }
  uint32_t* GetPixels() const { return m_puPixels; }
  int32_t GetStride() const { return m_iStride; }
  uint32_t GetFlags() const { return m_uFlags; }
  const rectrgn& GetClip() const { return m_rgnClip; }
  int32_t GetOrgX() const { return m_iOrgX; }
  int32_t GetOrgY() const { return m_iOrgY; }
  uint32_t GetFgColor() const { return m_uFgColor; }
  uint32_t GetBgColor() const { return m_uBgColor; }
  uint32_t GetFgMode() const { return m_uFgMode; }
  uint32_t GetBgMode() const { return m_uBgMode; }
  // Address of pixel (x, y) in buffer coordinates; no bounds check.
  uint32_t* PixelAddr(int32_t x, int32_t y) const {
    return m_puPixels + static_cast<ptrdiff_t>(y) * m_iStride + x;
  }

 protected:
  // No buffer, default state, clip = bounds = empty.
  gfxdc_sw();
  // Caller memory, flags 0, bounds {0, 0, w, h}, then ResetState.
  gfxdc_sw(uint32_t* puPixels, uint32_t uWidth, uint32_t uHeight, int32_t iStride);
  // Nothing when assigned to itself; else FreeBuffer, ShareBuffer of the
  // other's buffer (through the slots), and a copy of the clip, origin and
  // both colours. The blend modes are not copied: the target keeps its own.
  // Derived copy constructors start from the default state and assign.
  gfxdc_sw& operator=(const gfxdc_sw& other);

  uint32_t m_uFlags;
  uint32_t* m_puPixels;
  int32_t m_iStride;
  rect m_rBounds;
  rectrgn m_rgnClip;
  int32_t m_iOrgX;
  int32_t m_iOrgY;
  uint32_t m_uFgColor;
  uint32_t m_uBgColor;
  uint32_t m_uFgMode;
  uint32_t m_uBgMode;

 private:
  void ReleaseSoftwareBuffer();
};
