// Feeds arbitrary bytes to the TGA reader twice, from memory and through
// the 32-byte file window, and requires both to agree on the result and on
// every pixel. A crash, a sanitizer report or a disagreement is a finding.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "images_tga.h"

namespace {

class buffersink : public tgasink {
 public:
  bool Resize(uint32_t uWidth, uint32_t uHeight) override {
    if (uWidth > IMG_MAX_SIDE || uHeight > IMG_MAX_SIDE) abort();  // the reader bounds sizes first
    m_uWidth = uWidth;
    m_uHeight = uHeight;
    m_vPixels.assign(static_cast<size_t>(uWidth) * uHeight, 0xDEADBEEF);
    return true;
  }
  void Store(int32_t x, int32_t y, uint32_t uArgb) override {
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_uWidth || static_cast<uint32_t>(y) >= m_uHeight) abort();
    m_vPixels[static_cast<size_t>(y) * m_uWidth + static_cast<uint32_t>(x)] = uArgb;
  }
  uint32_t m_uWidth = 0, m_uHeight = 0;
  std::vector<uint32_t> m_vPixels;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0 || uSize > 1 << 20) return 0;
  // Keep declared sizes small enough that each run stays quick.
  if (uSize >= 16 && (pData[13] > 2 || pData[15] > 2)) return 0;
  TGAMemAccess mem(pData, static_cast<uint32_t>(uSize));
  tgareader rd;
  buffersink a, b;
  bool bMem = tga::DecodeInto(rd, a, true, mem, nullptr, nullptr);
  FILE* pFile = fmemopen(const_cast<uint8_t*>(pData), uSize, "rb");
  if (!pFile) return 0;
  TGABufferedAccess buf;
  buf.Init(pFile);
  bool bFile = tga::DecodeInto(rd, b, true, buf, nullptr, nullptr);
  fclose(pFile);
  if (bMem != bFile || a.m_uWidth != b.m_uWidth || a.m_uHeight != b.m_uHeight) abort();
  if (bMem && a.m_vPixels != b.m_vPixels) abort();
  return 0;
}
