/*
 * Walks the stick's root once, from the listing the constructor opens; a finder cannot rewind, so
 * a second pass over the packages needs a new finder.
 */
#include "pages/updatefinder.h"

#include "base/util.h"

updatefinder::updatefinder() : m_pDir(filesys::OpenDir(filesys::GetPath(FSDIR_DATA, nullptr, nullptr, true))) {}

updatefinder::~updatefinder() { delete m_pDir; }

bool updatefinder::Next(widestr& sName) {
  if (!m_pDir) return false;
  widestr sEntry;
  bool bIsDir = false;
  while (m_pDir->Next(sEntry, bIsDir)) {
    if (bIsDir) continue;
    if (util::GetExtension(sEntry.c_str()) == L"update") {
      sName = sEntry;
      return true;
    }
  }
  return false;
}
