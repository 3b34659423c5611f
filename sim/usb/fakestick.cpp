/*
 * Replaces mounting with edits to a text table. Install hands FakeMount and FakeUnmount to the
 * file layer; from then on a mount checks the content of the device node and appends a line to the
 * rooted mount table, and an unmount removes it again. Both log to vCalls, which lasts until
 * ClearCalls, even across Uninstall.
 */
#include "usb/fakestick.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "base/filesys.h"

namespace {

std::vector<usbsim::mountcall> vCalls;

std::string TablePath() { return filesys::RootedPath("/etc/mtab").c_str(); }

// Mount-table fields escape blanks and backslashes as octal.
std::string Escape(const std::string& s) {
  // A blank becomes \040 and a backslash \134, so a path stays one field and lines can be split at
  // blanks.
  std::string sOut;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      char sz[8];
      snprintf(sz, sizeof(sz), "\\%03o", static_cast<unsigned char>(c));
      sOut += sz;
    } else {
      sOut += c;
    }
  }
  return sOut;
}

// A missing file reads as empty, which lets the first mount start a new table and makes a pulled
// device node fail the content check.
std::string ReadAll(const std::string& sPath) {
  std::string s;
  FILE* p = fopen(sPath.c_str(), "rb");
  if (!p) return s;
  char ab[1024];
  size_t n;
  while ((n = fread(ab, 1, sizeof(ab), p)) > 0) s.append(ab, n);
  fclose(p);
  return s;
}

bool WriteAll(const std::string& sPath, const std::string& s) {
  FILE* p = fopen(sPath.c_str(), "wb");
  if (!p) return false;
  bool bOk = fwrite(s.data(), 1, s.size(), p) == s.size();
  return fclose(p) == 0 && bOk;
}

int FakeMount(const char* pszDevice, const char* pszTarget, const char* pszType) {
  // Logged before the check, so refused mounts show up in Calls too.
  vCalls.push_back({true, pszDevice, pszTarget, pszType});
  if (ReadAll(pszDevice).compare(0, 4, "vfat") != 0) {
    errno = EINVAL;
    return -1;
  }
  std::string sTable = ReadAll(TablePath());
  sTable += Escape(pszDevice) + " " + Escape(pszTarget) + " " + pszType + " rw 0 0\n";
  return WriteAll(TablePath(), sTable) ? 0 : -1;
}

int FakeUnmount(const char* pszTarget) {
  vCalls.push_back({false, "", pszTarget, ""});
  std::string sTable = ReadAll(TablePath());
  std::string sKeep;
  // The blanks on both sides force a whole-field match: /mnt/usb does not match /mnt/usb2. The
  // device starts the line without a blank before it, so it is not matched.
  std::string sField = " " + Escape(pszTarget) + " ";
  bool bFound = false;
  size_t uPos = 0;
  while (uPos < sTable.size()) {
    size_t uEnd = sTable.find('\n', uPos);
    // For a last line without a newline, this makes the substring run to the end of the table and
    // the loop stop after it.
    if (uEnd == std::string::npos) uEnd = sTable.size() - 1;
    std::string sLine = sTable.substr(uPos, uEnd + 1 - uPos);
    if (sLine.find(sField) != std::string::npos)
      bFound = true;
    else
      sKeep += sLine;
    uPos = uEnd + 1;
  }
  if (!bFound) {
    errno = EINVAL;
    return -1;
  }
  return WriteAll(TablePath(), sKeep) ? 0 : -1;
}

}  // namespace

namespace usbsim {

void Install() { filesys::SetMountOps({FakeMount, FakeUnmount}); }

void Uninstall() { filesys::SetMountOps(filesys::GetSystemMountOps()); }

bool Insert(const std::string& sDeviceNode, bool bMountable) {
  return WriteAll(sDeviceNode, bMountable ? "vfat" : "ntfs");
}

// Removes just the node; its line in the mount table stays until an unmount.
bool Pull(const std::string& sDeviceNode) { return unlink(sDeviceNode.c_str()) == 0; }

const std::vector<mountcall>& Calls() { return vCalls; }
void ClearCalls() { vCalls.clear(); }

}  // namespace usbsim
