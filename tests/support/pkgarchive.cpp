/*
 * Builds a small archive in memory: a little-endian header and offset table, then the items' bytes
 * end to end.
 */
#include "support/pkgarchive.h"

#include <stdint.h>

std::string MakeArchiveV1(const std::vector<std::string>& vItems) {
  std::string s;
  auto put32 = [&s](uint32_t u) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
  };
  put32(1);
  put32(static_cast<uint32_t>(vItems.size()));
  // The header and each entry take 8 bytes, so with two items the first starts at 24.
  uint32_t uOff = 8 * static_cast<uint32_t>(vItems.size() + 1);
  for (const std::string& it : vItems) {
    put32(uOff);
    put32(static_cast<uint32_t>(it.size()));
    uOff += static_cast<uint32_t>(it.size());
  }
  for (const std::string& it : vItems) s += it;
  // Short archives are zero-padded to 16 bytes.
  s.resize(s.size() < 16 ? 16 : s.size());
  return s;
}
