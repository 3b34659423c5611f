/*
 * Finds where an archive begins behind an optional PE or ELF image, checks its directories against
 * the file size and serves items by section and index. Open asks FindBase for the start, validates
 * the header, the index and, in version 2, the key area, and keeps only offsets and counts.
 * LocateItem therefore rereads an indexed or keyed entry from the file on each call, and ReadItem
 * builds on it. All reads seek in the one shared FILE, so they move its position and must not
 * overlap between threads.
 */
#include "base/package.h"

#include <limits.h>
#include <string.h>

#include <new>

namespace {

// Every header field is little-endian, read byte by byte.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

bool ReadAt(FILE* pFile, uint64_t uOffset, void* pDst, uint32_t n) {
  // fseek takes a long, so an offset that does not fit is refused instead of being converted to
  // another position.
  if (uOffset > static_cast<uint64_t>(LONG_MAX)) return false;
  if (fseek(pFile, static_cast<long>(uOffset), SEEK_SET) != 0) return false;
  return n == 0 || fread(pDst, 1, n, pFile) == n;
}

bool Read16(FILE* pFile, uint64_t uOffset, uint16_t& u) {
  uint8_t ab[2];
  if (!ReadAt(pFile, uOffset, ab, 2)) return false;
  u = Le16(ab);
  return true;
}

bool Read32(FILE* pFile, uint64_t uOffset, uint32_t& u) {
  uint8_t ab[4];
  if (!ReadAt(pFile, uOffset, ab, 4)) return false;
  u = Le32(ab);
  return true;
}

// End of a 32-bit or 64-bit little-endian ELF image: the later of the end
// of its section header table and the end of its last section with file
// data. 0 when a header cannot be read or the end lies beyond 32 bits.
uint64_t ElfEnd(FILE* pFile, const uint8_t* pIdent) {
  // Identification byte 4 is the ELF class, 2 for 64-bit; FindBase lets only 1 and 2 through. It
  // decides the header size and each field offset below.
  bool b64 = pIdent[4] == 2;
  uint8_t abHdr[64];
  if (!ReadAt(pFile, 0, abHdr, b64 ? 64 : 52)) return 0;
  uint64_t uShOff = b64 ? Le64(abHdr + 40) : Le32(abHdr + 32);
  uint32_t uShEntSize = Le16(abHdr + (b64 ? 58 : 46));
  uint32_t uShNum = Le16(abHdr + (b64 ? 60 : 48));
  if (uShOff > UINT32_MAX) return 0;
  // A table at 4096 with 30 entries of 64 bytes ends at 4096 + 1920 = 6016. The check above keeps
  // this sum far from 64-bit overflow.
  uint64_t uEnd = uShOff + static_cast<uint64_t>(uShNum) * uShEntSize;
  for (uint32_t i = 0; i < uShNum; ++i) {
    uint8_t abSh[64];
    // Entries are stepped by the size the header states, but a fixed 64 or 40 bytes of each are
    // read.
    if (!ReadAt(pFile, uShOff + static_cast<uint64_t>(i) * uShEntSize, abSh, b64 ? 64 : 40)) return 0;
    if (Le32(abSh + 4) == 8) continue;  // SHT_NOBITS: no data in the file
    uint64_t uSecEnd = b64 ? Le64(abSh + 24) + Le64(abSh + 32) : static_cast<uint64_t>(Le32(abSh + 16)) + Le32(abSh + 20);
    // The 64-bit sum above may wrap, but it is discarded here before use unless both of its terms
    // fit in 32 bits.
    if (b64 && (Le64(abSh + 24) > UINT32_MAX || Le64(abSh + 32) > UINT32_MAX)) return 0;
    if (uSecEnd > uEnd) uEnd = uSecEnd;
  }
  return uEnd <= UINT32_MAX ? uEnd : 0;
}

// End of a PE image: the largest end of raw data over its sections and its
// debug entries (debug data may follow the last section). 0 when a header
// cannot be read or fails a check.
uint64_t PeEnd(FILE* pFile) {
  // The DOS header holds the offset of the PE signature at byte 60.
  uint32_t uPeOff;
  uint8_t abSig[4];
  if (!Read32(pFile, 60, uPeOff) || !ReadAt(pFile, uPeOff, abSig, 4)) return 0;
  if (memcmp(abSig, "PE\0\0", 4) != 0) return 0;
  uint8_t abFile[20];
  uint64_t uFileHdr = static_cast<uint64_t>(uPeOff) + 4;
  if (!ReadAt(pFile, uFileHdr, abFile, 20)) return 0;
  uint32_t uSections = Le16(abFile + 2);
  uint32_t uOptSize = Le16(abFile + 16);
  if (uOptSize < 96) return 0;
  uint64_t uOpt = uFileHdr + 20;
  uint16_t uMagic;
  if (!Read16(pFile, uOpt, uMagic)) return 0;
  if (uMagic != 0x10B && uMagic != 0x20B) return 0;
  bool b64 = uMagic == 0x20B;
  uint32_t uDirCount;
  if (!Read32(pFile, uOpt + (b64 ? 108 : 92), uDirCount)) return 0;
  uint32_t uDebugAddr = 0, uDebugSize = 0;
  // The debug directory is data directory 6, so at least 7 must be present. Its entry lies at 96 +
  // 6 * 8 = 144 in a 32-bit optional header and at 112 + 6 * 8 = 160 in a 64-bit one.
  if (uDirCount >= 7) {
    if (!Read32(pFile, uOpt + (b64 ? 160 : 144), uDebugAddr) ||
        !Read32(pFile, uOpt + (b64 ? 164 : 148), uDebugSize))
      return 0;
  }
  // The section table follows the optional header, whose length comes from the file header and not
  // from the magic.
  uint64_t uTable = uOpt + uOptSize;
  uint64_t uEnd = 0;
  // The directory is given as a virtual address, which the first section covering it turns into a
  // file offset: 0x3010 in a section at 0x3000 with raw data at 0x1800 becomes 0x1810. If no
  // section covers it, the address itself serves as the offset.
  uint64_t uDebugOff = uDebugAddr;
  bool bMapped = false;
  for (uint32_t i = 0; i < uSections; ++i) {
    uint8_t abSec[40];
    if (!ReadAt(pFile, uTable + 40ull * i, abSec, 40)) return 0;
    uint32_t uVirt = Le32(abSec + 12);
    uint32_t uRawSize = Le32(abSec + 16);
    uint32_t uRawPtr = Le32(abSec + 20);
    uint64_t uSecEnd = static_cast<uint64_t>(uRawPtr) + uRawSize;
    if (uSecEnd > uEnd) uEnd = uSecEnd;
    if (!bMapped && uVirt <= uDebugAddr && uDebugAddr < static_cast<uint64_t>(uVirt) + uRawSize) {
      uDebugOff = static_cast<uint64_t>(uDebugAddr) - uVirt + uRawPtr;
      bMapped = true;
    }
  }
  // The division drops a trailing partial entry. Each 28-byte entry holds its data size at 16 and
  // its file offset at 24.
  uint32_t uEntries = uDebugSize / 28;
  for (uint32_t i = 0; i < uEntries; ++i) {
    uint8_t abDbg[28];
    if (!ReadAt(pFile, uDebugOff + 28ull * i, abDbg, 28)) return 0;
    uint64_t uDbgEnd = static_cast<uint64_t>(Le32(abDbg + 24)) + Le32(abDbg + 16);
    if (uDbgEnd > uEnd) uEnd = uDbgEnd;
  }
  return uEnd <= UINT32_MAX ? uEnd : 0;
}

}  // namespace

