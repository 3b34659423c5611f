/*
 * Implements the shared wide string on top of the strblock helpers. Constructors and assignments
 * build or share a block, edits go through GetBuffer and ReleaseBuffer, and the destructor gives
 * the block back. The static empty block is handed to the helpers because it must be neither
 * counted nor freed. No length is stored, so comparing, measuring and encoding walk to the
 * terminator.
 */
#include "base/widestr.h"

#include <stdint.h>

#include "base/strblock.h"

// The text starts one element after the block, so c_str() of an empty string points at the second
// zero and reads as "".
const wchar_t vEmptyWide[2] = {0, 0};

namespace {

// The static empty block is only ever compared and read through this
// pointer, never written.
wchar_t* EmptyBlock() { return const_cast<wchar_t*>(vEmptyWide); }

wchar_t* NewBlock(const wchar_t* psz, unsigned n) {
  if (psz == nullptr) return EmptyBlock();
  return strblock::NewFromText(psz, strblock::LengthWithin(psz, n), EmptyBlock());
}

}  // namespace

widestr::widestr() : m_pBlock(EmptyBlock()) {}

widestr::widestr(const widestr& s) : m_pBlock(strblock::Share(s.m_pBlock, EmptyBlock())) {}

// ~0u as the limit takes the text up to its terminator.
widestr::widestr(const wchar_t* psz) : m_pBlock(NewBlock(psz, ~0u)) {}

widestr::widestr(const wchar_t* psz, unsigned n) : m_pBlock(NewBlock(psz, n)) {}

widestr::~widestr() { strblock::Release(m_pBlock, vEmptyWide); }

widestr widestr::FromLatin1(const char* psz) {
  widestr s;
  // Leaving early keeps the rule that an empty string holds the static block, never a heap block
  // of length 0.
  if (psz == nullptr || psz[0] == 0) return s;
  unsigned n = strblock::Length(psz);
  wchar_t* p = strblock::Alloc<wchar_t>(n);
  // Element 0 is the reference count, hence u + 1. Without the step through unsigned char, byte
  // 0xE9 would become a negative value where char is signed.
  for (unsigned u = 0; u < n; ++u) p[u + 1] = static_cast<wchar_t>(static_cast<unsigned char>(psz[u]));
  // Overwriting the pointer loses nothing: s still held the static block, which needs no release.
  s.m_pBlock = p;
  return s;
}

widestr widestr::FromUtf8(const char* psz) {
  widestr s;
  if (psz == nullptr || psz[0] == 0) return s;
  // First pass counts the characters so that the block is exact.
  const unsigned char* pIn = reinterpret_cast<const unsigned char*>(psz);
  unsigned n = 0;
  while (*pIn != 0) {
    strblock::DecodeUtf8(pIn);
    ++n;
  }
  wchar_t* p = strblock::Alloc<wchar_t>(n);
  // Back to the start: the counting pass moved pIn to the terminator.
  pIn = reinterpret_cast<const unsigned char*>(psz);
  for (unsigned u = 0; u < n; ++u) p[u + 1] = static_cast<wchar_t>(strblock::DecodeUtf8(pIn));
  s.m_pBlock = p;
  return s;
}

widestr& widestr::operator=(const widestr& s) {
  // The new reference is taken before the old one is released. In a self-assignment the reverse
  // order could free the block about to be shared.
  wchar_t* pNew = strblock::Share(s.m_pBlock, EmptyBlock());
  strblock::Release(m_pBlock, vEmptyWide);
  m_pBlock = pNew;
  return *this;
}

widestr& widestr::operator=(const wchar_t* psz) {
  // Copied before the release because psz may point into this string's own text.
  wchar_t* pNew = NewBlock(psz, ~0u);
  strblock::Release(m_pBlock, vEmptyWide);
  m_pBlock = pNew;
  return *this;
}

widestr& widestr::operator+=(const wchar_t* psz) {
  strblock::Append(m_pBlock, psz, EmptyBlock());
  return *this;
}

widestr widestr::operator+(const wchar_t* psz) const {
  // The copy shares the block; appending then gives s its own, so this string stays as it was.
  widestr s(*this);
  s += psz;
  return s;
}

bool widestr::operator==(const widestr& s) const {
  return m_pBlock == s.m_pBlock || *this == s.c_str();
}

bool widestr::operator==(const wchar_t* psz) const {
  if (psz == nullptr) psz = L"";
  const wchar_t* p = c_str();
  while (*p != 0 && *p == *psz) {
    ++p;
    ++psz;
  }
  // The loop stops at a difference or at the end of this text, so the two characters match here
  // only when both are terminators.
  return *p == *psz;
}

bool widestr::operator==(const char* psz) const {
  if (psz == nullptr) psz = "";
  const wchar_t* p = c_str();
  while (*p != 0 && static_cast<uint32_t>(*p) == static_cast<unsigned char>(*psz)) {
    ++p;
    ++psz;
  }
  return *p == 0 && *psz == 0;
}

bool widestr::operator<(const widestr& s) const {
  if (m_pBlock == s.m_pBlock) return false;
  const wchar_t* pA = c_str();
  const wchar_t* pB = s.c_str();
  while (*pA != 0 && *pA == *pB) {
    ++pA;
    ++pB;
  }
  // Compared unsigned so that the order does not depend on the sign of wchar_t. The terminator is
  // the lowest value, which puts "ab" before "abc".
  return static_cast<uint32_t>(*pA) < static_cast<uint32_t>(*pB);
}

unsigned widestr::GetLength() const { return strblock::Length(c_str()); }

wchar_t* widestr::GetBuffer(unsigned n) { return strblock::Unshare(m_pBlock, n, EmptyBlock()); }

void widestr::ReleaseBuffer() { strblock::EndEdit(m_pBlock, EmptyBlock()); }

void widestr::ReleaseBuffer(unsigned n) { strblock::EndEditAt(m_pBlock, n, EmptyBlock()); }

utf8str widestr::ToUtf8() const { return utf8str(c_str()); }

latin1str widestr::ToLatin1() const { return latin1str(c_str()); }

char* widestr::ToUtf8Alloc() const {
  const wchar_t* psz = c_str();
  // The first call only measures, the second writes; both must see the same text.
  char* p = new char[EncodeUtf8(psz, nullptr) + 1];
  EncodeUtf8(psz, p);
  return p;
}

unsigned widestr::EncodeUtf8(const wchar_t* psz, char* pOut) {
  unsigned n = 0;
  if (psz == nullptr) psz = L"";
  for (; *psz != 0; ++psz) {
    uint32_t u = static_cast<uint32_t>(*psz);
    unsigned uSize = strblock::Utf8Size(u);
    if (pOut != nullptr) {
      unsigned char* p = reinterpret_cast<unsigned char*>(pOut) + n;
      switch (uSize) {
        case 1:
          p[0] = static_cast<unsigned char>(u);
          break;
        case 2:
          p[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
          p[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
          break;
        // U+20AC with size 3 splits into 2, 2 and 0x2C, giving the bytes E2 82 AC.
        case 3:
          p[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
          p[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
          p[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
          break;
        case 4:
          p[0] = static_cast<unsigned char>(0xF0 | (u >> 18));
          p[1] = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
          p[2] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
          p[3] = static_cast<unsigned char>(0x80 | (u & 0x3F));
          break;
        default:
          break;
      }
    }
    n += uSize;
  }
  if (pOut != nullptr) pOut[n] = 0;
  return n;
}
