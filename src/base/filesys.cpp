// 64-bit file offsets: directory positions and file sizes of large file
// systems would otherwise overflow on the 32-bit target.
#define _FILE_OFFSET_BITS 64

#include "base/filesys.h"

#include <dirent.h>
#include <errno.h>
#include <mntent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>


namespace {

const uint32_t FSDIR_TABLE_CNT = 13;
const char USB_MOUNT[] = "/usb";
const char MOUNT_TABLE[] = "/etc/mtab";
const uint32_t DIR_PATH_MAX = 255;

// Indexed by the FSDIR_ kind, so the order must match the enum in the header. FSDIR_EXE (13) has
// no row here; callers have to deal with it before they look anything up.
const char* const INSTALLED[FSDIR_TABLE_CNT] = {
    "/usr/quorlo",           "/usr/quorlo/images",         "/var/quorlo/images/brands", "/usr/quorlo/custom",
    "/var/quorlo/ss",        "/var/quorlo",                "/usr/quorlo/images/flags",  "/var/quorlo/images/flavors",
    "/var/quorlo/brands",    "/var/quorlo/flavors",        "/etc/quorlo",               "/var/quorlo",
    "/sources",
};
// Same index as INSTALLED, but joined behind USB_MOUNT: FSDIR_SCREENSAVER is "/var/quorlo/ss" when
// installed and "/usb/images/ss" on the stick.
const char* const ON_STICK[FSDIR_TABLE_CNT] = {
    "", "/images", "/images/brands", "/custom", "/images/ss", "", "/images/flags", "/images/flavors",
    "/brands", "/flavors", "", "/images", "",
};

int SystemMount(const char* pszDevice, const char* pszTarget, const char* pszType) {
  return mount(pszDevice, pszTarget, pszType, 0, "");
}
int SystemUnmount(const char* pszTarget) { return umount(pszTarget); }
const filesys::mountops SYSTEM_MOUNT_OPS = {SystemMount, SystemUnmount};

struct fsstate {
  uint8_t m_bMounted = 0;
  widestr m_sBoardUsbPart;  // as the board description gave it
  widestr m_sUsbPart;       // the one taken at UsbInit
  char m_szExe[256] = {};
  // Size of m_pPath in bytes, terminating 0 included; the two change together.
  uint32_t m_uPathCap = 0;
  char* m_pPath = nullptr;
  widestr m_sPathW;
  filesys::mountops m_mount = SYSTEM_MOUNT_OPS;
  // FreePathBuffer works on vFs and not on this object, so the type fits only that single
  // instance.
  ~fsstate() { filesys::FreePathBuffer(); }
};
fsstate vFs;

const char* RootPrefix() {
  const char* psz = getenv("QUORLO_ROOT");
  return (psz && *psz) ? psz : "";
}

// The program's path, read once it can be; empty until then.
const char* ExePath() {
  if (vFs.m_szExe[0] == 0) {
    ssize_t iLen = readlink("/proc/self/exe", vFs.m_szExe, sizeof(vFs.m_szExe));
    // readlink adds no terminating 0 and cuts long paths silently. A result of 256 may therefore
    // be cut and is refused, while 255 still leaves room for the 0. After a failure the text stays
    // empty and the next call tries again.
    if (iLen >= 1 && iLen <= 255)
      vFs.m_szExe[iLen] = 0;
    else
      vFs.m_szExe[0] = 0;
  }
  return vFs.m_szExe;
}

// Root prefix, then the kind's place, installed or on the stick.
void GetBase(uint32_t uKind, bool bOnUsb, const char*& pszRoot, const char*& pszUsb, const char*& pszPlace) {
  pszRoot = RootPrefix();
  pszUsb = bOnUsb ? USB_MOUNT : "";
  pszPlace = bOnUsb ? ON_STICK[uKind] : INSTALLED[uKind];
}

// Bytes BuildPath will write for the same arguments, terminating 0 included; the two must change
// together. Kind 4 installed with file "a.png" and no root prefix gives 14 + 1 + (1 + 5) = 21, the
// size of "/var/quorlo/ss/a.png" with its 0.
size_t PathLength(uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb) {
  const char *pszRoot, *pszUsb, *pszPlace;
  GetBase(uKind, bOnUsb, pszRoot, pszUsb, pszPlace);
  size_t uLen = strlen(pszRoot) + strlen(pszUsb) + strlen(pszPlace) + 1;
  if (pszDir) uLen += 1 + widestr::EncodeUtf8(pszDir, nullptr);
  if (pszFile) uLen += 1 + widestr::EncodeUtf8(pszFile, nullptr);
  return uLen;
}

// pOut must hold at least PathLength bytes for the same arguments, as nothing is checked here. A
// null dir or file is left out together with its slash.
void BuildPath(char* pOut, uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb) {
  const char *pszRoot, *pszUsb, *pszPlace;
  GetBase(uKind, bOnUsb, pszRoot, pszUsb, pszPlace);
  // stpcpy returns the address of the 0 it wrote, so each piece starts on top of the previous
  // terminator.
  char* p = stpcpy(stpcpy(stpcpy(pOut, pszRoot), pszUsb), pszPlace);
  if (pszDir) {
    *p++ = '/';
    p += widestr::EncodeUtf8(pszDir, p);
  }
  if (pszFile) {
    *p++ = '/';
    p += widestr::EncodeUtf8(pszFile, p);
  }
  *p = 0;
}

// Runs a program with its arguments in a child process and waits for it.
bool RunChild(const char* const* apszArgv) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // No shell is involved, so spaces and special characters in a path reach the program
    // unchanged.
    execv(apszArgv[0], const_cast<char* const*>(apszArgv));
    // Reached only when execv fails. _exit keeps the child from running the parent's exit handlers
    // and flushing its copied stdio buffers; status 1 makes the parent return false.
    _exit(1);
  }
  int iStatus = 0;
  pid_t got;
  // A signal handler can interrupt the wait; without the retry the child would be left unreaped
  // and its result lost.
  do {
    got = waitpid(pid, &iStatus, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid) return false;
  // A child killed by a signal did not exit normally and counts as a failure.
  return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

// Walks one directory. Between calls m_szPath holds the directory without a trailing slash; Next
// borrows its tail to build an entry's full path. Once the end is reached, m_bValid stays 0 and
// further calls return false without reading.
class DirItt : public filesysdiritt {
 public:
  DirItt() : m_pDir(nullptr), m_bValid(0), m_szPath{}, m_uPathLen(0) {}
  ~DirItt() override {
    if (m_pDir) closedir(m_pDir);
  }

  bool Open(const char* pszPath) {
    size_t uLen = strlen(pszPath);
    if (uLen > DIR_PATH_MAX) return false;
    memcpy(m_szPath, pszPath, uLen + 1);
    // Next adds its own slash. For "/" the stored length becomes 0, so an entry still comes out as
    // "/name".
    if (uLen > 0 && m_szPath[uLen - 1] == '/') m_szPath[--uLen] = 0;
    m_uPathLen = static_cast<uint32_t>(uLen);
    m_pDir = opendir(pszPath);
    if (!m_pDir) return false;
    m_bValid = 1;
    return true;
  }

  // Nothing is filtered, so "." and ".." are returned as well when the file system lists them; a
  // caller that descends must skip them.
  bool Next(widestr& sName, bool& bIsDir) override {
    while (m_bValid) {
      struct dirent* pEnt = readdir(m_pDir);
      if (!pEnt) {
        m_bValid = 0;
        break;
      }
      if (pEnt->d_type != DT_UNKNOWN) {
        sName = widestr::FromUtf8(pEnt->d_name);
        bIsDir = pEnt->d_type == DT_DIR;
        return true;
      }
      // No entry type: ask the file system, links followed.
      size_t uName = strlen(pEnt->d_name);
      // Entries whose full path would exceed 255 characters are passed over: a directory path of
      // 200 leaves 54 for the name.
      if (m_uPathLen + 1 + uName > DIR_PATH_MAX) continue;
      m_szPath[m_uPathLen] = '/';
      memcpy(m_szPath + m_uPathLen + 1, pEnt->d_name, uName + 1);
      struct stat st;
      int iErr = stat(m_szPath, &st);
      // Cut back to the bare directory before the result is looked at, so that a skipped entry
      // leaves the path ready for the next one.
      m_szPath[m_uPathLen] = 0;
      if (iErr != 0) continue;
      sName = widestr::FromUtf8(pEnt->d_name);
      bIsDir = S_ISDIR(st.st_mode);
      return true;
    }
    return false;
  }

 private:
  DIR* m_pDir;
  uint8_t m_bValid;
  char m_szPath[DIR_PATH_MAX + 1];
  uint32_t m_uPathLen;
};

// Accepts anything that exists and is not a directory, so an ordinary file passes too.
bool IsDeviceNode(const char* pszPath) {
  struct stat st;
  return pszPath && stat(pszPath, &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

namespace filesys {

utf8str RootedPath(const char* pszPath) {
  const char* pszRoot = RootPrefix();
  if (!pszPath || pszPath[0] != '/' || !*pszRoot) return utf8str(pszPath);
  return utf8str(pszRoot) + pszPath;
}

const char* GetPath(uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb) {
  // Must come before the table lookup. Dir, file and bOnUsb have no effect for this kind, and the
  // result lies in m_szExe instead of the shared buffer.
  if (uKind == FSDIR_EXE) {
    const char* pszExe = ExePath();
    return *pszExe ? pszExe : nullptr;
  }
  if (uKind > FSDIR_EXE) return nullptr;
  size_t uLen = PathLength(uKind, pszDir, pszFile, bOnUsb);
  // The buffer only grows, and its old text need not be kept because BuildPath writes the whole
  // path anew. FreePathBuffer also zeroes the capacity, so after a failed allocation the next call
  // simply tries again.
  if (uLen > vFs.m_uPathCap) {
    FreePathBuffer();
    vFs.m_pPath = new (std::nothrow) char[uLen];
    if (!vFs.m_pPath) return nullptr;
    vFs.m_uPathCap = static_cast<uint32_t>(uLen);
  }
  BuildPath(vFs.m_pPath, uKind, pszDir, pszFile, bOnUsb);
  return vFs.m_pPath;
}

char* NewPath(uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb) {
  if (uKind == FSDIR_EXE) {
    const char* pszExe = ExePath();
    if (!*pszExe) return nullptr;
    char* pCopy = new (std::nothrow) char[strlen(pszExe) + 1];
    if (pCopy) strcpy(pCopy, pszExe);
    return pCopy;
  }
  if (uKind > FSDIR_EXE) return nullptr;
  char* pOut = new (std::nothrow) char[PathLength(uKind, pszDir, pszFile, bOnUsb)];
  if (pOut) BuildPath(pOut, uKind, pszDir, pszFile, bOnUsb);
  return pOut;
}

const widestr& GetPathW(uint32_t uKind, const wchar_t* pszDir, const wchar_t* pszFile, bool bOnUsb) {
  if (uKind == FSDIR_EXE) {
    vFs.m_sPathW = GetExePathW();
    return vFs.m_sPathW;
  }
  if (uKind > FSDIR_EXE) {
    vFs.m_sPathW = widestr();
    return vFs.m_sPathW;
  }
  const char *pszRoot, *pszUsb, *pszPlace;
  GetBase(uKind, bOnUsb, pszRoot, pszUsb, pszPlace);
  // The root comes from the environment and may hold UTF-8; the table texts are plain ASCII, for
  // which Latin-1 decoding is enough.
  widestr s = widestr::FromUtf8(pszRoot);
  s += widestr::FromLatin1(pszUsb);
  s += widestr::FromLatin1(pszPlace);
  if (pszDir) {
    s += L"/";
    s += pszDir;
  }
  if (pszFile) {
    s += L"/";
    s += pszFile;
  }
  // Stored only after the whole path is built, so dir or file may point into the text returned by
  // the previous call.
  vFs.m_sPathW = s;
  return vFs.m_sPathW;
}

const wchar_t* GetExePathW() {
  static widestr sExe;
  // Cached once it is non-empty; until then each call asks ExePath again.
  if (sExe.GetLength() == 0) sExe = widestr::FromUtf8(ExePath());
  return sExe.c_str();
}

void FreePathBuffer() {
  delete[] vFs.m_pPath;
  vFs.m_pPath = nullptr;
  vFs.m_uPathCap = 0;
}

bool IsFile(const char* pszPath) {
  struct stat st;
  return pszPath && stat(pszPath, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsDir(const char* pszPath) {
  struct stat st;
  return pszPath && stat(pszPath, &st) == 0 && S_ISDIR(st.st_mode);
}

// "--" ends the options, so a path that starts with "-" stays an operand.
bool CopyFile(const char* pszDst, const char* pszSrc) {
  if (!pszDst || !pszSrc) return false;
  const char* const apszArgv[] = {"/bin/cp", "--", pszSrc, pszDst, nullptr};
  return RunChild(apszArgv);
}

// When the destination is an existing directory, cp places the source inside it under its own name
// instead of merging the two.
bool CopyTree(const char* pszDst, const char* pszSrc) {
  if (!pszDst || !pszSrc) return false;
  const char* const apszArgv[] = {"/bin/cp", "-r", "-f", "--", pszSrc, pszDst, nullptr};
  return RunChild(apszArgv);
}

bool DeleteTree(const char* pszPath) {
  if (!pszPath || !*pszPath || strcmp(pszPath, "/") == 0) return false;
  const char* const apszArgv[] = {"/bin/rm", "-rf", "--", pszPath, nullptr};
  return RunChild(apszArgv);
}

bool DeleteFile(const char* pszPath) { return pszPath && unlink(pszPath) == 0; }

void Sync() { sync(); }

filesysdiritt* OpenDir(const char* pszPath) {
  if (!pszPath) return nullptr;
  DirItt* pItt = new DirItt;
  if (!pItt->Open(pszPath)) {
    delete pItt;
    return nullptr;
  }
  return pItt;
}

void SetUsbPartition(const widestr& sDevice) { vFs.m_sBoardUsbPart = sDevice; }

void UsbInit() {
  vFs.m_bMounted = 0;
  // The working copy stays fixed until the next UsbInit, so a later SetUsbPartition does not
  // change the device UsbPoll is watching.
  vFs.m_sUsbPart = vFs.m_sBoardUsbPart;
}

// Acts on changes only: one mount call when the device node appears, one unmount call when it
// goes. m_bMounted records that the mount was requested; IsUsbMounted asks the mount table
// instead.
void UsbPoll() {
  if (vFs.m_bMounted) {
    if (IsDeviceNode(utf8str(vFs.m_sUsbPart.c_str()))) return;
    vFs.m_bMounted = 0;
    vFs.m_mount.pfnUnmount(RootedPath(USB_MOUNT));
  } else if (vFs.m_sUsbPart.GetLength() > 0) {
    if (!IsDeviceNode(utf8str(vFs.m_sUsbPart.c_str()))) return;
    vFs.m_bMounted = 1;
    vFs.m_mount.pfnMount(utf8str(vFs.m_sUsbPart.c_str()), RootedPath(USB_MOUNT), "vfat");
  }
}

void UsbShutdown() {
  if (vFs.m_bMounted) vFs.m_mount.pfnUnmount(RootedPath(USB_MOUNT));
}

bool IsUsbMounted() {
  utf8str sTable = RootedPath(MOUNT_TABLE);
  utf8str sMount = RootedPath(USB_MOUNT);
  FILE* pTable = setmntent(sTable, "r");
  if (!pTable) return false;
  bool bFound = false;
  while (struct mntent* pEnt = getmntent(pTable)) {
    // Leaves the loop instead of returning, so endmntent closes the table on this path too.
    if (strcmp(pEnt->mnt_dir, sMount) == 0) {
      bFound = true;
      break;
    }
  }
  endmntent(pTable);
  return bFound;
}

// Applies from the next call on: if the stick is mounted at that moment, its unmount goes to the
// new functions.
void SetMountOps(const mountops& ops) { vFs.m_mount = ops; }
const mountops& GetSystemMountOps() { return SYSTEM_MOUNT_OPS; }

}  // namespace filesys
