#include "support/memscreen.h"

memscreen::memscreen(uint32_t uWidth, uint32_t uHeight)
    : m_uW(uWidth), m_uH(uHeight), m_uDrawing(1), m_uShown(0), m_uFlips(0), m_uFrames(0), m_bPending(false), m_bAuto(false) {
  for (std::vector<uint32_t>& v : m_avBuffers) v.assign(static_cast<size_t>(uWidth) * uHeight, 0);
  AttachBuffer(m_avBuffers[m_uDrawing].data(), uWidth, uHeight, static_cast<int32_t>(uWidth));
  ResetState();
}

memscreen::~memscreen() {}

void memscreen::CopyToBackBuffers() {
  for (uint32_t i = 0; i < 3; ++i)
    if (i != m_uDrawing) m_avBuffers[i] = m_avBuffers[m_uDrawing];
}

void memscreen::BeginFrame(int32_t) { ++m_uFrames; }

void memscreen::Flip() {
  m_uShown = m_uDrawing;
  m_uDrawing = (m_uDrawing + 1) % 3;
  AttachBuffer(m_avBuffers[m_uDrawing].data(), m_uW, m_uH, static_cast<int32_t>(m_uW));
  ++m_uFlips;
  m_bPending = !m_bAuto;
}

bool memscreen::IsFlipDone() { return !m_bPending; }

uint32_t memscreen::GetBufferPixel(uint32_t i, int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_uW || static_cast<uint32_t>(y) >= m_uH) return 0;
  return m_avBuffers[i % 3][static_cast<size_t>(y) * m_uW + static_cast<uint32_t>(x)];
}

void memscreen::FillAll(uint32_t uArgb) {
  for (std::vector<uint32_t>& v : m_avBuffers) v.assign(v.size(), uArgb);
}
