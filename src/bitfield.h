// Growable set of bits: valve masks and item-index masks of any width.
//
// Bit i is bit (i mod 32) of word i / 32. Users grow the set to the word they
// need with GrowToWord and then set, clear and test bits in m_pdwWords
// directly; a bit of a word that does not exist reads as 0.
#pragma once

#include <stdint.h>

class bitfield {
 public:
  bitfield();
  ~bitfield();
  bitfield(const bitfield&) = delete;
  bitfield& operator=(const bitfield&) = delete;

  // Makes word uWord exist; new words are 0. Nothing when it exists already.
  void GrowToWord(uint32_t uWord);
  void ClearAll();
  uint32_t CountSet() const;
  // Lowest / highest set bit; false when no bit is set.
  bool FindFirstSet(uint32_t& uIndex) const;
  bool FindLastSet(uint32_t& uIndex) const;

  uint32_t* m_pdwWords;  // null while nothing was grown
  uint32_t m_uWords;
};
