// The update packages on the stick: the entries of the stick's root that are
// not directories and whose extension, in lower case, is "update", in
// directory order. One finder for the data management page and the software
// update pages.
#pragma once

#include "base/filesys.h"
#include "base/widestr.h"

class updatefinder {
 public:
  updatefinder();
  ~updatefinder();
  updatefinder(const updatefinder&) = delete;
  updatefinder& operator=(const updatefinder&) = delete;

  // The next package's bare name; false at the end or when the stick's root
  // cannot be read.
  bool Next(widestr& sName);

 private:
  filesysdiritt* m_pDir;
};
