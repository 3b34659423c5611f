#include "bitfield.h"

#include <new>

#include "base/dbg.h"

bitfield::bitfield() : m_pdwWords(nullptr), m_uWords(0) {}

bitfield::~bitfield() { delete[] m_pdwWords; }

void bitfield::ClearAll() {
  for (uint32_t u = 0; u < m_uWords; ++u) m_pdwWords[u] = 0;
}

uint32_t bitfield::CountSet() const {
  uint32_t uCount = 0;
  for (uint32_t u = 0; u < m_uWords; ++u) {
    for (uint32_t dw = m_pdwWords[u]; dw != 0; dw &= dw - 1) ++uCount;
  }
  return uCount;
}

bool bitfield::FindFirstSet(uint32_t& uIndex) const {
  for (uint32_t u = 0; u < m_uWords; ++u) {
    uint32_t dw = m_pdwWords[u];
    if (dw == 0) continue;
    uint32_t uBit = 0;
    while (!(dw & 1u)) {
      dw >>= 1;
      ++uBit;
    }
    uIndex = u * 32 + uBit;
    return true;
  }
  return false;
}

bool bitfield::FindLastSet(uint32_t& uIndex) const {
  for (uint32_t u = m_uWords; u-- > 0;) {
    uint32_t dw = m_pdwWords[u];
    if (dw == 0) continue;
    uint32_t uBit = 31;
    while (!(dw & 0x80000000u)) {
      dw <<= 1;
      --uBit;
    }
    uIndex = u * 32 + uBit;
    return true;
  }
  return false;
}

// The first growth gives two words for word 0 or 1 and four otherwise; each
// later growth doubles, so a mask that widens bit by bit reallocates rarely.
void bitfield::GrowToWord(uint32_t uWord) {
  if (uWord < m_uWords) return;
  uint32_t uCount = m_uWords;
  if (uCount == 0) uCount = uWord <= 1 ? 2 : 4;
  while (uCount <= uWord && uCount < 0x80000000u) uCount *= 2;
  // A word index no count can reach is an allocation that yields nothing.
  uint32_t* dwpNew = uCount > uWord ? new (std::nothrow) uint32_t[uCount] : nullptr;
  DBG_ASSERT(dwpNew);
  for (uint32_t u = 0; u < uCount; ++u) dwpNew[u] = u < m_uWords ? m_pdwWords[u] : 0;
  delete[] m_pdwWords;
  m_pdwWords = dwpNew;
  m_uWords = uCount;
}
