#include "images.h"

namespace images {

namespace {
std::vector<seam::call> vCalls;

void Record(uint32_t uKind, uint32_t uCategory, uint32_t uIndex, uint32_t uDirKind = 0,
            const widestr& name = widestr(), uint32_t uEntry = 0, uint32_t uType = 0) {
  vCalls.push_back(seam::call{uKind, uCategory, uIndex, uDirKind, name, uEntry, uType});
}
}  // namespace

void SetImage(uint32_t uCategory, uint32_t uIndex, const widestr& name) {
  Record(seam::SETIMAGE, uCategory, uIndex, 0, name);
}

void SetImageEx(uint32_t uCategory, uint32_t uIndex, uint8_t uDirKind, const widestr& name, uint16_t uEntry,
                uint8_t uType) {
  Record(seam::SETIMAGEEX, uCategory, uIndex, uDirKind, name, uEntry, uType);
}

void AddRef(uint32_t uMask, uint32_t uIndex) { Record(seam::ADDREF, uMask, uIndex); }
void Release(uint32_t uMask, uint32_t uIndex) { Record(seam::RELEASE, uMask, uIndex); }
void ClearRefCounts(uint32_t uMask) { Record(seam::CLEARREFCOUNTS, uMask, 0); }

namespace seam {

std::vector<call>& Calls() { return vCalls; }
void Clear() { vCalls.clear(); }

int RefCount(uint32_t uMask, uint32_t uIndex) {
  int n = 0;
  for (const call& c : vCalls) {
    if (c.uKind == CLEARREFCOUNTS && (c.uCategory & uMask) == uMask) n = 0;
    if (c.uCategory == uMask && c.uIndex == uIndex) {
      if (c.uKind == ADDREF) ++n;
      if (c.uKind == RELEASE) --n;
    }
  }
  return n;
}

}  // namespace seam
}  // namespace images
