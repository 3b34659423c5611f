// Copy-on-write wide string of 32-bit code points: all UI text, paths and XML
// values of the system pass as widestr.
//
// One pointer to a shared heap block: a 32-bit reference count, the code
// points and a terminating 0. Copies share the block (one pointer write and a
// count increment); a block shared by two or more strings is never written,
// a modifying operation first gives the string a block of its own. Blocks are
// exactly as long as their text: every append copies. Every empty string
// points at the static block vEmptyWide, which is never counted or freed.
#pragma once

#include <wchar.h>

#include "base/latin1str.h"
#include "base/utf8str.h"

class widestr {
 public:
  widestr();
  widestr(const widestr& s);
  // Copy of the text; null or "" gives the empty string.
  widestr(const wchar_t* psz);
  // Copy of the first min(n, length) characters.
  widestr(const wchar_t* psz, unsigned n);
  ~widestr();

  // Each byte 0..255 becomes the code point of the same value.
  static widestr FromLatin1(const char* psz);
  // UTF-8 decoded; each bad sequence gives one U+FFFD.
  static widestr FromUtf8(const char* psz);

  widestr& operator=(const widestr& s);
  widestr& operator=(const wchar_t* psz);
  // Appending null or "" keeps the very same block.
  widestr& operator+=(const wchar_t* psz);
  widestr operator+(const wchar_t* psz) const;

  bool operator==(const widestr& s) const;
  bool operator==(const wchar_t* psz) const;
  // Each code point equals the unsigned value of the byte at the same place.
  bool operator==(const char* psz) const;
  bool operator!=(const widestr& s) const { return !(*this == s); }
  bool operator!=(const wchar_t* psz) const { return !(*this == psz); }
  bool operator!=(const char* psz) const { return !(*this == psz); }
  // Code point order, a proper prefix first; for map keys and sorting.
  bool operator<(const widestr& s) const;

  // The text as a NUL-terminated wide array, valid until the next change.
  const wchar_t* c_str() const { return m_pBlock + 1; }
  operator const wchar_t*() const { return c_str(); }
  unsigned GetLength() const;

  // Buffer edit: room for at least n characters plus terminator, owned by
  // this string alone. End it with exactly one ReleaseBuffer.
  wchar_t* GetBuffer(unsigned n);
  // The length is found by the terminator; an empty result frees the block.
  void ReleaseBuffer();
  // Writes the terminator at character n (n within the size asked).
  void ReleaseBuffer(unsigned n);

  utf8str ToUtf8() const;
  latin1str ToLatin1() const;
  // The UTF-8 text in a new array the caller frees with delete[].
  char* ToUtf8Alloc() const;

  // Number of UTF-8 bytes of the text without terminator; writes them and a
  // terminating 0 only when pOut is given (null text counts as "").
  static unsigned EncodeUtf8(const wchar_t* psz, char* pOut);

 private:
  wchar_t* m_pBlock;
};

inline bool operator==(const wchar_t* psz, const widestr& s) { return s == psz; }
inline bool operator!=(const wchar_t* psz, const widestr& s) { return !(s == psz); }

// The shared block of every empty widestr: count 0 and the terminator.
extern const wchar_t vEmptyWide[2];
