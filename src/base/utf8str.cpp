/*
 * Builds, shares and edits reference-counted byte strings on top of the strblock helpers. Copies
 * take another reference, while assignments and appends prepare the new block before releasing the
 * old one, so the source may lie inside the string being changed. The counts are plain integers,
 * so strings sharing a block need outside locking across threads.
 */
#include "base/utf8str.h"

#include "base/strblock.h"
#include "base/widestr.h"

const unsigned char vEmptyUtf8[2] = {0, 0};

namespace {

// The static empty block is only ever compared and read, never written.
unsigned char* EmptyBlock() { return const_cast<unsigned char*>(vEmptyUtf8); }

// Reading stops at n, so the source needs no terminator within n bytes; the cut may split a
// multi-byte character.
unsigned char* NewBlock(const char* psz, unsigned n) {
  if (psz == nullptr) return EmptyBlock();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(psz);
  return strblock::NewFromText(p, strblock::LengthWithin(p, n), EmptyBlock());
}

// The first pass only measures; the second must produce the same n bytes, as the block is sized
// for them.
unsigned char* NewEncoded(const wchar_t* psz) {
  unsigned n = widestr::EncodeUtf8(psz, nullptr);
  if (n == 0) return EmptyBlock();
  unsigned char* p = strblock::Alloc<unsigned char>(n);
  widestr::EncodeUtf8(psz, reinterpret_cast<char*>(p + 1));
  return p;
}

}  // namespace

utf8str::utf8str() : m_pBlock(EmptyBlock()) {}

utf8str::utf8str(const utf8str& s) : m_pBlock(strblock::Share(s.m_pBlock, EmptyBlock())) {}

utf8str::utf8str(const char* psz) : m_pBlock(NewBlock(psz, ~0u)) {}

utf8str::utf8str(const char* psz, unsigned n) : m_pBlock(NewBlock(psz, n)) {}

utf8str::utf8str(const wchar_t* psz) : m_pBlock(NewEncoded(psz)) {}

utf8str::~utf8str() { strblock::Release(m_pBlock, vEmptyUtf8); }

utf8str utf8str::FromLatin1(const char* psz) {
  utf8str s;
  if (psz == nullptr || psz[0] == 0) return s;
  const unsigned char* pIn = reinterpret_cast<const unsigned char*>(psz);
  unsigned n = 0;
  for (const unsigned char* p = pIn; *p != 0; ++p) n += *p < 0x80 ? 1 : 2;
  unsigned char* pBlock = strblock::Alloc<unsigned char>(n);
  unsigned char* pOut = pBlock + 1;
  for (; *pIn != 0; ++pIn) {
    // 0xE9 becomes 0xC3 0xA9.
    if (*pIn < 0x80) {
      *pOut++ = *pIn;
    } else {
      *pOut++ = static_cast<unsigned char>(0xC0 | (*pIn >> 6));
      *pOut++ = static_cast<unsigned char>(0x80 | (*pIn & 0x3F));
    }
  }
  // Nothing to release first: s still holds the static empty block.
  s.m_pBlock = pBlock;
  return s;
}

utf8str& utf8str::operator=(const utf8str& s) {
  // Sharing first keeps self-assignment alive: a count of 1 goes to 2 and back.
  unsigned char* pNew = strblock::Share(s.m_pBlock, EmptyBlock());
  strblock::Release(m_pBlock, vEmptyUtf8);
  m_pBlock = pNew;
  return *this;
}

utf8str& utf8str::operator=(const char* psz) {
  unsigned char* pNew = NewBlock(psz, ~0u);
  strblock::Release(m_pBlock, vEmptyUtf8);
  m_pBlock = pNew;
  return *this;
}

utf8str& utf8str::operator+=(const char* psz) {
  strblock::Append(m_pBlock, reinterpret_cast<const unsigned char*>(psz), EmptyBlock());
  return *this;
}

utf8str utf8str::operator+(const char* psz) const {
  utf8str s(*this);
  s += psz;
  return s;
}

unsigned utf8str::GetLength() const { return strblock::Length(m_pBlock + 1); }

// Do not copy the string before ReleaseBuffer: the copy would share the block and see later
// writes.
char* utf8str::GetBuffer(unsigned n) {
  return reinterpret_cast<char*>(strblock::Unshare(m_pBlock, n, EmptyBlock()));
}

void utf8str::ReleaseBuffer() { strblock::EndEdit(m_pBlock, EmptyBlock()); }

// n must not exceed the room requested, because the terminator is written there unchecked.
void utf8str::ReleaseBuffer(unsigned n) { strblock::EndEditAt(m_pBlock, n, EmptyBlock()); }
