#include "base/textbuf.h"

#include <stdio.h>

#include <new>

#include "base/strblock.h"

namespace {

// Size of each read; detection looks at the first one.
constexpr size_t READ_BLOCK = 8192;
// Every decoder reads at most 4 bytes from its position, so the end of the
// file is padded with 4 zero bytes and whole characters are only taken
// while 4 bytes remain before then.
constexpr size_t LOOKAHEAD = 4;

enum decoder { DEC_8BIT, DEC_UTF8, DEC_UTF16BE, DEC_UTF16LE };

bool LooksLikeUtf8(const uint8_t* pData, size_t uSize) {
  size_t u = 0;
  while (uSize - u >= LOOKAHEAD) {
    uint8_t b = pData[u];
    if (b < 0x80) {
      ++u;
      continue;
    }
    if (b < 0xC2 || b > 0xF4) return false;
    size_t uMore = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    for (size_t k = 1; k <= uMore; ++k) {
      if (pData[u + k] < 0x80 || pData[u + k] > 0xBF) return false;
    }
    u += 1 + uMore;
  }
  return true;
}

// Picks the decoder of a file without a byte order mark from its first
// block: UTF-16 text has zero bytes at every other place.
decoder Detect(const uint8_t* pData, size_t uSize) {
  const size_t uPairs = uSize / 2;
  uint32_t uEven = 100, uOdd = 100;
  // A block without one whole pair (a 1-byte file) has no statistics.
  if (uPairs != 0) {
    size_t uNonZeroEven = 0, uNonZeroOdd = 0;
    for (size_t u = 0; u < uPairs; ++u) {
      if (pData[2 * u] != 0) ++uNonZeroEven;
      if (pData[2 * u + 1] != 0) ++uNonZeroOdd;
    }
    uEven = static_cast<uint32_t>(200 * uNonZeroEven / (2 * uPairs));
    uOdd = static_cast<uint32_t>(200 * uNonZeroOdd / (2 * uPairs));
  }
  if (uEven < 91) return uEven <= uOdd ? DEC_UTF16BE : DEC_UTF16LE;
  if (uOdd < 91) return DEC_UTF16LE;
  return LooksLikeUtf8(pData, uSize) ? DEC_UTF8 : DEC_8BIT;
}

bool StartsWith(const uint8_t* pData, size_t uSize, const uint8_t* pMark, size_t uMark) {
  if (uSize < uMark) return false;
  for (size_t u = 0; u < uMark; ++u) {
    if (pData[u] != pMark[u]) return false;
  }
  return true;
}

uint32_t ReadUnit(const uint8_t* p, bool bBigEndian) {
  return bBigEndian ? (static_cast<uint32_t>(p[0]) << 8 | p[1]) : (static_cast<uint32_t>(p[1]) << 8 | p[0]);
}

// One character at rPos; advances past what it consumed.
uint32_t DecodeOne(decoder eDecoder, const uint8_t* pData, size_t& rPos) {
  switch (eDecoder) {
    case DEC_UTF8: {
      const unsigned char* p = pData + rPos;
      uint32_t uChar = strblock::DecodeUtf8(p);
      rPos = static_cast<size_t>(p - pData);
      return uChar;
    }
    case DEC_UTF16BE:
    case DEC_UTF16LE: {
      const bool bBig = eDecoder == DEC_UTF16BE;
      uint32_t uUnit = ReadUnit(pData + rPos, bBig);
      rPos += 2;
      if (uUnit < 0xD800 || uUnit > 0xDFFF) return uUnit;
      if (uUnit >= 0xDC00) return 0xFFFD;
      uint32_t uLow = ReadUnit(pData + rPos, bBig);
      if (uLow < 0xDC00 || uLow > 0xDFFF) return 0xFFFD;
      rPos += 2;
      return 0x10000 + ((uUnit - 0xD800) << 10) + (uLow - 0xDC00);
    }
    case DEC_8BIT:
    default:
      return pData[rPos++];
  }
}

// Closes the file on every way out of the reader.
struct fileguard {
  explicit fileguard(FILE* pFile) : m_pFile(pFile) {}
  ~fileguard() { fclose(m_pFile); }
  FILE* m_pFile;
};

}  // namespace

textbuf::textbuf() : m_pText(nullptr), m_uCapacity(0), m_uLength(0) {}

textbuf::~textbuf() { delete[] m_pText; }

void textbuf::Clear() {
  delete[] m_pText;
  m_pText = nullptr;
  m_uCapacity = 0;
  m_uLength = 0;
}

