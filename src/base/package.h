// Reader of package archives: numbered items (images, XML documents) in one
// file, alone or appended to a PE or ELF executable. Every directory entry
// is checked against the file size once, when the file is opened; items are
// then read by section and number. The file is not owned: the caller closes
// it after deleting the reader.
#pragma once

#include <stdint.h>
#include <stdio.h>

constexpr uint32_t PKG_KEY_MAGIC = 0xB14A9278;
constexpr uint32_t PKG_KEY_MAX = 8191;

// Sections by which items are addressed.
constexpr uint32_t PKG_SECTION_IMAGE = 0;  // the executable in front: one item, offset 0, size B
constexpr uint32_t PKG_SECTION_INDEX = 1;  // the indexed items
constexpr uint32_t PKG_SECTION_KEYED = 2;  // the keyed items

class package {
 public:
  // A new reader, or null for a null file, a failed seek or no valid archive.
  static package* Open(FILE* pFile);

  uint32_t GetItemCount(uint32_t uSection) const;
  // Absolute file offset and size of an item.
  bool LocateItem(uint32_t uSection, uint32_t uIndex, uint32_t& uOffset, uint32_t& uSize) const;
  // A new[] byte array the caller owns; false (and no buffer) when the item
  // cannot be located, is larger than uLimit, or cannot be allocated or read.
  bool ReadItem(uint32_t uSection, uint32_t uIndex, uint8_t*& pBuffer, uint32_t& uSize, uint32_t uLimit) const;

  uint32_t GetVersion() const { return m_uVersion; }
  uint32_t GetBase() const { return m_uBase; }

  // Where the archive begins behind an executable image (0: none). Exposed
  // for the writer's checks and the tests.
  static uint32_t FindBase(FILE* pFile);

 private:
  package() = default;

  uint32_t m_uVersion = 0;
  uint32_t m_uBase = 0;       // B
  uint32_t m_uDirOffset = 0;  // B + 8
  uint32_t m_uCount = 0;      // n
  uint32_t m_uKeyArea = 0;    // A; B in version 1
  uint32_t m_uKeyDir = 0;     // A + 8; B in version 1
  uint32_t m_uKeyCount = 0;   // k; 0 in version 1
  FILE* m_pFile = nullptr;
};
