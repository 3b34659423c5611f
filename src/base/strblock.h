// Block handling shared by the copy-on-write strings widestr, utf8str and
// latin1str. A block is an array: element 0 holds the reference count, then
// the characters, then a 0. The static empty block of a class is never
// counted, written or freed; no heap block ever holds an empty text.
#pragma once

#include <stdint.h>

namespace strblock {

// The count lives in element 0 of the block; a wide block holds it as a
// 32-bit word, a narrow block as one byte.
inline uint32_t GetCount(const wchar_t* p) { return static_cast<uint32_t>(p[0]); }
inline void SetCount(wchar_t* p, uint32_t u) { p[0] = static_cast<wchar_t>(u); }
inline uint32_t GetCount(const unsigned char* p) { return p[0]; }
inline void SetCount(unsigned char* p, uint32_t u) { p[0] = static_cast<unsigned char>(u); }

// A copy at this count gets a block of its own instead of sharing.
inline uint32_t Ceiling(const wchar_t*) { return 0xFFFFFFFFu; }
inline uint32_t Ceiling(const unsigned char*) { return 255u; }

template <typename T>
unsigned Length(const T* pChars) {
  unsigned u = 0;
  while (pChars[u] != 0) ++u;
  return u;
}

// Length of the text, but no more than uMax (the text may be longer or
// unterminated beyond uMax).
template <typename T>
unsigned LengthWithin(const T* pChars, unsigned uMax) {
  unsigned u = 0;
  while (u < uMax && pChars[u] != 0) ++u;
  return u;
}

// A fresh block with count 1 and room for n units plus terminator; the
// terminator is written at n. Throws std::bad_alloc.
template <typename T>
T* Alloc(unsigned n) {
  T* p = new T[static_cast<size_t>(n) + 2];
  SetCount(p, 1);
  p[n + 1] = 0;
  return p;
}

// A block holding a copy of the first n units of the text; the empty block
// for n = 0.
template <typename T>
T* NewFromText(const T* pText, unsigned n, T* pEmpty) {
  if (n == 0) return pEmpty;
  T* p = Alloc<T>(n);
  for (unsigned u = 0; u < n; ++u) p[u + 1] = pText[u];
  return p;
}

// Drops one reference; frees the block when it was the last.
template <typename T>
void Release(T* pBlock, const T* pEmpty) {
  if (pBlock == pEmpty) return;
  uint32_t uCount = GetCount(pBlock);
  if (uCount <= 1) {
    delete[] pBlock;
  } else {
    SetCount(pBlock, uCount - 1);
  }
}

// The block a new copy of a string on pBlock holds: the same block with one
// more reference, or a private copy when the count is at its ceiling.
template <typename T>
T* Share(T* pBlock, T* pEmpty) {
  if (pBlock == pEmpty) return pEmpty;
  uint32_t uCount = GetCount(pBlock);
  if (uCount >= Ceiling(pBlock)) return NewFromText(pBlock + 1, Length(pBlock + 1), pEmpty);
  SetCount(pBlock, uCount + 1);
  return pBlock;
}

// Gives the string on rpBlock a block of its own with room for at least m
// units (m = 0 counts as 1). A block owned alone and already long enough is
// kept with its whole text; otherwise the new block holds the first
// min(m, length) units. Returns the characters.
template <typename T>
T* Unshare(T*& rpBlock, unsigned m, T* pEmpty) {
  if (m == 0) m = 1;
  unsigned uLength = Length(rpBlock + 1);
  if (rpBlock != pEmpty && GetCount(rpBlock) < 2 && uLength >= m) return rpBlock + 1;
  T* p = Alloc<T>(m);
  unsigned uKeep = uLength < m ? uLength : m;
  for (unsigned u = 0; u < uKeep; ++u) p[u + 1] = rpBlock[u + 1];
  p[uKeep + 1] = 0;
  Release(rpBlock, pEmpty);
  rpBlock = p;
  return p + 1;
}

// The block for the text of rpBlock with pText appended, built completely
// before the old block is released (pText may point into the string).
template <typename T>
void Append(T*& rpBlock, const T* pText, T* pEmpty) {
  if (pText == nullptr || pText[0] == 0) return;
  unsigned uOld = Length(rpBlock + 1);
  unsigned uAdd = Length(pText);
  T* p = Alloc<T>(uOld + uAdd);
  for (unsigned u = 0; u < uOld; ++u) p[u + 1] = rpBlock[u + 1];
  for (unsigned u = 0; u < uAdd; ++u) p[uOld + u + 1] = pText[u];
  Release(rpBlock, pEmpty);
  rpBlock = p;
}

// Ends a buffer edit whose text is already terminated: an empty result
// frees the block.
template <typename T>
void EndEdit(T*& rpBlock, T* pEmpty) {
  if (rpBlock == pEmpty || rpBlock[1] != 0) return;
  Release(rpBlock, pEmpty);
  rpBlock = pEmpty;
}

// Ends a buffer edit by writing the terminator at n.
template <typename T>
void EndEditAt(T*& rpBlock, unsigned n, T* pEmpty) {
  if (rpBlock == pEmpty) return;
  rpBlock[n + 1] = 0;
  EndEdit(rpBlock, pEmpty);
}

// One step of the UTF-8 decoder: reads one character or one bad sequence at
// p (which is not at the terminator) and returns its code point or U+FFFD.
// A byte that breaks a sequence is left for the next step as a new lead.
inline uint32_t DecodeUtf8(const unsigned char*& p) {
  uint32_t uLead = *p++;
  if (uLead < 0x80) return uLead;
  int iMore;
  uint32_t uValue;
  if (uLead >= 0xC2 && uLead <= 0xDF) {
    iMore = 1;
    uValue = uLead & 0x1F;
  } else if (uLead >= 0xE0 && uLead <= 0xEF) {
    iMore = 2;
    uValue = uLead & 0x0F;
  } else if (uLead >= 0xF0 && uLead <= 0xF4) {
    iMore = 3;
    uValue = uLead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < iMore; ++i) {
    uint32_t uNext = *p;
    if (uNext < 0x80 || uNext > 0xBF) return 0xFFFD;
    uValue = (uValue << 6) | (uNext & 0x3F);
    ++p;
  }
  if (uValue >= 0xD800 && uValue <= 0xDFFF) return 0xFFFD;
  if (iMore == 2 && uValue < 0x800) return 0xFFFD;
  if (iMore == 3 && uValue < 0x10000) return 0xFFFD;
  if (uValue > 0x10FFFF) return 0xFFFD;
  return uValue;
}

// Number of UTF-8 bytes of one code point; 0 for 0x110000 and above.
inline unsigned Utf8Size(uint32_t u) {
  if (u < 0x80) return 1;
  if (u < 0x800) return 2;
  if (u < 0x10000) return 3;
  if (u < 0x110000) return 4;
  return 0;
}

}  // namespace strblock
