/*
 * Checks the reader of a binary time zone table, first on a stored three-row file and then on
 * damaged ones built in memory. The file is treated as little-endian 32-bit words: five header
 * words (text start, table start, row count, column count, column mask), then the cells, where a
 * text cell holds the word index of a zero-terminated string. Tests patch single words, and
 * OpenWords writes them under a temporary root and opens the result. A bad header must give a null
 * list, while a bad text cell only makes its own read fail.
 */
#include "sysman/unixtzlist.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/widestr.h"
#include "support/tmproot.h"

namespace {

using words = std::vector<uint32_t>;

const std::string FIXTURE = std::string(QUORLO_FIXTURES) + "/zoneinfo-three-zones.bin";

// Takes ownership of the raw pointer that OpenZoneInfo returns; a refused or missing file shows up
// as a null pointer.
std::unique_ptr<sysman::protocoltzlist> Open(const std::string& sPath) {
  return std::unique_ptr<sysman::protocoltzlist>(sysman::OpenZoneInfo(widestr::FromUtf8(sPath.c_str()).c_str()));
}

// A missing file gives an empty vector and a tail shorter than 4 bytes is dropped, so callers
// check the size before they index.
words ReadWords(const std::string& sPath) {
  words w;
  FILE* pFile = fopen(sPath.c_str(), "rb");
  uint8_t ab[4];
  while (pFile && fread(ab, 1, 4, pFile) == 4) w.push_back(ab[0] | ab[1] << 8 | ab[2] << 16 | static_cast<uint32_t>(ab[3]) << 24);
  if (pFile) fclose(pFile);
  return w;
}

class TzList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_root.IsValid()); }
  // Writes the words little-endian (cut to uBytes when given) and opens them.
  std::unique_ptr<sysman::protocoltzlist> OpenWords(const words& w, size_t uBytes = SIZE_MAX) {
    std::string s;
    for (uint32_t u : w)
      for (int i = 0; i < 4; ++i) s += static_cast<char>(u >> (8 * i));
    if (uBytes < s.size()) s.resize(uBytes);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(m_root.WriteFile("/zones.bin", s));
    return Open(m_root.Path("/zones.bin"));
  }
  tmproot m_root;
};

TEST_F(TzList, ReadsTheFixtureTable) {
  auto pList = Open(FIXTURE);
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->GetRowCount(), 3);
  const wchar_t* psz = nullptr;
  ASSERT_TRUE(pList->GetStringCell(0, 0, &psz));
  EXPECT_STREQ(psz, L"Europe/Berlin");
  ASSERT_TRUE(pList->GetStringCell(1, 0, &psz));
  EXPECT_STREQ(psz, L"America/Los_Angeles");
  // An empty text is still a present cell: the read succeeds and yields "", unlike the refused
  // cells below.
  ASSERT_TRUE(pList->GetStringCell(1, 3, &psz));
  EXPECT_STREQ(psz, L"");
  ASSERT_TRUE(pList->GetStringCell(2, 7, &psz));
  EXPECT_STREQ(psz, L"KST");
  uint32_t u = 0;
  ASSERT_TRUE(pList->GetIntCell(1, 5, &u));
  float f;
  // The cell carries the bit pattern of a float, so the bits are copied, not converted. 2.5 is
  // exact in binary, which allows the plain comparison.
  memcpy(&f, &u, 4);
  EXPECT_EQ(f, 2.5f);
  ASSERT_TRUE(pList->GetRawCell(1, 6, &u));
  // Raw cells come back unsigned; -28800 arrives as 0xFFFF8F80 and needs the signed cast.
  EXPECT_EQ(static_cast<int32_t>(u), -28800);
  ASSERT_TRUE(pList->GetRawCell(0, 10, &u));
  EXPECT_EQ(static_cast<int32_t>(u), 7200);

  // Absent and wrong-kind cells.
  const struct {
    int iRow;
    uint32_t uCol;
    char cKind;  // s, i, r
  } refused[] = {
      {0, 6, 's'}, {0, 0, 'r'}, {0, 6, 'i'}, {0, 5, 'r'},  // wrong kind
      {0, 9, 's'}, {0, 2, 's'}, {0, 4, 'i'},               // mask bit clear, cell exists
      {0, 11, 'r'}, {0, 13, 's'}, {-1, 0, 's'}, {3, 0, 's'}, {0, 40, 'r'},
  };
  for (const auto& r : refused) {
    bool bGot = r.cKind == 's' ? pList->GetStringCell(r.iRow, r.uCol, &psz)
                : r.cKind == 'i' ? pList->GetIntCell(r.iRow, r.uCol, &u)
                                 : pList->GetRawCell(r.iRow, r.uCol, &u);
    EXPECT_FALSE(bGot) << r.iRow << "," << r.uCol << " " << r.cKind;
  }
  EXPECT_TRUE(pList->HasColumn(0));
  EXPECT_TRUE(pList->HasColumn(10));
  EXPECT_FALSE(pList->HasColumn(9));
  // The mask has 32 bits, so 32 is the first column number without one and must be refused before
  // any shift.
  EXPECT_FALSE(pList->HasColumn(32));
  EXPECT_FALSE(pList->HasColumn(0xFFFFFFFF));
}

