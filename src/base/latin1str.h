// Copy-on-write 8-bit string, one byte per character (ISO 8859-1).
//
// One pointer to a shared heap block: an 8-bit reference count, the bytes and
// a terminating 0. Characters above 255 that are narrowed into it become "?".
// Every empty string points at the static block vEmptyLatin1.
#pragma once

#include <wchar.h>

class latin1str {
 public:
  latin1str();
  latin1str(const latin1str& s);
  // Bytes copied unchanged; null or "" gives the empty string.
  latin1str(const char* psz);
  latin1str(const char* psz, unsigned n);
  // Each code point below 256 becomes that byte, any other "?".
  latin1str(const wchar_t* psz);
  ~latin1str();

  // UTF-8 decoded, then narrowed; every invalid sequence gives "?".
  static latin1str FromUtf8(const char* psz);

  latin1str& operator=(const latin1str& s);
  latin1str& operator=(const char* psz);
  latin1str& operator+=(const char* psz);
  latin1str operator+(const char* psz) const;

  // Byte-wise equality with NUL-terminated text (null counts as "").
  bool operator==(const char* psz) const;
  bool operator!=(const char* psz) const { return !(*this == psz); }

  const char* c_str() const { return reinterpret_cast<const char*>(m_pBlock + 1); }
  operator const char*() const { return c_str(); }
  unsigned GetLength() const;

  char* GetBuffer(unsigned n);
  void ReleaseBuffer();
  void ReleaseBuffer(unsigned n);

 private:
  unsigned char* m_pBlock;
};

extern const unsigned char vEmptyLatin1[2];