// Capacity starts at 1024 characters and doubles until it exceeds the need;
// the new array is filled before the old one goes.
void textbuf::Reserve(uint32_t uChars) {
  if (uChars < m_uCapacity) return;
  uint32_t uCapacity = m_uCapacity == 0 ? 1024 : m_uCapacity;
  while (uCapacity <= uChars) {
    if (uCapacity > 0x7FFFFFFFu) throw std::bad_alloc();
    uCapacity *= 2;
  }
  wchar_t* pNew = new wchar_t[uCapacity];
  for (uint32_t u = 0; u < m_uLength; ++u) pNew[u] = m_pText[u];
  pNew[m_uLength] = 0;
  delete[] m_pText;
  m_pText = pNew;
  m_uCapacity = uCapacity;
}

bool textbuf::TryReserve(uint32_t uChars) {
  try {
    Reserve(uChars);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool textbuf::Append(const wchar_t* psz) {
  if (psz == nullptr || psz[0] == 0) return true;
  size_t uAdd = wcslen(psz);
  if (uAdd >= 0xFFFFFFFFu - m_uLength) return false;
  // Text from this very buffer moves when the buffer grows: keep its place.
  const bool bOwn = m_pText != nullptr && psz >= m_pText && psz < m_pText + m_uCapacity;
  const size_t uOffset = bOwn ? static_cast<size_t>(psz - m_pText) : 0;
  if (!TryReserve(m_uLength + static_cast<uint32_t>(uAdd))) return false;
  if (bOwn) psz = m_pText + uOffset;
  for (size_t u = 0; u < uAdd; ++u) m_pText[m_uLength + u] = psz[u];
  m_uLength += static_cast<uint32_t>(uAdd);
  m_pText[m_uLength] = 0;
  return true;
}

bool textbuf::AppendChar(wchar_t c) {
  if (c == 0) return true;
  if (m_uLength == 0xFFFFFFFEu || !TryReserve(m_uLength + 1)) return false;
  m_pText[m_uLength++] = c;
  m_pText[m_uLength] = 0;
  return true;
}

bool textbuf::AppendTextFile(const char* pszPath, int iMode) {
  if (pszPath == nullptr) return false;
  FILE* pFile = fopen(pszPath, "rb");
  if (pFile == nullptr) return false;
  fileguard guard(pFile);

  // Room for up to 3 bytes carried over, one read and the zero padding.
  uint8_t abData[LOOKAHEAD - 1 + READ_BLOCK + LOOKAHEAD];
  size_t uSize = fread(abData, 1, READ_BLOCK, pFile);
  if (uSize == 0) return !ferror(pFile);
  bool bEnd = uSize < READ_BLOCK;

  static const uint8_t MARK_UTF8[] = {0xEF, 0xBB, 0xBF};
  static const uint8_t MARK_BE[] = {0xFE, 0xFF};
  static const uint8_t MARK_LE[] = {0xFF, 0xFE};
  const bool bUtf8Mark = StartsWith(abData, uSize, MARK_UTF8, 3);
  const bool bBeMark = StartsWith(abData, uSize, MARK_BE, 2);
  const bool bLeMark = StartsWith(abData, uSize, MARK_LE, 2);
  decoder eDecoder = DEC_8BIT;
  size_t uPos = 0;
  switch (iMode) {
    case MODE_DETECT:
      if (bUtf8Mark) {
        eDecoder = DEC_UTF8;
        uPos = 3;
      } else if (bBeMark) {
        eDecoder = DEC_UTF16BE;
        uPos = 2;
      } else if (bLeMark) {
        eDecoder = DEC_UTF16LE;
        uPos = 2;
      } else {
        eDecoder = Detect(abData, uSize);
      }
      break;
    case MODE_UTF8:
      eDecoder = DEC_UTF8;
      uPos = bUtf8Mark ? 3 : 0;
      break;
    case MODE_UTF16BE:
      eDecoder = DEC_UTF16BE;
      uPos = bBeMark ? 2 : 0;
      break;
    case MODE_UTF16LE:
      eDecoder = DEC_UTF16LE;
      uPos = bLeMark ? 2 : 0;
      break;
    default:
      break;
  }

  for (;;) {
    while (uSize - uPos >= LOOKAHEAD) {
      if (!AppendChar(static_cast<wchar_t>(DecodeOne(eDecoder, abData, uPos)))) return false;
    }
    if (bEnd) break;
    // Carry the tail over and read on; a read error ends the file here.
    size_t uKeep = uSize - uPos;
    for (size_t u = 0; u < uKeep; ++u) abData[u] = abData[uPos + u];
    uPos = 0;
    size_t uRead = fread(abData + uKeep, 1, READ_BLOCK, pFile);
    uSize = uKeep + uRead;
    bEnd = uRead < READ_BLOCK;
  }
  for (size_t u = 0; u < LOOKAHEAD; ++u) abData[uSize + u] = 0;
  while (uPos < uSize) {
    if (!AppendChar(static_cast<wchar_t>(DecodeOne(eDecoder, abData, uPos)))) return false;
  }
  return true;
}