// Zero stands both for a file with no image in front and for an image whose end cannot be
// determined; Open then looks for the archive at offset 0.
uint32_t package::FindBase(FILE* pFile) {
  uint8_t ab[6];
  if (!ReadAt(pFile, 0, ab, 6)) return 0;
  if (ab[0] == 0x4D && ab[1] == 0x5A) return static_cast<uint32_t>(PeEnd(pFile));
  if (ab[0] == 0x7F && ab[1] == 'E' && ab[2] == 'L' && ab[3] == 'F' && (ab[4] == 1 || ab[4] == 2) && ab[5] == 1)
    return static_cast<uint32_t>(ElfEnd(pFile, ab));
  return 0;
}

package* package::Open(FILE* pFile) {
  if (!pFile || fseek(pFile, 0, SEEK_SET) != 0) return nullptr;
  uint64_t uBase = FindBase(pFile);
  if (fseek(pFile, 0, SEEK_END) != 0) return nullptr;
  long lSize = ftell(pFile);
  if (lSize < 0) return nullptr;
  // Offsets are 32-bit: a file beyond 4 GiB is read as its first 4 GiB.
  uint64_t uSize = static_cast<uint64_t>(lSize) > UINT32_MAX ? UINT32_MAX : static_cast<uint64_t>(lSize);
  if (uSize < uBase + 16) return nullptr;
  uint32_t uVersion, uCount;
  if (!Read32(pFile, uBase, uVersion) || !Read32(pFile, uBase + 4, uCount)) return nullptr;
  if (uVersion != 1 && uVersion != 2) return nullptr;
  // The 8-byte header and n entries of 8 bytes come first: with base 0 and 3 items the directory
  // ends, and a key area would start, at 8 * 4 = 32.
  uint64_t uKeyArea = uBase + 8ull * (static_cast<uint64_t>(uCount) + 1);
  if (uSize < uKeyArea) return nullptr;
  for (uint32_t i = 0; i < uCount; ++i) {
    uint8_t abEntry[8];
    if (!ReadAt(pFile, uBase + 8 + 8ull * i, abEntry, 8)) return nullptr;
    // Item offsets count from the base, and the sum is taken in 64 bits so it cannot wrap. Base
    // 1000, offset 200 and size 50 need a file of at least 1250 bytes.
    if (static_cast<uint64_t>(Le32(abEntry)) + uBase + Le32(abEntry + 4) > uSize) return nullptr;
  }
  package* pPkg = new (std::nothrow) package;
  if (!pPkg) return nullptr;
  pPkg->m_uVersion = uVersion;
  pPkg->m_uBase = static_cast<uint32_t>(uBase);
  pPkg->m_uDirOffset = static_cast<uint32_t>(uBase + 8);
  pPkg->m_uCount = uCount;
  // Placeholders for version 1: with a key count of 0, LocateItem rejects each keyed index before
  // it uses these offsets.
  pPkg->m_uKeyArea = static_cast<uint32_t>(uBase);
  pPkg->m_uKeyDir = static_cast<uint32_t>(uBase);
  pPkg->m_uKeyCount = 0;
  pPkg->m_pFile = pFile;
  if (uVersion == 1) return pPkg;

  uint8_t abArea[8];
  // From here bOk chains the checks: after a failure the counts are 0, the entry loop is skipped
  // and the reader is deleted in one place.
  bool bOk = ReadAt(pFile, uKeyArea, abArea, 8) && Le32(abArea) == PKG_KEY_MAGIC;
  uint32_t uKeys = bOk ? Le16(abArea + 4) : 0;
  uint32_t uAreaSize = bOk ? Le16(abArea + 6) : 0;
  // The area size includes its own 8-byte header, so 2 keys need at least 8 * 3 = 24 bytes.
  bOk = bOk && uKeys <= PKG_KEY_MAX && uAreaSize >= 8 * (uKeys + 1) && uKeyArea + uAreaSize <= uSize;
  for (uint32_t i = 0; bOk && i < uKeys; ++i) {
    uint8_t abEntry[8];
    bOk = ReadAt(pFile, uKeyArea + 8 + 8ull * i, abEntry, 8) &&
          static_cast<uint32_t>(Le16(abEntry + 4)) + Le16(abEntry + 6) <= uAreaSize;
  }
  if (!bOk) {
    // Only the reader goes; the file stays open for the caller, as on the other null returns.
    delete pPkg;
    return nullptr;
  }
  pPkg->m_uKeyArea = static_cast<uint32_t>(uKeyArea);
  pPkg->m_uKeyDir = static_cast<uint32_t>(uKeyArea + 8);
  pPkg->m_uKeyCount = uKeys;
  return pPkg;
}

