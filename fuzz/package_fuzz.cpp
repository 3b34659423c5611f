// Feeds arbitrary bytes to the package reader as a file and reads every
// item of every section the way the cache and the image loader do. Anything
// but a clean null or items that lie inside the file is a finding.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "base/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0 || uSize > 1 << 20) return 0;
  FILE* pFile = fmemopen(const_cast<uint8_t*>(pData), uSize, "rb");
  if (!pFile) return 0;
  package* pPkg = package::Open(pFile);
  if (pPkg) {
    for (uint32_t uSection = 0; uSection < 4; ++uSection) {
      uint32_t uCount = pPkg->GetItemCount(uSection);
      for (uint32_t i = 0; i < uCount && i < 4096; ++i) {
        uint32_t uOffset = 0, uItemSize = 0;
        if (!pPkg->LocateItem(uSection, i, uOffset, uItemSize)) abort();
        if (static_cast<uint64_t>(uOffset) + uItemSize > uSize) abort();
        uint8_t* pItem = nullptr;
        uint32_t uRead = 0;
        if (pPkg->ReadItem(uSection, i, pItem, uRead, 0x100000)) {
          if (uRead != uItemSize) abort();
          delete[] pItem;
        }
      }
    }
    delete pPkg;
  }
  fclose(pFile);
  return 0;
}
