// Cache of open package files: up to six packages stay open with their
// readers, keyed by path, so that reading many items of one file in a row
// opens it and checks its directories once. One mutex, only ever tried,
// guards the slots; a caller that finds it busy (the other thread is
// reading) works on a private handle of its own and leaves the cache alone.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include "base/latin1str.h"
#include "base/osmutex.h"
#include "base/package.h"

constexpr uint32_t PKGCACHE_SLOTS = 6;
constexpr uint32_t PKG_ITEM_MAX = 0x100000;  // the largest item the cache reads

struct pkgslot {
  uint32_t m_uStamp = 0;   // use counter at the slot's last use
  uint8_t m_bInUse = 0;    // holds an open package
  uint8_t m_bPrivate = 0;  // a private handle, freed after its one use
  latin1str m_sPath;       // compared byte-wise
  FILE* m_pFile = nullptr;
  package* m_pPackage = nullptr;
  // Identity of the file when it was opened: a file replaced or rewritten
  // since is opened again rather than served from the old handle.
  dev_t m_uDev = 0;
  ino_t m_uIno = 0;
  off_t m_iSize = 0;
  time_t m_iMtime = 0;
  long m_lMtimeNs = 0;
};

extern pkgslot vPkgSlots[PKGCACHE_SLOTS];
extern uint32_t vPkgStamp;
extern osmutex vPkgCacheLock;

namespace pkgcache {

void Init();
// Closes every slot; at shut-down, after the image library has stopped.
void CloseAll();
// Closes every cached slot when the cache is free, so packages of a folder
// that was replaced are opened afresh; false when the other thread held it
// (its slots are still checked against the files at their next use).
bool Forget();

// Number of indexed items of the package at the path.
bool GetItemCount(const char* pszPath, uint32_t& uCount);
// Indexed item uIndex into a new[] array the caller owns; false when the
// package cannot be opened, the index is out of range, the item is larger
// than PKG_ITEM_MAX or it cannot be read.
bool ReadItem(const char* pszPath, uint32_t uIndex, uint8_t*& pBuffer, uint32_t& uSize);
// The package at the path can locate indexed item 0.
bool HasItems(const char* pszPath);
// Indexed item 0 of the package at the path parses as an XML document.
bool Validate(const char* pszPath);

// A slot holding the open package (the lock held for a cached slot), or null.
pkgslot* Acquire(const char* pszPath);
void Release(pkgslot* pSlot);

}  // namespace pkgcache
