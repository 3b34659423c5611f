// The zone information file the system manager prepares for the zone-list
// reply: 32-bit little-endian words (text-area start, cell-table start, rows,
// columns, column mask), a row-major cell table and UTF-32 texts ended by a
// 0 character. Mapped read-only and read in place.
#pragma once

#include <stdint.h>
#include <wchar.h>

namespace sysman {

// Kind of each readable column (0 to 13).
enum tzcolumnkind { TZCOL_RAW = 0, TZCOL_TEXT = 1, TZCOL_INT = 2 };
const uint32_t TZ_COLUMN_CNT = 14;

class protocoltzlist {
 public:
  virtual ~protocoltzlist() {}
  virtual int GetRowCount() = 0;
  virtual bool HasColumn(uint32_t uColumn) = 0;
  // Each is false for a row or column out of range, absent or of another kind.
  virtual bool GetStringCell(int iRow, uint32_t uColumn, const wchar_t** ppszOut) = 0;
  virtual bool GetIntCell(int iRow, uint32_t uColumn, uint32_t* puOut) = 0;
  virtual bool GetRawCell(int iRow, uint32_t uColumn, uint32_t* puOut) = 0;
};

class unixtzlist : public protocoltzlist {
 public:
  unixtzlist(const uint32_t* pWords, uint32_t uBytes);
  ~unixtzlist() override;
  unixtzlist(const unixtzlist&) = delete;
  unixtzlist& operator=(const unixtzlist&) = delete;

  int GetRowCount() override;
  bool HasColumn(uint32_t uColumn) override;
  bool GetStringCell(int iRow, uint32_t uColumn, const wchar_t** ppszOut) override;
  bool GetIntCell(int iRow, uint32_t uColumn, uint32_t* puOut) override;
  bool GetRawCell(int iRow, uint32_t uColumn, uint32_t* puOut) override;

 private:
  bool GetCell(int iRow, uint32_t uColumn, tzcolumnkind kind, uint32_t& uCell);

  const uint32_t* m_pWords;
  uint32_t m_uBytes;
  uint32_t m_uWords;
};

// Maps the file and checks its header; null (after a message) when it
// cannot. The caller owns the table.
protocoltzlist* OpenZoneInfo(const wchar_t* pszPath);

}  // namespace sysman
