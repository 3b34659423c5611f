/*
 * Gives a test its own directory tree and points QUORLO_ROOT at it, restoring the earlier value,
 * or its absence, on destruction. File helpers take paths relative to the root and build on
 * MakeDir and WriteFile, so missing directories are created on the way.
 */
#include "support/tmproot.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Returning 0 keeps the walk going even when one entry cannot be removed.
int RemoveEntry(const char* pszPath, const struct stat*, int, struct FTW*) {
  remove(pszPath);
  return 0;
}

}  // namespace

tmproot::tmproot() : m_bHadRoot(false) {
  const char* pszOld = getenv("QUORLO_ROOT");
  if (pszOld) {
    m_bHadRoot = true;
    m_sSavedRoot = pszOld;
  }
  const char* pszTmp = getenv("TMPDIR");
  std::string sTemplate = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/quorlo-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
  // buffer.
  std::vector<char> buf(sTemplate.begin(), sTemplate.end());
  buf.push_back(0);
  // On failure the root stays empty, which IsValid reports, and the environment is left as it was.
  if (!mkdtemp(buf.data())) return;
  m_sRoot = buf.data();
  setenv("QUORLO_ROOT", m_sRoot.c_str(), 1);
}

tmproot::~tmproot() {
  // Depth first, because a directory must be empty before it can be removed; links are removed,
  // not followed.
  if (!m_sRoot.empty()) nftw(m_sRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  if (m_bHadRoot)
    setenv("QUORLO_ROOT", m_sSavedRoot.c_str(), 1);
  else
    unsetenv("QUORLO_ROOT");
}

bool tmproot::MakeDir(const std::string& sRel) const {
  std::string sPath = m_sRoot;
  size_t uPos = 0;
  while (uPos < sRel.size()) {
    // Searching from uPos + 1 steps over the leading slash: "/var/quorlo" makes "/var", then
    // "/var/quorlo".
    size_t uNext = sRel.find('/', uPos + 1);
    if (uNext == std::string::npos) uNext = sRel.size();
    sPath += sRel.substr(uPos, uNext - uPos);
    // The result is ignored since the directory may already exist; the stat at the end decides.
    mkdir(sPath.c_str(), 0777);
    uPos = uNext;
  }
  struct stat st;
  return stat(sPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool tmproot::WriteFile(const std::string& sRel, const std::string& sContent) const {
  size_t uSlash = sRel.rfind('/');
  // A file directly below the root, such as "/own.pkg", has its slash at 0 and needs no directory.
  if (uSlash != std::string::npos && uSlash > 0 && !MakeDir(sRel.substr(0, uSlash))) return false;
  FILE* pFile = fopen(Path(sRel).c_str(), "wb");
  if (!pFile) return false;
  bool bOk = fwrite(sContent.data(), 1, sContent.size(), pFile) == sContent.size();
  // Closes first, so the file is closed even after a short write, and an error while flushing
  // counts as failure.
  return fclose(pFile) == 0 && bOk;
}

std::string tmproot::ReadFile(const std::string& sRel) const {
  std::string sOut;
  FILE* pFile = fopen(Path(sRel).c_str(), "rb");
  if (!pFile) return sOut;
  char ab[4096];
  size_t uGot;
  while ((uGot = fread(ab, 1, sizeof(ab), pFile)) > 0) sOut.append(ab, uGot);
  fclose(pFile);
  return sOut;
}

bool tmproot::InstallFixture(const std::string& sFixture, const std::string& sRel) const {
  std::string sText;
  FILE* pFile = fopen((std::string(QUORLO_FIXTURES) + "/" + sFixture).c_str(), "rb");
  if (!pFile) return false;
  char ab[4096];
  size_t uGot;
  while ((uGot = fread(ab, 1, sizeof(ab), pFile)) > 0) sText.append(ab, uGot);
  fclose(pFile);
  // Continues after the inserted root, so the replacement text is not searched again.
  for (size_t uPos = 0; (uPos = sText.find("@ROOT@", uPos)) != std::string::npos; uPos += m_sRoot.size())
    sText.replace(uPos, 6, m_sRoot);
  return WriteFile(sRel, sText);
}

bool tmproot::WriteBoard(const std::string& sSettings) const {
  return WriteFile("/var/system.xml", "<system><settings>" + sSettings + "</settings></system>");
}
