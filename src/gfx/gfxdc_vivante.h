// The GPU canvas: buffers in video memory and the GPU forms of fill and
// blit. Every fill and blit of the system goes through FillRect and Blit
// here: they run on the 2D engine when the canvases are GPU surfaces and
// hand over to the software operations of gfxdc_sw otherwise.
//
// A counted GPU buffer is one block of linear video memory: a 64-byte
// header (node u64 at 0, GPU address of the first pixel u32 at 8, reference
// count u32 at 12, a flag byte at 16), then rows whose length in bytes is
// 4 x w rounded up to 64. The screen's buffers are GPU memory too (flags 2,
// no header); a canvas on caller memory is never drawn by the GPU.
#pragma once

#include <stdint.h>

#include "gfx/gfxdc_sw.h"
#include "linux/gal.h"

constexpr uint32_t GPUBUF_HEADER_BYTES = 64;
constexpr uint32_t GPUBUF_NODE = 0;
constexpr uint32_t GPUBUF_GPUADDR = 8;
constexpr uint32_t GPUBUF_REFCNT = 12;
constexpr uint32_t GPUBUF_FLAG = 16;

class gfxdc_vivante : public gfxdc_sw {
 public:
  // No buffer, default state, clip = bounds = empty.
  gfxdc_vivante();
  // Caller memory, flags 0, bounds {0, 0, w, h}, then ResetState.
  gfxdc_vivante(uint32_t* puPixels, uint32_t uWidth, uint32_t uHeight, int32_t iStride);
  // Default state, then Resize: a fresh counted GPU buffer (not cleared).
  gfxdc_vivante(int32_t iWidth, int32_t iHeight);
  gfxdc_vivante(const gfxdc_vivante& other);
  // Shares the other's buffer (a counted one gains a reference), clip,
  // origin, colours and GPU address; the blend modes stay this canvas's.
  gfxdc_vivante& operator=(const gfxdc_vivante& other);
  // A counted GPU buffer loses this canvas's reference; the pixel pointer is
  // cleared before the base destructor runs.
  ~gfxdc_vivante() override;

  void Flush() override;
  // A new counted GPU buffer of w x h; the previous one is not released.
  // Out of video memory ends the process ("pCanvas").
  void AllocBuffer(int32_t iWidth, int32_t iHeight) override;
  bool TryAllocBuffer(int32_t iWidth, int32_t iHeight) override;
  void ShareBuffer(uint32_t* puPixels, const rect& rBounds, int32_t iStride, uint32_t uFlags) override;
  void FreeBuffer() override;

  // Fills r (canvas coordinates, origin applied) with the background colour
  // in the background mode inside the clip. On the GPU path r is changed
  // (origin added, clamped at 0); on the software path it is not.
  void FillRect(rect& r);
  // Draws srcRect of src onto dstRect with the op and a global alpha. On the
  // GPU path both rects are changed; on the software path they are not.
  // srcRect is taken in the source's buffer coordinates (its origin is not
  // applied) and is first clamped to the source's bounds.
  void Blit(uint32_t uOp, const gfxdc_sw& src, rect& srcRect, rect& dstRect, uint8_t nAlpha);

  uint32_t GetGpuAddr() const { return m_uGpuAddr; }

 protected:
  // GPU address of the buffer's first pixel while flag bit 1 is set.
  uint32_t m_uGpuAddr;

 private:
  bool OnGpu() const { return (m_uFlags & GFXDC_GPU) && m_puPixels && m_iStride > 0; }
  void Target() const;
  // The steps of Blit once the source and the blending are set: each is
  // true when it gave the engine work to commit.
  bool CopyBlit(const gfxdc_vivante& from, uint32_t uRotation, rect& srcRect, rect& dstRect);
  bool StretchBlit(const gfxdc_vivante& from, uint32_t uRotation, bool bBlend, rect& srcRect, rect& dstRect);
  bool ClearToNothing(rect& dstRect);
};

class gfxdc;

// The GPU library's objects, made by gfx::Init and used by every GPU
// canvas.
extern galos* vOs;
extern galhal* vHal;
extern gal2d* v2D;
// Composes blits with a global alpha below 255: sized to what a recent
// composition needed, empty after video memory ran short.
extern gfxdc vGfxTemp;
