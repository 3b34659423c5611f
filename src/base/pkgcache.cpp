/*
 * Keeps package files open in a fixed set of slots, so that repeated reads of a path skip the
 * opening and the directory checks. Acquire returns a cached slot with the cache lock held, and
 * Release gives the lock back, so each successful Acquire needs one Release on the same thread.
 * When the lock is busy, Acquire opens a private heap slot instead, which Release closes and
 * deletes. The item functions wrap this pair, and a running stamp orders the slots by last use.
 */
#include "base/pkgcache.h"

#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <new>

#include "base/xpathdoc.h"

pkgslot vPkgSlots[PKGCACHE_SLOTS];
uint32_t vPkgStamp = 0;
osmutex vPkgCacheLock;

namespace {

void Identify(pkgslot& slot, const struct stat& st) {
  slot.m_uDev = st.st_dev;
  slot.m_uIno = st.st_ino;
  slot.m_iSize = st.st_size;
  slot.m_iMtime = st.st_mtim.tv_sec;
  slot.m_lMtimeNs = st.st_mtim.tv_nsec;
}

// The file at the path is still the one the slot opened.
bool Unchanged(const pkgslot& slot) {
  struct stat st;
  if (stat(slot.m_sPath.c_str(), &st) != 0) return false;
  return st.st_dev == slot.m_uDev && st.st_ino == slot.m_uIno && st.st_size == slot.m_iSize &&
         st.st_mtim.tv_sec == slot.m_iMtime && st.st_mtim.tv_nsec == slot.m_lMtimeNs;
}

void Close(pkgslot& slot) {
  // The reader goes before the file it reads from. Both pointers may be null, so closing a closed
  // slot does no harm.
  delete slot.m_pPackage;
  slot.m_pPackage = nullptr;
  if (slot.m_pFile) fclose(slot.m_pFile);
  slot.m_pFile = nullptr;
  slot.m_sPath = "";
  slot.m_bInUse = 0;
}

// Opens the file and its reader into the slot; false leaves it closed.
bool OpenInto(pkgslot& slot, const char* pszPath) {
  FILE* pFile = fopen(pszPath, "rb");
  if (!pFile) return false;
  // The identity is taken from the open handle, not the path, so it belongs to the file being read
  // even if the path is replaced meanwhile.
  struct stat st;
  package* pPkg = fstat(fileno(pFile), &st) == 0 ? package::Open(pFile) : nullptr;
  if (!pPkg) {
    fclose(pFile);
    return false;
  }
  slot.m_sPath = pszPath;
  slot.m_pFile = pFile;
  slot.m_pPackage = pPkg;
  Identify(slot, st);
  slot.m_bInUse = 1;
  return true;
}

}  // namespace

namespace pkgcache {

// Pointers are reset without closing anything, so the slots must hold no open file at this point.
void Init() {
  for (pkgslot& slot : vPkgSlots) {
    slot.m_uStamp = 0;
    slot.m_bInUse = 0;
    slot.m_bPrivate = 0;
    slot.m_pFile = nullptr;
    slot.m_pPackage = nullptr;
  }
  vPkgStamp = 0;
}

// Takes no lock, unlike Forget: the caller must make sure that no slot is in use.
void CloseAll() {
  for (pkgslot& slot : vPkgSlots) Close(slot);
}

bool Forget() {
  if (!vPkgCacheLock.TryLock()) return false;
  for (pkgslot& slot : vPkgSlots) Close(slot);
  vPkgCacheLock.Unlock();
  return true;
}

pkgslot* Acquire(const char* pszPath) {
  if (!pszPath) return nullptr;
  // The attempt also fails when this thread itself holds a slot, so a nested Acquire gets a
  // private one.
  if (!vPkgCacheLock.TryLock()) {
    // The other thread holds the cache: a handle of our own, cache untouched.
    pkgslot* pPrivate = new (std::nothrow) pkgslot;
    if (!pPrivate) return nullptr;
    if (!OpenInto(*pPrivate, pszPath)) {
      delete pPrivate;
      return nullptr;
    }
    pPrivate->m_bPrivate = 1;
    return pPrivate;
  }
  for (pkgslot& slot : vPkgSlots) {
    if (!slot.m_bInUse || !(slot.m_sPath == pszPath)) continue;
    if (Unchanged(slot)) {
      slot.m_uStamp = vPkgStamp++;
      // The lock stays held on return, which keeps the slot from being closed or reused until
      // Release.
      return &slot;
    }
    Close(slot);  // replaced or rewritten since it was opened
    break;
  }
  pkgslot* pSlot = nullptr;
  for (pkgslot& slot : vPkgSlots) {
    if (!slot.m_bInUse) {
      pSlot = &slot;
      break;
    }
  }
  if (!pSlot) {
    pSlot = &vPkgSlots[0];
    // Ages are differences modulo 2^32, so the order survives a wrap of the counter. At stamp 2, a
    // slot stamped 0xFFFFFFFE has age 4 and one stamped 1 has age 1; the first is evicted.
    for (pkgslot& slot : vPkgSlots)
      if (vPkgStamp - slot.m_uStamp > vPkgStamp - pSlot->m_uStamp) pSlot = &slot;
    Close(*pSlot);
  }
  if (!OpenInto(*pSlot, pszPath)) {
    // The caller gets no slot to release, so the lock must be given back here.
    vPkgCacheLock.Unlock();
    return nullptr;
  }
  pSlot->m_uStamp = vPkgStamp++;
  return pSlot;
}

void Release(pkgslot* pSlot) {
  if (!pSlot) return;
  // A private slot was handed out without the lock; unlocking for it would release a lock it never
  // took.
  if (pSlot->m_bPrivate) {
    Close(*pSlot);
    delete pSlot;
    return;
  }
  vPkgCacheLock.Unlock();
}

bool GetItemCount(const char* pszPath, uint32_t& uCount) {
  pkgslot* pSlot = Acquire(pszPath);
  if (!pSlot) return false;
  uCount = pSlot->m_pPackage->GetItemCount(PKG_SECTION_INDEX);
  Release(pSlot);
  return true;
}

bool ReadItem(const char* pszPath, uint32_t uIndex, uint8_t*& pBuffer, uint32_t& uSize) {
  pkgslot* pSlot = Acquire(pszPath);
  if (!pSlot) return false;
  // The item arrives in a new array of its own, so it outlives the release of the slot.
  bool bOk = pSlot->m_pPackage->ReadItem(PKG_SECTION_INDEX, uIndex, pBuffer, uSize, PKG_ITEM_MAX);
  Release(pSlot);
  return bOk;
}

bool HasItems(const char* pszPath) {
  pkgslot* pSlot = Acquire(pszPath);
  if (!pSlot) return false;
  uint32_t uOffset, uSize;
  // This reads just the directory entry of item 0, not its data, and fails for an empty index.
  bool bOk = pSlot->m_pPackage->LocateItem(PKG_SECTION_INDEX, 0, uOffset, uSize);
  Release(pSlot);
  return bOk;
}

// The item is read through the cache like any other and parsed after the
// slot is released, so the lock is never held while the XML is parsed.
bool Validate(const char* pszPath) {
  uint8_t* pData = nullptr;
  uint32_t uSize = 0;
  // Only item 0 is examined; the others do not affect the result.
  if (!ReadItem(pszPath, 0, pData, uSize)) return false;
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::FromMemory(pData, uSize));
  delete[] pData;
  return pDoc != nullptr;
}

}  // namespace pkgcache