uint32_t package::GetItemCount(uint32_t uSection) const {
  switch (uSection) {
    case PKG_SECTION_IMAGE:
      return m_uBase != 0 ? 1 : 0;
    case PKG_SECTION_INDEX:
      return m_uCount;
    case PKG_SECTION_KEYED:
      return m_uKeyCount;
    default:
      return 0;
  }
}

bool package::LocateItem(uint32_t uSection, uint32_t uIndex, uint32_t& uOffset, uint32_t& uSize) const {
  uint8_t ab[8];
  switch (uSection) {
    case PKG_SECTION_IMAGE:
      if (m_uBase == 0 || uIndex != 0) return false;
      uOffset = 0;
      uSize = m_uBase;
      return true;
    case PKG_SECTION_INDEX:
      if (uIndex >= m_uCount || !ReadAt(m_pFile, m_uDirOffset + 8ull * uIndex, ab, 8)) return false;
      // Open has checked that this sum plus the size stays within a 32-bit file size, so it does
      // not wrap while the file is unchanged.
      uOffset = Le32(ab) + m_uBase;
      uSize = Le32(ab + 4);
      return true;
    case PKG_SECTION_KEYED:
      if (uIndex >= m_uKeyCount || !ReadAt(m_pFile, m_uKeyDir + 8ull * uIndex, ab, 8)) return false;
      uOffset = m_uKeyArea + Le16(ab + 4);
      uSize = Le16(ab + 6);
      return true;
    default:
      return false;
  }
}

bool package::ReadItem(uint32_t uSection, uint32_t uIndex, uint8_t*& pBuffer, uint32_t& uSize,
                       uint32_t uLimit) const {
  uint32_t uOffset, uItemSize;
  // The limit is tested before the allocation, so an oversized item costs no memory. The outputs
  // are set only after a complete read.
  if (!LocateItem(uSection, uIndex, uOffset, uItemSize) || uItemSize > uLimit) return false;
  // One byte more than asked keeps a zero-sized item a valid array.
  uint8_t* p = new (std::nothrow) uint8_t[uItemSize ? uItemSize : 1];
  if (!p) return false;
  if (!ReadAt(m_pFile, uOffset, p, uItemSize)) {
    delete[] p;
    return false;
  }
  pBuffer = p;
  uSize = uItemSize;
  return true;
}
