// vppArray: growable array of owned object pointers.
//
// Indexing past the end grows the array and fills the new slots with null,
// so an index always names the same slot and callers test slots for null.
// The array deletes the objects it holds; it never shrinks and never moves
// an object to another index. A slot array that cannot be had ends the
// process through the assertion handler ("vppArray"), as it would the
// moment the missing slot were used.
#pragma once

#include <stdint.h>

#include <new>

#include "base/dbg.h"

template <class T>
class vppArray {
 public:
  vppArray() : m_ppData(new (std::nothrow) T*[INITIAL_CAPACITY]), m_uCapacity(INITIAL_CAPACITY), m_uCount(0) {
    if (!m_ppData) dbg::AssertFail("vppArray", __FILE__, __LINE__);
  }
  ~vppArray() {
    DeleteElements();
    delete[] m_ppData;
  }
  vppArray(const vppArray&) = delete;
  vppArray& operator=(const vppArray&) = delete;

  // Slot uIndex; an index at or past Count grows the array to reach it.
  T*& operator[](uint32_t uIndex) {
    if (uIndex >= m_uCount) Grow(uIndex);
    return m_ppData[uIndex];
  }
  uint32_t Count() const { return m_uCount; }
  uint32_t GetCapacity() const { return m_uCapacity; }

  void Append(T* pElement) { (*this)[m_uCount] = pElement; }
  // Deletes the object at uIndex and stores pElement there. Storing the
  // object the slot already holds keeps it.
  void Replace(uint32_t uIndex, T* pElement) {
    T*& pSlot = (*this)[uIndex];
    if (pSlot == pElement) return;
    delete pSlot;
    pSlot = pElement;
  }
  // Deletes the object at uIndex and leaves the slot null; Count is unchanged.
  void Remove(uint32_t uIndex) {
    if (uIndex >= m_uCount) return;
    delete m_ppData[uIndex];
    m_ppData[uIndex] = nullptr;
  }
  // Deletes every object and empties the array; the slots stay allocated.
  void DeleteAll() {
    DeleteElements();
    m_uCount = 0;
  }

  static constexpr uint32_t INITIAL_CAPACITY = 10;

 private:
  void DeleteElements() {
    for (uint32_t u = 0; u < m_uCount; ++u) {
      delete m_ppData[u];
      m_ppData[u] = nullptr;
    }
  }

  void Grow(uint32_t uIndex) {
    if (uIndex >= m_uCapacity) {
      uint32_t uCapacity = m_uCapacity;
      while (uCapacity <= uIndex) {
        if (uCapacity > 0x7FFFFFFFu) dbg::AssertFail("vppArray", __FILE__, __LINE__);
        uCapacity *= 2;
      }
      T** ppNew = new (std::nothrow) T*[uCapacity];
      if (!ppNew || !m_ppData) dbg::AssertFail("vppArray", __FILE__, __LINE__);
      for (uint32_t u = 0; u < m_uCount; ++u) ppNew[u] = m_ppData[u];
      delete[] m_ppData;
      m_ppData = ppNew;
      m_uCapacity = uCapacity;
    }
    for (uint32_t u = m_uCount; u <= uIndex; ++u) m_ppData[u] = nullptr;
    m_uCount = uIndex + 1;
  }

  T** m_ppData;
  uint32_t m_uCapacity;
  uint32_t m_uCount;
};
