/*
 * Opens the zone file as a read-only mapping and answers cell queries straight from it.
 * OpenZoneInfo checks the header before it builds the table object, which then owns the mapping.
 * The three typed getters go through GetCell, which checks row, column, presence and kind; a text
 * cell holds a word index that GetStringCell then follows into the text area.
 */
#include "sysman/unixtzlist.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8str.h"

static_assert(sizeof(wchar_t) == 4, "zone texts are read in place as 32-bit characters");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "zone words are read in place");

namespace {

const uint8_t COLUMN_KIND[sysman::TZ_COLUMN_CNT] = {1, 1, 1, 1, 2, 2, 0, 1, 0, 1, 0, 1, 0, 1};
// The five 32-bit header words, which IsValidHeader reads without a size check of its own.
const uint32_t TZ_MIN_BYTES = 20;

int32_t Word(const uint32_t* p, uint32_t i) { return static_cast<int32_t>(p[i]); }

// The header checks, in 64-bit arithmetic so that no word can wrap them.
bool IsValidHeader(const uint32_t* p, uint32_t uBytes) {
  int64_t iText = Word(p, 0), iTable = Word(p, 1), iRows = Word(p, 2), iCols = Word(p, 3);
  // Words 0 to 4 are the header, so both areas must start at word 5 or later. Zero rows are
  // allowed, but column 0 must be marked present.
  if (iText <= 4 || iTable <= 4 || iRows < 0 || iCols <= 0 || !(p[4] & 1u)) return false;
  return (iTable + iRows * iCols) * 4 <= static_cast<int64_t>(uBytes);
}

}  // namespace

namespace sysman {

// Takes over the mapping. The byte count is kept for munmap, while the word count drops an
// incomplete last word: 4,099 bytes give 1,024 words.
unixtzlist::unixtzlist(const uint32_t* pWords, uint32_t uBytes)
    : m_pWords(pWords), m_uBytes(uBytes), m_uWords(uBytes / 4) {}

// Texts handed out by GetStringCell point into the mapping and end with it.
unixtzlist::~unixtzlist() { munmap(const_cast<uint32_t*>(m_pWords), m_uBytes); }

int unixtzlist::GetRowCount() { return Word(m_pWords, 2); }

// The limit of 32 comes first because a wider shift of a 32-bit word is undefined.
bool unixtzlist::HasColumn(uint32_t uColumn) { return uColumn < 32 && (m_pWords[4] >> uColumn & 1u); }

bool unixtzlist::GetCell(int iRow, uint32_t uColumn, tzcolumnkind kind, uint32_t& uCell) {
  int64_t iRows = Word(m_pWords, 2), iCols = Word(m_pWords, 3);
  if (iRow < 0 || iRow >= iRows || uColumn >= iCols || uColumn >= TZ_COLUMN_CNT || !HasColumn(uColumn)) return false;
  // Keeps a plain number from being followed as a text index, and the reverse.
  if (COLUMN_KIND[uColumn] != kind) return false;
  // Within the file: checked at opening for the whole table.
  uCell = m_pWords[Word(m_pWords, 1) + iRow * iCols + uColumn];
  return true;
}

bool unixtzlist::GetStringCell(int iRow, uint32_t uColumn, const wchar_t** ppszOut) {
  uint32_t uCell;
  if (!GetCell(iRow, uColumn, TZCOL_TEXT, uCell)) return false;
  // Read as signed, so an index with the top bit set turns negative and fails the range check.
  int64_t iText = static_cast<int32_t>(uCell);
  if (iText < Word(m_pWords, 0) || iText >= m_uWords) return false;
  // A text must end inside the file; without this search a caller could read past the mapping.
  for (uint32_t i = static_cast<uint32_t>(iText); i < m_uWords; ++i) {
    if (m_pWords[i] == 0) {
      *ppszOut = reinterpret_cast<const wchar_t*>(m_pWords + iText);
      return true;
    }
  }
  return false;
}

bool unixtzlist::GetIntCell(int iRow, uint32_t uColumn, uint32_t* puOut) {
  uint32_t uCell;
  if (!GetCell(iRow, uColumn, TZCOL_INT, uCell)) return false;
  *puOut = uCell;
  return true;
}

bool unixtzlist::GetRawCell(int iRow, uint32_t uColumn, uint32_t* puOut) {
  uint32_t uCell;
  if (!GetCell(iRow, uColumn, TZCOL_RAW, uCell)) return false;
  *puOut = uCell;
  return true;
}

protocoltzlist* OpenZoneInfo(const wchar_t* pszPath) {
  utf8str sPath(pszPath);
  int iFd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (iFd < 0) {
    perror("Opening zone information");
    return nullptr;
  }
  struct stat st;
  if (fstat(iFd, &st) != 0 || st.st_size < static_cast<off_t>(TZ_MIN_BYTES) || st.st_size > 0x7FFFFFFF) {
    close(iFd);
    return nullptr;
  }
  uint32_t uBytes = static_cast<uint32_t>(st.st_size);
  void* pMap = mmap(nullptr, uBytes, PROT_READ, MAP_SHARED, iFd, 0);
  // The mapping stays valid without the descriptor.
  close(iFd);
  if (pMap == MAP_FAILED) {
    perror("Mapping zone information");
    return nullptr;
  }
  const uint32_t* pWords = static_cast<const uint32_t*>(pMap);
  if (!IsValidHeader(pWords, uBytes)) {
    munmap(pMap, uBytes);
    fputs("Invalid zone information\n", stderr);
    return nullptr;
  }
  return new unixtzlist(pWords, uBytes);
}

}  // namespace sysman
