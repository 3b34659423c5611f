// A temporary root directory for one test: created under $TMPDIR (or /tmp),
// exported as QUORLO_ROOT for the test's lifetime and removed afterwards, so
// every absolute path the program builds lands inside it.
#pragma once

#include <string>

class tmproot {
 public:
  tmproot();
  ~tmproot();
  tmproot(const tmproot&) = delete;
  tmproot& operator=(const tmproot&) = delete;

  bool IsValid() const { return !m_sRoot.empty(); }
  const std::string& Root() const { return m_sRoot; }
  // Root + rel, rel starting with "/".
  std::string Path(const std::string& sRel) const { return m_sRoot + sRel; }

  // Creates the directory (and its parents) below the root.
  bool MakeDir(const std::string& sRel) const;
  // Writes the file below the root, creating its directory.
  bool WriteFile(const std::string& sRel, const std::string& sContent) const;
  // The whole file below the root; empty when it cannot be read.
  std::string ReadFile(const std::string& sRel) const;
  // Copies a file of tests/fixtures below the root, with every "@ROOT@" in
  // it replaced by the root.
  bool InstallFixture(const std::string& sFixture, const std::string& sRel) const;
  // Writes a board description whose settings are the given elements.
  bool WriteBoard(const std::string& sSettings) const;

 private:
  std::string m_sRoot;
  std::string m_sSavedRoot;
  bool m_bHadRoot;
};
