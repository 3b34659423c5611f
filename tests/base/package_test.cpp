/*
 * Checks the package reader against archives that stand alone or follow an ELF or PE image.
 * Fixture loads the bytes, Poke16 and Poke32 damage them where a test needs it, and pkgfile writes
 * them to a temporary file and opens it. A null reader means the archive was refused as a whole.
 */
#include "base/package.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmproot.h"

namespace {

// A fixture that can't be opened gives an empty string instead of an error; the malformed-archive
// test asserts against that.
std::string Fixture(const std::string& sName) {
  std::ifstream in(std::string(QUORLO_FIXTURES) + "/packages/" + sName, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Overwrites four bytes in place, low byte first: 0x1FFFFFFF becomes FF FF FF 1F. The string must
// already reach past uOff + 3.
void Poke32(std::string& s, size_t uOff, uint32_t u) {
  for (int i = 0; i < 4; ++i) s[uOff + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
void Poke16(std::string& s, size_t uOff, uint32_t u) {
  s[uOff] = static_cast<char>(u & 0xFF);
  s[uOff + 1] = static_cast<char>((u >> 8) & 0xFF);
}

// An archive's bytes in a file of the test's own directory.
class pkgfile {
 public:
  explicit pkgfile(const std::string& sBytes) {
    m_root.WriteFile("/p.pkg", sBytes);
    m_pFile = fopen(m_root.Path("/p.pkg").c_str(), "rb");
    m_pPkg = package::Open(m_pFile);
  }
  ~pkgfile() {
    // The reader goes before the FILE it was opened on, and the FILE is closed here even when Open
    // refused it.
    delete m_pPkg;
    if (m_pFile) fclose(m_pFile);
  }
  package* Get() const { return m_pPkg; }
  std::string Read(uint32_t uSection, uint32_t uIndex, uint32_t uLimit = 0x100000) const {
    uint8_t* p = nullptr;
    uint32_t uSize = 0;
    // The marker keeps a refused read apart from an empty item. A successful ReadItem hands over a
    // new[] buffer, which is freed here.
    if (!m_pPkg->ReadItem(uSection, uIndex, p, uSize, uLimit)) return "<fail>";
    std::string s(reinterpret_cast<char*>(p), uSize);
    delete[] p;
    return s;
  }

 private:
  tmproot m_root;
  FILE* m_pFile = nullptr;
  package* m_pPkg = nullptr;
};

TEST(PackageTest, NullFileGivesNoReader) { EXPECT_EQ(package::Open(nullptr), nullptr); }

// Every well-formed fixture: version, base, counts and the items' bytes.
TEST(PackageTest, FixturesOpenWithTheirBaseAndItems) {
  struct row {
    const char* pszFile;
    uint32_t uVersion;
    uint32_t uBase;
    std::vector<std::string> vItems;
    std::vector<std::string> vKeyed;
  };
  // The ELF32 fixture is this same object with an archive appended, so the object's length is the
  // expected base.
  const uint32_t uElf32 = static_cast<uint32_t>(Fixture("elf32-no-archive.o").size());
  const row rows[] = {
      {"v1-empty.pkg", 1, 0, {}, {}},
      {"v1-three-items.pkg", 1, 0, {"alpha", "bravo-bravo", ""}, {}},
      {"v2-keyed.pkg", 2, 0, {"alpha", "bravo-bravo"}, {"key-one", "second keyed item"}},
      {"v2-no-keys.pkg", 2, 0, {"alpha"}, {}},
      {"elf32-v1.pkg", 1, uElf32, {"alpha", "bravo-bravo"}, {}},
      {"elf64-v2.pkg", 2, 0 /* below */, {"alpha"}, {"key-one"}},
      {"pe32-v2.pkg", 2, 0x680, {"alpha", "bravo-bravo"}, {"key-one"}},
      {"pe64-v1.pkg", 1, 0x440, {"alpha"}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszFile);
    std::string sBytes = Fixture(r.pszFile);
    pkgfile f(sBytes);
    ASSERT_NE(f.Get(), nullptr);
    package& pkg = *f.Get();
    EXPECT_EQ(pkg.GetVersion(), r.uVersion);
    if (r.uBase) {
      EXPECT_EQ(pkg.GetBase(), r.uBase);
    }
    if (std::string(r.pszFile) == "elf64-v2.pkg") {
      EXPECT_GT(pkg.GetBase(), 0u);
    }
    ASSERT_EQ(pkg.GetItemCount(PKG_SECTION_INDEX), r.vItems.size());
    ASSERT_EQ(pkg.GetItemCount(PKG_SECTION_KEYED), r.vKeyed.size());
    EXPECT_EQ(pkg.GetItemCount(3), 0u);
    for (uint32_t u = 0; u < r.vItems.size(); ++u) EXPECT_EQ(f.Read(PKG_SECTION_INDEX, u), r.vItems[u]);
    for (uint32_t u = 0; u < r.vKeyed.size(); ++u) EXPECT_EQ(f.Read(PKG_SECTION_KEYED, u), r.vKeyed[u]);
    // Section 0 is the whole image in front, present only behind one.
    uint32_t uBase = pkg.GetBase();
    EXPECT_EQ(pkg.GetItemCount(PKG_SECTION_IMAGE), uBase ? 1u : 0u);
    if (uBase) {
      EXPECT_EQ(f.Read(PKG_SECTION_IMAGE, 0), sBytes.substr(0, uBase));
    }
    EXPECT_EQ(f.Read(PKG_SECTION_INDEX, static_cast<uint32_t>(r.vItems.size())), "<fail>");
    EXPECT_EQ(f.Read(PKG_SECTION_KEYED, static_cast<uint32_t>(r.vKeyed.size())), "<fail>");
    EXPECT_EQ(f.Read(3, 0), "<fail>");
  }
}

TEST(PackageTest, LocateGivesAbsoluteOffsets) {
  std::string sBytes = Fixture("elf32-v1.pkg");
  pkgfile f(sBytes);
  ASSERT_NE(f.Get(), nullptr);
  uint32_t uBase = f.Get()->GetBase(), uOff = 0, uSize = 0;
  ASSERT_TRUE(f.Get()->LocateItem(PKG_SECTION_INDEX, 1, uOff, uSize));
  // The version, the count and two 8-byte directory entries take 8 + 2 * 8 = 24 bytes and alpha
  // takes 5, so item 1 starts 29 bytes after the base.
  EXPECT_EQ(uOff, uBase + 8 * 3 + 5);
  EXPECT_EQ(uSize, 11u);
  EXPECT_EQ(sBytes.substr(uOff, uSize), "bravo-bravo");
  pkgfile k(Fixture("v2-keyed.pkg"));
  ASSERT_TRUE(k.Get()->LocateItem(PKG_SECTION_KEYED, 1, uOff, uSize));
  EXPECT_EQ(uOff, 24u + 24u + 7u);  // A = 24, then the key directory and key-one
  EXPECT_EQ(uSize, 17u);
  ASSERT_TRUE(k.Get()->LocateItem(PKG_SECTION_IMAGE, 0, uOff, uSize) == false);
}

TEST(PackageTest, ReadItemHonoursTheLimit) {
  pkgfile f(Fixture("v1-three-items.pkg"));
  uint8_t* p = nullptr;
  uint32_t uSize = 99;
  // Item 1 has 11 bytes: a limit of 10 refuses it and leaves the size argument untouched, while a
  // limit of 11 still lets it through.
  EXPECT_FALSE(f.Get()->ReadItem(PKG_SECTION_INDEX, 1, p, uSize, 10));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(uSize, 99u);
  EXPECT_EQ(f.Read(PKG_SECTION_INDEX, 1, 11), "bravo-bravo");
}

// Each malformed variant of a good fixture fails to open as a whole.
TEST(PackageTest, MalformedArchivesDoNotOpen) {
  struct row {
    const char* pszWhat;
    const char* pszFile;
    void (*pfnBreak)(std::string&);
  };
  // The item directory starts at 8, so item 1's size is at 20. In v2-keyed the key area starts at
  // 24, with a 16-bit key count at 28 and a 16-bit area length at 30; 8192 entries of 8 bytes need
  // 65536, more than that length can express, and offset 46 raises the second key item's size from
  // 17 to 18. Byte 44 begins the high half of the ELF64 section header offset. The PE signature is
  // at 64, its file header at 68 and its optional header at 88.
  const row rows[] = {
      {"15 bytes", "v1-empty.pkg", [](std::string& s) { s.resize(15); }},
      {"version 0", "v1-three-items.pkg", [](std::string& s) { Poke32(s, 0, 0); }},
      {"version 3", "v2-keyed.pkg", [](std::string& s) { Poke32(s, 0, 3); }},
      {"count past the end", "v1-three-items.pkg", [](std::string& s) { Poke32(s, 4, 4); }},
      {"count wrapping 32 bits", "v1-three-items.pkg", [](std::string& s) { Poke32(s, 4, 0x1FFFFFFF); }},
      {"item past the end", "v1-three-items.pkg", [](std::string& s) { Poke32(s, 20, 12); }},
      {"item offset wrapping 32 bits", "v1-three-items.pkg",
       [](std::string& s) {
         // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, so a truncated sum would look like a small, valid
         // end.
         Poke32(s, 8, 0xFFFFFFF0);
         Poke32(s, 12, 0x20);
       }},
      {"truncated last item", "v1-three-items.pkg", [](std::string& s) { s.resize(s.size() - 1); }},
      {"wrong key magic", "v2-keyed.pkg", [](std::string& s) { Poke32(s, 24, PKG_KEY_MAGIC + 1); }},
      {"8192 keys", "v2-keyed.pkg", [](std::string& s) { Poke16(s, 28, 8192); }},
      {"area below its directory", "v2-keyed.pkg", [](std::string& s) { Poke16(s, 30, 8 * 3 - 1); }},
      {"area past the end", "v2-no-keys.pkg", [](std::string& s) { Poke16(s, 22, 30); }},
      {"key item past its area", "v2-keyed.pkg", [](std::string& s) { Poke16(s, 46, 0x12); }},
      {"truncated inside the keyed area", "v2-no-keys.pkg", [](std::string& s) { s.resize(20); }},
      {"ELF section past 32 bits", "elf64-v2.pkg", [](std::string& s) { Poke32(s, 44, 1); }},
      {"PE signature", "pe32-v2.pkg", [](std::string& s) { s[64] = 'X'; }},
      {"PE optional header of 95 bytes", "pe32-v2.pkg", [](std::string& s) { Poke16(s, 68 + 16, 95); }},
      {"PE optional header magic", "pe64-v1.pkg", [](std::string& s) { Poke16(s, 88, 0x107); }},
      {"not an archive behind the ELF", "elf32-no-archive.o", [](std::string&) {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszWhat);
    std::string s = Fixture(r.pszFile);
    ASSERT_FALSE(s.empty());
    {
      // The untouched bytes have to open first, so a later refusal comes from the change; the ELF
      // without an archive is exempt.
      pkgfile good(s);
      if (std::string(r.pszFile) != "elf32-no-archive.o") {
        ASSERT_NE(good.Get(), nullptr);
      }
    }
    r.pfnBreak(s);
    pkgfile f(s);
    EXPECT_EQ(f.Get(), nullptr);
  }
}

// Debug data after the last section moves the base; without the debug
// directory the archive is looked for at the end of the sections.
TEST(PackageTest, PeDebugDataDecidesTheBase) {
  std::string s = Fixture("pe32-v2.pkg");
  // A PE32 optional header, here at 88, keeps its directory count 92 bytes in. Debug is directory
  // index 6, so a count of six stops just short of it and the base moves from 0x680 back to 0x600.
  Poke32(s, 88 + 92, 6);  // six data directories: no debug directory
  pkgfile f(s);
  EXPECT_EQ(f.Get(), nullptr);  // 0x600 is inside the debug data, no archive there
  tmproot root;
  root.WriteFile("/p", s);
  FILE* pFile = fopen(root.Path("/p").c_str(), "rb");
  // FindBase only works out where an archive would start, so it succeeds although Open finds none
  // there.
  EXPECT_EQ(package::FindBase(pFile), 0x600u);
  fclose(pFile);
}

}  // namespace
