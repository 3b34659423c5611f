/*
 * Keeps three equal pixel buffers and rotates the one being drawn, with the flip's completion held
 * as a flag. Each change of drawing buffer ends in AttachDrawing, which points the base canvas at
 * the buffer and its GPU address. The vectors must not reallocate after construction, since raw
 * pointers into them are handed to the canvas and the simulated engine.
 */
#include "support/memscreen.h"

#include <algorithm>

#include "linux/galsim.h"

namespace {

// GPU addresses for mapped screens, below the range galsim hands video
// memory out from; one 16 MiB slot per buffer.
constexpr uint32_t MAP_FIRST = 0x10000000u;
constexpr uint32_t MAP_END = 0x40000000u;
constexpr uint32_t MAP_SLOT = 0x01000000u;

}  // namespace

memscreen::memscreen(uint32_t uWidth, uint32_t uHeight)
    : m_uW(uWidth),
      m_uH(uHeight),
      m_uDrawing(1),
      m_uShown(0),
      m_uFlips(0),
      m_uFrames(0),
      m_bPending(false),
      m_bAuto(false),
      m_auGpuAddr{} {
  for (std::vector<uint32_t>& v : m_avBuffers) v.assign(static_cast<size_t>(uWidth) * uHeight, 0);
  AttachDrawing();
  ResetState();
}

memscreen::~memscreen() {
  // Nothing may reach the buffers once they are gone.
  for (uint32_t uAddr : m_auGpuAddr)
    if (uAddr) galsim::UnmapMemory(uAddr);
}

bool memscreen::MapForEngine() {
  const uint64_t uBytes = static_cast<uint64_t>(m_uW) * m_uH * 4;
  // A second call reports success without mapping again. An empty screen or a buffer over the 16
  // MiB slot is refused; 1024 x 768 needs 3 MiB.
  if (m_auGpuAddr[0] || uBytes == 0 || uBytes > MAP_SLOT) return m_auGpuAddr[0] != 0;
  uint32_t i = 0;
  // An address that cannot be mapped is passed over: i moves on only after a success.
  for (uint32_t uAddr = MAP_FIRST; i < 3 && uAddr < MAP_END; uAddr += MAP_SLOT)
    if (galsim::MapMemory(uAddr, m_avBuffers[i].data(), static_cast<uint32_t>(uBytes))) m_auGpuAddr[i++] = uAddr;
  // All three or none: a partial mapping is undone.
  if (i < 3) {
    for (uint32_t& uAddr : m_auGpuAddr) {
      if (uAddr) galsim::UnmapMemory(uAddr);
      uAddr = 0;
    }
    return false;
  }
  // The current buffer was attached without its address, so attach it again.
  AttachDrawing();
  return true;
}

void memscreen::AttachDrawing() {
  AttachBuffer(m_avBuffers[m_uDrawing].data(), m_uW, m_uH, static_cast<int32_t>(m_uW));
  m_uGpuAddr = m_auGpuAddr[m_uDrawing];
  if (m_uGpuAddr) m_uFlags |= GFXDC_GPU;
}

// Copies and fills keep every buffer where it is: the engine may reach it.
void memscreen::CopyToBackBuffers() {
  const std::vector<uint32_t>& v = m_avBuffers[m_uDrawing];
  for (uint32_t i = 0; i < 3; ++i)
    if (i != m_uDrawing) std::copy(v.begin(), v.end(), m_avBuffers[i].begin());
}

void memscreen::BeginFrame(int32_t) { ++m_uFrames; }

void memscreen::Flip() {
  m_uShown = m_uDrawing;
  // Drawing goes 1, 2, 0, 1, while the buffer just left is on show.
  m_uDrawing = (m_uDrawing + 1) % 3;
  AttachDrawing();
  ++m_uFlips;
  m_bPending = !m_bAuto;
}

bool memscreen::IsFlipDone() { return !m_bPending; }

uint32_t memscreen::GetBufferPixel(uint32_t i, int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_uW || static_cast<uint32_t>(y) >= m_uH) return 0;
  return m_avBuffers[i % 3][static_cast<size_t>(y) * m_uW + static_cast<uint32_t>(x)];
}

void memscreen::FillAll(uint32_t uArgb) {
  for (std::vector<uint32_t>& v : m_avBuffers) std::fill(v.begin(), v.end(), uArgb);
}
