// Paths, files, directories and the USB stick. Every file of the system is
// named through one table of directory kinds, so that the same document can
// be addressed in its installed place or in the matching place on the stick
// (mounted at "/usb" as vfat while its partition's device node exists).
//
// Host runs and tests set QUORLO_ROOT: every absolute path built here is then
// taken below that directory (RootedPath is the one seam for it).
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "base/utf8str.h"
#include "base/widestr.h"

enum {
  FSDIR_INSTALL = 0,
  FSDIR_IMAGES = 1,
  FSDIR_BRANDIMAGES = 2,
  FSDIR_CUSTOM = 3,
  FSDIR_SCREENSAVER = 4,
  FSDIR_DATA = 5,
  FSDIR_FLAGS = 6,
  FSDIR_FLAVORIMAGES = 7,
  FSDIR_BRANDS = 8,
  FSDIR_FLAVORS = 9,
  FSDIR_CONFIG = 10,
  FSDIR_DATAIMAGES = 11,
  FSDIR_SOURCES = 12,
  FSDIR_EXE = 13,
};

class filesysdiritt {
 public:
  virtual ~filesysdiritt() {}
  // The next entry's name (UTF-8 decoded) and kind; false at the end.
  virtual bool Next(widestr& sName, bool& bIsDir) = 0;
};

namespace filesys {

// The path below QUORLO_ROOT when that is set and the path is absolute; the
// path unchanged otherwise.
utf8str RootedPath(const char* pszPath);

// Path of a file of a directory kind; dir and file may be null. The result
// lies in one shared buffer valid until the next call; null for a kind above
// 13 or an unreadable program path. Characters are encoded as UTF-8.
const char* GetPath(uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb);
// The same in a new array the caller frees with delete[].
char* NewPath(uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb);
// The same as wide text in one shared string; empty for an invalid kind.
const widestr& GetPathW(uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb);
// The program's own path; empty when it cannot be read.
const wchar_t* GetExePathW();
// Frees GetPath's buffer; also done at process exit.
void FreePathBuffer();

bool IsFile(const char* pszPath);
bool IsDir(const char* pszPath);
// Each runs /bin/cp or /bin/rm in a child process and waits for it; true when
// it exited normally with status 0. Destination first.
bool CopyFile(const char* pszDst, const char* pszSrc);
bool CopyTree(const char* pszDst, const char* pszSrc);
// Refuses an empty path and "/".
bool DeleteTree(const char* pszPath);
bool DeleteFile(const char* pszPath);
void Sync();

// New iterator before the first entry, or null when the path is longer than
// 255 characters or cannot be opened. Deleted through the base class.
filesysdiritt* OpenDir(const char* pszPath);

// The device node of the stick's partition: the board description hands
// over its setting "usbpart" whenever it loads (empty: no stick), and
// UsbInit takes what was handed over last.
void SetUsbPartition(const widestr& sDevice);
void UsbInit();
void UsbPoll();
void UsbShutdown();
// True when "/usb" is a mount point according to "/etc/mtab".
bool IsUsbMounted();

// The mount and unmount calls of the stick; the USB stand-in replaces them.
struct mountops {
  int (*pfnMount)(const char* pszDevice, const char* pszTarget, const char* pszType);
  int (*pfnUnmount)(const char* pszTarget);
};
void SetMountOps(const mountops& ops);
const mountops& GetSystemMountOps();

}  // namespace filesys
