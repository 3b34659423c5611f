// Growable wide-text buffer that whole text files are appended to, decoded
// as the caller says or as detected from the file's first 8 KiB (byte order
// mark, then the share of zero bytes at even and odd places, then a UTF-8
// check). The version page builds its licence text in one.
#pragma once

#include <stdint.h>
#include <wchar.h>

class textbuf {
 public:
  // Decoding modes of AppendTextFile; any other value reads one byte per
  // character.
  enum : int {
    MODE_DETECT = 0,
    MODE_UTF8 = 1,
    MODE_8BIT = 2,
    MODE_UTF16BE = 3,
    MODE_UTF16LE = 4,
  };

  textbuf();
  ~textbuf();
  textbuf(const textbuf&) = delete;
  textbuf& operator=(const textbuf&) = delete;

  void Clear();
  // False when memory runs out; the buffer then keeps what it had.
  bool Append(const wchar_t* psz);
  // The character 0 is ignored (true).
  bool AppendChar(wchar_t c);
  // Capacity above uChars characters; an allocation failure propagates.
  void Reserve(uint32_t uChars);
  // Appends the decoded file. False when it cannot be opened or memory runs
  // out (what was appended so far stays); true otherwise, also when empty.
  bool AppendTextFile(const char* pszPath, int iMode);

  // The text, terminated; null while nothing was ever appended.
  const wchar_t* GetText() const { return m_pText; }
  uint32_t GetLength() const { return m_uLength; }
  uint32_t GetCapacity() const { return m_uCapacity; }

 private:
  bool TryReserve(uint32_t uChars);

  wchar_t* m_pText;
  uint32_t m_uCapacity;
  uint32_t m_uLength;
};