TEST_F(TzList, HeaderChecks) {
  const words good = ReadWords(FIXTURE);
  // Guards the direct indexing of the header words below.
  ASSERT_EQ(good.size(), 171u);
  struct row {
    const char* pszWhat;
    // Index of the header word to replace, and its new value. Offsets count words, so 4 still
    // points into the five-word header.
    uint32_t uWord, uValue;
    bool bOpens;
  };
  const row rows[] = {
      {"as made", 0, good[0], true},
      {"text area in the header", 0, 4, false},
      {"cell table in the header", 1, 4, false},
      {"negative rows", 2, 0xFFFFFFFF, false},
      {"no columns", 3, 0, false},
      {"negative columns", 3, 0x80000000, false},
      {"column 0 absent", 4, 0x5EA, false},
      {"table past the end", 2, 16, false},
      {"table size wraps 32 bits", 2, 0x40000000, false},
      {"no rows", 2, 0, true},
  };
  for (const row& r : rows) {
    words w = good;
    w[r.uWord] = r.uValue;
    // With 4 columns the cell count is 0x40000000 * 4 = 2^32, which is 0 in 32 bits and would pass
    // a size check done in that width.
    if (r.uWord == 2 && r.uValue == 0x40000000) w[3] = 4;
    auto pList = OpenWords(w);
    EXPECT_EQ(pList != nullptr, r.bOpens) << r.pszWhat;
  }
  // The header takes 5 * 4 = 20 bytes, so 19 is one too few.
  EXPECT_EQ(OpenWords(good, 19), nullptr);
  EXPECT_EQ(Open(m_root.Path("/missing.bin")), nullptr);

  words empty = good;
  // A table without rows is valid and opens, but even row 0 is then out of range.
  empty[2] = 0;
  auto pEmpty = OpenWords(empty);
  ASSERT_NE(pEmpty, nullptr);
  const wchar_t* psz;
  EXPECT_FALSE(pEmpty->GetStringCell(0, 0, &psz));
}

// A text never runs past the file, and no cell reaches before the texts.
TEST_F(TzList, BadTextCellsReadAsAbsent) {
  // Header, one row of columns 0..14 (all present), then one text "ab".
  words w = {21, 5, 1, 15, 0x7FFF, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 'a', 'b', 0};
  struct row {
    uint32_t uCell;
    bool bTerminated;
    bool bReads;
  };
  const row rows[] = {
      {21, true, true},          {22, true, true},   {20, true, false},  // before the text area
      {23, true, false},         {0xFFFFFFFF, true, false},              // past the end, negative
      {21, false, false},                                                // no terminating 0
  };
  for (const row& r : rows) {
    words f = w;
    // The table starts at word 5, so this is the cell at row 0, column 0.
    f[5] = r.uCell;
    // Leaving out the last word removes the terminating 0 and nothing else.
    auto pList = OpenWords(f, r.bTerminated ? SIZE_MAX : 4 * (w.size() - 1));
    ASSERT_NE(pList, nullptr);
    const wchar_t* psz = nullptr;
    EXPECT_EQ(pList->GetStringCell(0, 0, &psz), r.bReads) << r.uCell;
  }
  auto pList = OpenWords(w);
  uint32_t u = 0;
  // Mask 0x7FFF sets bits 0 to 14 and the row has 15 cells, so column 14 is refused for its
  // number, not for a clear bit or a missing cell.
  EXPECT_TRUE(pList->GetRawCell(0, 12, &u));
  EXPECT_FALSE(pList->GetStringCell(0, 14, reinterpret_cast<const wchar_t**>(&u)));  // column 14 and on: never
  EXPECT_FALSE(pList->GetIntCell(0, 14, &u));
  EXPECT_FALSE(pList->GetRawCell(0, 14, &u));
}

}  // namespace
