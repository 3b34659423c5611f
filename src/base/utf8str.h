// Copy-on-write UTF-8 byte string.
//
// One pointer to a shared heap block: an 8-bit reference count, the bytes of
// the text and a terminating 0. Copies share the block; the length is the
// number of bytes before the terminator. Every empty string points at the one
// static block vEmptyUtf8, which is never counted, written or freed.
#pragma once

#include <wchar.h>

class utf8str {
 public:
  utf8str();
  utf8str(const utf8str& s);
  // Bytes copied unchanged; null or "" gives the empty string.
  utf8str(const char* psz);
  // The first min(n, length) bytes.
  utf8str(const char* psz, unsigned n);
  // The UTF-8 encoding of the wide text (code points from 0x110000 skipped).
  utf8str(const wchar_t* psz);
  ~utf8str();

  // Bytes 0x80..0xFF become two-byte sequences.
  static utf8str FromLatin1(const char* psz);

  utf8str& operator=(const utf8str& s);
  utf8str& operator=(const char* psz);
  utf8str& operator+=(const char* psz);
  utf8str operator+(const char* psz) const;

  // The text as a NUL-terminated byte array, valid until the next change.
  const char* c_str() const { return reinterpret_cast<const char*>(m_pBlock + 1); }
  operator const char*() const { return c_str(); }
  unsigned GetLength() const;

  // Buffer edit: room for at least n bytes plus terminator, owned by this
  // string alone. End it with exactly one ReleaseBuffer.
  char* GetBuffer(unsigned n);
  void ReleaseBuffer();
  void ReleaseBuffer(unsigned n);

 private:
  unsigned char* m_pBlock;
};

// The shared block of every empty utf8str: count 0 and the terminator.
extern const unsigned char vEmptyUtf8[2];
