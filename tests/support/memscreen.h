// A screen of three memory buffers standing in for the framebuffer: drawing
// starts in buffer 1 with buffer 0 on show, as on the device; a flip puts
// the drawn buffer on show and moves drawing to the next one, and stays
// pending until the test completes it (or at once with auto-complete), as
// the pan thread would. Mapped for the engine, its buffers are drawn as the
// machine draws its framebuffer: fills and blits between the screen and
// GPU canvases run on the 2D engine's path (galsim), not the software one.
#pragma once

#include <stdint.h>

#include <vector>

#include "gfx/gfxfb.h"

class memscreen : public gfxfb {
 public:
  explicit memscreen(uint32_t uWidth = 1024, uint32_t uHeight = 768);
  ~memscreen() override;

  // The buffers become memory the 2D engine reaches at GPU addresses of
  // their own, as the framebuffer's are; needs the engine up (galharness)
  // while the screen is drawn. False when no free addresses are left.
  bool MapForEngine();

  void CopyToBackBuffers() override;
  void BeginFrame(int32_t iUnused) override;
  void Flip() override;
  bool IsFlipDone() override;

  // The pending flip is now on show.
  void CompleteFlip() { m_bPending = false; }
  void SetAutoComplete(bool bAuto) { m_bAuto = bAuto; }

  uint32_t GetDrawing() const { return m_uDrawing; }
  uint32_t GetShown() const { return m_uShown; }
  uint32_t GetFlips() const { return m_uFlips; }
  uint32_t GetFrames() const { return m_uFrames; }
  const std::vector<uint32_t>& GetBufferPixels(uint32_t i) const { return m_avBuffers[i % 3]; }
  uint32_t GetBufferPixel(uint32_t i, int32_t x, int32_t y) const;
  // Every buffer set to one colour.
  void FillAll(uint32_t uArgb);

 private:
  // The drawing buffer attached, with its GPU address when mapped.
  void AttachDrawing();

  std::vector<uint32_t> m_avBuffers[3];
  uint32_t m_uW;
  uint32_t m_uH;
  uint32_t m_uDrawing;
  uint32_t m_uShown;
  uint32_t m_uFlips;
  uint32_t m_uFrames;
  bool m_bPending;
  bool m_bAuto;
  uint32_t m_auGpuAddr[3];  // 0: not mapped
};
