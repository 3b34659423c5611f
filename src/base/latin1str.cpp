/*
 * Keeps 8-bit text in reference-counted blocks managed by strblock. Constructors build a block or
 * fall back to the static empty one, copies share a block, and assignment and destruction release
 * it. The text starts at byte 1, behind the count. Direct edits start with GetBuffer and end with
 * one of the ReleaseBuffer calls.
 */
#include "base/latin1str.h"

#include <stdint.h>
#include <string.h>

#include "base/strblock.h"

// Laid out like a heap block, count first and then the terminating 0, so c_str() needs no special
// case for empty strings.
const unsigned char vEmptyLatin1[2] = {0, 0};

namespace {

// The static empty block is only ever compared and read, never written.
unsigned char* EmptyBlock() { return const_cast<unsigned char*>(vEmptyLatin1); }

unsigned char* NewBlock(const char* psz, unsigned n) {
  if (psz == nullptr) return EmptyBlock();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(psz);
  return strblock::NewFromText(p, strblock::LengthWithin(p, n), EmptyBlock());
}

// 0xE9 stays 0xE9, while 0x20AC becomes "?". The unsigned argument makes a negative wchar_t large,
// so it gives "?" too.
unsigned char Narrow(uint32_t u) { return u < 256 ? static_cast<unsigned char>(u) : '?'; }

unsigned char* NewNarrowed(const wchar_t* psz) {
  if (psz == nullptr || psz[0] == 0) return EmptyBlock();
  unsigned n = strblock::Length(psz);
  unsigned char* p = strblock::Alloc<unsigned char>(n);
  // Shifted by one because byte 0 is the reference count.
  for (unsigned u = 0; u < n; ++u) p[u + 1] = Narrow(static_cast<uint32_t>(psz[u]));
  return p;
}

}  // namespace

latin1str::latin1str() : m_pBlock(EmptyBlock()) {}

latin1str::latin1str(const latin1str& s) : m_pBlock(strblock::Share(s.m_pBlock, EmptyBlock())) {}

// The limit ~0u is the largest unsigned value, so in practice the text runs to its terminating 0.
latin1str::latin1str(const char* psz) : m_pBlock(NewBlock(psz, ~0u)) {}

latin1str::latin1str(const char* psz, unsigned n) : m_pBlock(NewBlock(psz, n)) {}

latin1str::latin1str(const wchar_t* psz) : m_pBlock(NewNarrowed(psz)) {}

latin1str::~latin1str() { strblock::Release(m_pBlock, vEmptyLatin1); }

latin1str latin1str::FromUtf8(const char* psz) {
  latin1str s;
  if (psz == nullptr || psz[0] == 0) return s;
  const unsigned char* pIn = reinterpret_cast<const unsigned char*>(psz);
  // The first pass only counts characters, since the byte length would be too large: the two bytes
  // C3 A9 make one character. The second pass decodes again and stores.
  unsigned n = 0;
  while (*pIn != 0) {
    strblock::DecodeUtf8(pIn);
    ++n;
  }
  unsigned char* p = strblock::Alloc<unsigned char>(n);
  pIn = reinterpret_cast<const unsigned char*>(psz);
  // U+FFFD is above 255, so every bad sequence narrows to "?" as well.
  for (unsigned u = 0; u < n; ++u) p[u + 1] = Narrow(strblock::DecodeUtf8(pIn));
  s.m_pBlock = p;
  return s;
}

latin1str& latin1str::operator=(const latin1str& s) {
  // Share before release: on self-assignment, releasing first could free the very block about to
  // be shared.
  unsigned char* pNew = strblock::Share(s.m_pBlock, EmptyBlock());
  strblock::Release(m_pBlock, vEmptyLatin1);
  m_pBlock = pNew;
  return *this;
}

latin1str& latin1str::operator=(const char* psz) {
  // Copied before the old block is released, because psz may point into this string's own text.
  unsigned char* pNew = NewBlock(psz, ~0u);
  strblock::Release(m_pBlock, vEmptyLatin1);
  m_pBlock = pNew;
  return *this;
}

latin1str& latin1str::operator+=(const char* psz) {
  strblock::Append(m_pBlock, reinterpret_cast<const unsigned char*>(psz), EmptyBlock());
  return *this;
}

latin1str latin1str::operator+(const char* psz) const {
  latin1str s(*this);
  s += psz;
  return s;
}

bool latin1str::operator==(const char* psz) const {
  return strcmp(c_str(), psz == nullptr ? "" : psz) == 0;
}

unsigned latin1str::GetLength() const { return strblock::Length(m_pBlock + 1); }

char* latin1str::GetBuffer(unsigned n) {
  return reinterpret_cast<char*>(strblock::Unshare(m_pBlock, n, EmptyBlock()));
}

void latin1str::ReleaseBuffer() { strblock::EndEdit(m_pBlock, EmptyBlock()); }

void latin1str::ReleaseBuffer(unsigned n) { strblock::EndEditAt(m_pBlock, n, EmptyBlock()); }
