/*
 * Builds and reads back the fake sysfs tree, translating each absolute path through
 * filesys::RootedPath before touching the disk. Plain files are rewritten whole by WriteRooted,
 * while the two GPIO control files are FIFOs whose open descriptors live in vFifos. Read looks in
 * that map first and falls back to the plain file. MakeGpioControl therefore has to run before the
 * program writes to the control files.
 */
#include "sysfs/fakesysfs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "base/filesys.h"

namespace {

// The descriptor kept open on one FIFO and the bytes drained from it so far. The map key is the
// path without the root prefix, as callers pass it to Read.
struct fifo {
  int m_iFd;
  std::string m_sSeen;
};
std::map<std::string, fifo> vFifos;

bool MakeFifo(const std::string& sPath) {
  std::string sFull = filesys::RootedPath(sPath.c_str()).c_str();
  for (size_t uPos = 1; (uPos = sFull.find('/', uPos)) != std::string::npos; ++uPos)
    mkdir(sFull.substr(0, uPos).c_str(), 0777);
  // An existing node makes mkfifo fail, so the control files need a tree that does not hold them
  // yet.
  if (mkfifo(sFull.c_str(), 0666) != 0) return false;
  // Opening read-write succeeds without a peer and keeps a reader present for the program's
  // writes. O_NONBLOCK lets Read stop when the FIFO is empty instead of waiting.
  int iFd = open(sFull.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (iFd < 0) return false;
  vFifos[sPath] = {iFd, ""};
  return true;
}

std::string Rooted(const std::string& sPath) { return filesys::RootedPath(sPath.c_str()).c_str(); }

// Creates every directory on the way to the file.
void MakeParents(const std::string& sPath) {
  for (size_t uPos = 1; (uPos = sPath.find('/', uPos)) != std::string::npos; ++uPos)
    mkdir(sPath.substr(0, uPos).c_str(), 0777);
}

bool WriteRooted(const std::string& sPath, const std::string& sContent) {
  std::string sFull = Rooted(sPath);
  MakeParents(sFull);
  int iFd = open(sFull.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (iFd < 0) return false;
  bool bOk = write(iFd, sContent.data(), sContent.size()) == static_cast<ssize_t>(sContent.size());
  // close stands first so that it runs even after a short write.
  return close(iFd) == 0 && bOk;
}

}  // namespace

namespace sysfssim {

bool MakeGpioControl() { return MakeFifo("/sys/class/gpio/export") && MakeFifo("/sys/class/gpio/unexport"); }

void ReleaseGpioControl() {
  for (auto& entry : vFifos) close(entry.second.m_iFd);
  vFifos.clear();
}

std::string GpioValuePath(uint32_t uId) { return "/sys/class/gpio/gpio" + std::to_string(uId) + "/value"; }
std::string GpioDirectionPath(uint32_t uId) { return "/sys/class/gpio/gpio" + std::to_string(uId) + "/direction"; }

bool MakeGpioLine(uint32_t uId, bool bHigh) {
  return WriteRooted(GpioDirectionPath(uId), "") && SetGpioLevel(uId, bHigh);
}

bool SetGpioLevel(uint32_t uId, bool bHigh) { return WriteRooted(GpioValuePath(uId), bHigh ? "1" : "0"); }

bool MakeFile(const std::string& sPath) { return WriteRooted(sPath, ""); }

std::string Read(const std::string& sPath) {
  auto it = vFifos.find(sPath);
  // A FIFO gives up its bytes once, so they are appended to m_sSeen and repeated calls return the
  // whole history, not just the news.
  if (it != vFifos.end()) {
    char ab[1024];
    ssize_t iGot;
    while ((iGot = read(it->second.m_iFd, ab, sizeof(ab))) > 0) it->second.m_sSeen.append(ab, static_cast<size_t>(iGot));
    return it->second.m_sSeen;
  }
  std::string sOut;
  FILE* pFile = fopen(Rooted(sPath).c_str(), "rb");
  if (!pFile) return sOut;
  char ab[1024];
  size_t uGot;
  while ((uGot = fread(ab, 1, sizeof(ab), pFile)) > 0) sOut.append(ab, uGot);
  fclose(pFile);
  return sOut;
}

}  // namespace sysfssim
