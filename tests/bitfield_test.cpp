/*
 * Exercises a set of bits kept in 32-bit words that grows on demand. The tests reach into the word
 * array directly, through a helper that grows it and sets a bit, and then compare word counts, bit
 * searches and counts.
 */
#include "bitfield.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bit 37 lives in word 1 at position 5. The array must grow before the write, since a fresh set
// may not have that word.
void SetBit(bitfield& bf, uint32_t uBit) {
  if (uBit / 32 >= bf.m_uWords) bf.GrowToWord(uBit / 32);
  bf.m_pdwWords[uBit / 32] |= 1u << (uBit % 32);
}

}  // namespace

TEST(BitField, GrowthSteps) {
  // The argument is a word index, not a count, and the size doubles from 2 until the index fits:
  // word 5 gives 8 words and word 33 gives 64. In the row {2, 4, 8} the first call makes 4 words
  // and the second doubles them.
  struct {
    uint32_t uStart;  // word grown to first (none when ~0u)
    uint32_t uWord;
    uint32_t uWords;
  } const aCase[] = {
      {~0u, 0, 2}, {~0u, 1, 2}, {~0u, 2, 4}, {~0u, 5, 8}, {2, 4, 8}, {2, 3, 4}, {0, 2, 4}, {~0u, 33, 64},
  };
  for (const auto& c : aCase) {
    bitfield bf;
    if (c.uStart != ~0u) bf.GrowToWord(c.uStart);
    bf.GrowToWord(c.uWord);
    EXPECT_EQ(bf.m_uWords, c.uWords) << c.uStart << " then " << c.uWord;
  }
}

TEST(BitField, GrowingKeepsBitsAndZeroesNewWords) {
  bitfield bf;
  bf.GrowToWord(3);
  bf.m_pdwWords[0] = 0xDEADBEEF;
  bf.m_pdwWords[3] = 0x80000001;
  bf.GrowToWord(4);
  ASSERT_EQ(bf.m_uWords, 8u);
  EXPECT_EQ(bf.m_pdwWords[0], 0xDEADBEEFu);
  EXPECT_EQ(bf.m_pdwWords[3], 0x80000001u);
  for (uint32_t u = 4; u < 8; ++u) EXPECT_EQ(bf.m_pdwWords[u], 0u);
  // Asking for a word that is already there must not shrink the array.
  bf.GrowToWord(2);
  EXPECT_EQ(bf.m_uWords, 8u);
}

TEST(BitField, FindAndCount) {
  struct {
    std::vector<uint32_t> vBits;
    uint32_t uFirst, uLast;
  } const aCase[] = {
      {{37}, 37, 37}, {{3, 70}, 3, 70}, {{0}, 0, 0}, {{31, 32}, 31, 32}, {{127, 5, 64}, 5, 127},
  };
  for (const auto& c : aCase) {
    bitfield bf;
    // The bits may be set in any order; 127, 5, 64 still gives 5 as first and 127 as last.
    for (uint32_t uBit : c.vBits) SetBit(bf, uBit);
    uint32_t uFirst = ~0u, uLast = ~0u;
    EXPECT_TRUE(bf.FindFirstSet(uFirst));
    EXPECT_TRUE(bf.FindLastSet(uLast));
    EXPECT_EQ(uFirst, c.uFirst);
    EXPECT_EQ(uLast, c.uLast);
    EXPECT_EQ(bf.CountSet(), c.vBits.size());
  }
}

TEST(BitField, EmptyAndClearedSetsHaveNoBits) {
  bitfield bf;
  // A search that finds nothing must leave this value alone, which the last check confirms.
  uint32_t uIndex = 7;
  EXPECT_EQ(bf.CountSet(), 0u);
  EXPECT_FALSE(bf.FindFirstSet(uIndex));
  EXPECT_FALSE(bf.FindLastSet(uIndex));
  bf.ClearAll();
  SetBit(bf, 100);
  SetBit(bf, 1);
  bf.ClearAll();
  // Bit 100 is in word 3, hence 4 words. Clearing zeroes the bits but keeps the size.
  EXPECT_EQ(bf.m_uWords, 4u);
  EXPECT_EQ(bf.CountSet(), 0u);
  EXPECT_FALSE(bf.FindFirstSet(uIndex));
  EXPECT_FALSE(bf.FindLastSet(uIndex));
  EXPECT_EQ(uIndex, 7u);
}
