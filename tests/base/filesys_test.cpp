/*
 * Checks path resolution, file operations and USB stick handling against a temporary root
 * directory, so expected paths are either built from a table or prefixed with that root. The path
 * tests set the root through the QUORLO_ROOT variable or clear it; the file and stick tests use a
 * tmproot member. For the stick, a simulator creates and removes the device node and records mount
 * calls, while the tests drive filesys::UsbPoll by hand and count the recorded calls after each
 * step.
 */
#include "base/filesys.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "linux/linuxsyscfg.h"
#include "support/tmproot.h"
#include "usb/fakestick.h"

namespace {

// The expected base directory of one kind, without root prefix and without a trailing slash, for
// both values of the stick flag.
struct kindrow {
  uint32_t uKind;
  const char* pszInstalled;
  const char* pszOnStick;
};
// The mapping is not one to one: the install, data, config and sources kinds all become /usb on
// the stick, while FSDIR_DATAIMAGES shares /var/quorlo with FSDIR_DATA when installed but has
// /usb/images on the stick. FSDIR_EXE has no row because its path comes from the running
// executable.
const kindrow KINDS[] = {
    {FSDIR_INSTALL, "/usr/quorlo", "/usb"},
    {FSDIR_IMAGES, "/usr/quorlo/images", "/usb/images"},
    {FSDIR_BRANDIMAGES, "/var/quorlo/images/brands", "/usb/images/brands"},
    {FSDIR_CUSTOM, "/usr/quorlo/custom", "/usb/custom"},
    {FSDIR_SCREENSAVER, "/var/quorlo/ss", "/usb/images/ss"},
    {FSDIR_DATA, "/var/quorlo", "/usb"},
    {FSDIR_FLAGS, "/usr/quorlo/images/flags", "/usb/images/flags"},
    {FSDIR_FLAVORIMAGES, "/var/quorlo/images/flavors", "/usb/images/flavors"},
    {FSDIR_BRANDS, "/var/quorlo/brands", "/usb/brands"},
    {FSDIR_FLAVORS, "/var/quorlo/flavors", "/usb/flavors"},
    {FSDIR_CONFIG, "/etc/quorlo", "/usb"},
    {FSDIR_DATAIMAGES, "/var/quorlo", "/usb/images"},
    {FSDIR_SOURCES, "/sources", "/usb"},
};

// Building a std::string from null is undefined, so a null result becomes a text that fails the
// comparison and shows in the message.
std::string Str(const char* psz) { return psz ? psz : "(null)"; }

// NewPath hands its caller an array to free, so the text is copied before the delete. Null passes
// through too, since delete[] accepts it.
std::string Take(char* psz) {
  std::string s = Str(psz);
  delete[] psz;
  return s;
}

// The bytes are copied into the result while the temporary from ToUtf8 still exists; returning its
// pointer would leave it dangling.
std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

// Every kind, installed and on the stick, with and without a file, through
// all three resolvers; with a root prefix every path lies below it.
TEST(FilesysPaths, TableOnAndOffTheStick) {
  for (const char* pszRoot : {"", "/tmp/r"}) {
    if (*pszRoot)
      setenv("QUORLO_ROOT", pszRoot, 1);
    else
      unsetenv("QUORLO_ROOT");
    for (const kindrow& row : KINDS) {
      for (bool bOnUsb : {false, true}) {
        // For FSDIR_FLAGS on the stick below /tmp/r this gives /tmp/r/usb/images/flags, and the
        // four lines below expect that alone or with /a.xml, /d/a.xml or /d added.
        std::string sBase = std::string(pszRoot) + (bOnUsb ? row.pszOnStick : row.pszInstalled);
        SCOPED_TRACE(sBase);
        EXPECT_EQ(Str(filesys::GetPath(row.uKind, nullptr, nullptr, bOnUsb)), sBase);
        EXPECT_EQ(Str(filesys::GetPath(row.uKind, nullptr, L"a.xml", bOnUsb)), sBase + "/a.xml");
        EXPECT_EQ(Take(filesys::NewPath(row.uKind, L"d", L"a.xml", bOnUsb)), sBase + "/d/a.xml");
        EXPECT_EQ(Utf8(filesys::GetPathW(row.uKind, L"d", nullptr, bOnUsb)), sBase + "/d");
      }
    }
  }
  unsetenv("QUORLO_ROOT");
  EXPECT_EQ(Str(filesys::GetPath(FSDIR_DATA, nullptr, L"settings.xml", false)), "/var/quorlo/settings.xml");
  EXPECT_EQ(Str(filesys::GetPath(FSDIR_BRANDS, L"cola", L"x.png", true)), "/usb/brands/cola/x.png");
  // An empty directory name is not the same as null: it still adds its separator, hence the double
  // slash.
  EXPECT_EQ(Str(filesys::GetPath(FSDIR_BRANDS, L"", L"x.png", false)), "/var/quorlo/brands//x.png");
  // For a number that is no known kind, the two narrow resolvers give null and the wide one an
  // empty string.
  EXPECT_EQ(filesys::GetPath(14, nullptr, L"x", false), nullptr);
  EXPECT_EQ(filesys::NewPath(14, nullptr, L"x", true), nullptr);
  EXPECT_EQ(filesys::GetPathW(14, nullptr, L"x", false).GetLength(), 0u);
}

// Names reach the operating system as UTF-8: no character above 255 can turn
// into "/", "." or NUL by losing its high bits.
TEST(FilesysPaths, NamesAreEncodedAsUtf8) {
  unsetenv("QUORLO_ROOT");
  struct row {
    const wchar_t* pszName;
    const char* pszNarrow;
  };
  // Some narrow literals are split because a hex escape takes in every hex digit that follows:
  // "\x80b" would be read as one escape, not as a byte and a letter.
  const row rows[] = {
      {L"caf\u00e9.png", "caf\xc3\xa9.png"},
      {L"\u012f\u012e\u012e", "\xc4\xaf\xc4\xae\xc4\xae"},  // low bytes "/", ".", "."
      {L"a\u0100b", "a\xc4\x80" "b"},                      // low byte NUL
      {L"\u20ac5", "\xe2\x82\xac" "5"},
  };
  for (const row& r : rows) {
    std::string sWant = std::string("/var/quorlo/brands/") + r.pszNarrow;
    EXPECT_EQ(Str(filesys::GetPath(FSDIR_BRANDS, nullptr, r.pszName, false)), sWant);
    EXPECT_EQ(Take(filesys::NewPath(FSDIR_BRANDS, nullptr, r.pszName, false)), sWant);
    EXPECT_EQ(Str(syscfg::Narrow(r.pszName)), r.pszNarrow);
    // The wide path is compared without encoding, so this resolver must pass the characters
    // through unchanged.
    EXPECT_TRUE(filesys::GetPathW(FSDIR_BRANDS, nullptr, r.pszName, false) ==
                (widestr(L"/var/quorlo/brands/") + r.pszName));
  }
}

TEST(FilesysPaths, ProgramPathIsTheExecutable) {
  char szExe[256] = {};
  // readlink writes no terminator; the zeroed array and the byte held back from the size supply
  // it.
  ASSERT_GT(readlink("/proc/self/exe", szExe, sizeof(szExe) - 1), 0);
  tmproot root;  // the executable is not taken below the root
  EXPECT_EQ(Str(filesys::GetPath(FSDIR_EXE, nullptr, nullptr, false)), szExe);
  // For this kind neither the directory name nor the stick flag changes the result.
  EXPECT_EQ(Take(filesys::NewPath(FSDIR_EXE, L"ignored", nullptr, true)), szExe);
  EXPECT_EQ(Utf8(widestr(filesys::GetExePathW())), szExe);
  EXPECT_EQ(Utf8(filesys::GetPathW(FSDIR_EXE, nullptr, nullptr, false)), szExe);
}

// Gives each test a temporary root of its own; a failed assertion in SetUp keeps the test body
// from running.
class FilesysFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_root.IsValid()); }
  tmproot m_root;
};

TEST_F(FilesysFiles, DirectoryIteration) {
  ASSERT_TRUE(m_root.WriteFile("/d/caf\xc3\xa9.txt", "x"));
  ASSERT_TRUE(m_root.MakeDir("/d/sub"));
  ASSERT_EQ(symlink(m_root.Path("/d/sub").c_str(), m_root.Path("/d/link").c_str()), 0);
  // The directory must open with and without a trailing slash and list the same entries.
  for (const char* pszSuffix : {"/d", "/d/"}) {
    filesysdiritt* pItt = filesys::OpenDir(m_root.Path(pszSuffix).c_str());
    ASSERT_NE(pItt, nullptr);
    // A map makes the comparison independent of the order in which the system returns the entries.
    std::map<std::string, bool> seen;
    widestr sName;
    bool bIsDir = false;
    while (pItt->Next(sName, bIsDir)) seen[Utf8(sName)] = bIsDir;
    // Once the end is reached, a further call must still return false.
    EXPECT_FALSE(pItt->Next(sName, bIsDir));
    delete pItt;
    // The dot entries are reported too, and the symbolic link counts as a directory because its
    // target is one.
    std::map<std::string, bool> want = {
        {".", true}, {"..", true}, {"caf\xc3\xa9.txt", false}, {"sub", true}, {"link", false}};
    EXPECT_EQ(seen, want) << pszSuffix;
  }
  EXPECT_EQ(filesys::OpenDir(m_root.Path("/missing").c_str()), nullptr);
  EXPECT_EQ(filesys::OpenDir((m_root.Root() + "/" + std::string(255, 'x')).c_str()), nullptr);
}

TEST_F(FilesysFiles, TestsCopiesAndDeletes) {
  ASSERT_TRUE(m_root.WriteFile("/a/f.txt", "hello"));
  std::string sFile = m_root.Path("/a/f.txt");
  EXPECT_TRUE(filesys::IsFile(sFile.c_str()));
  EXPECT_FALSE(filesys::IsDir(sFile.c_str()));
  EXPECT_TRUE(filesys::IsDir(m_root.Path("/a").c_str()));
  EXPECT_FALSE(filesys::IsFile(m_root.Path("/a").c_str()));
  EXPECT_TRUE(filesys::IsFile("/dev/null"));  // a device node counts as a file

  // The destination comes first and the source second, in CopyTree as well.
  EXPECT_TRUE(filesys::CopyFile(m_root.Path("/a/g.txt").c_str(), sFile.c_str()));
  EXPECT_EQ(m_root.ReadFile("/a/g.txt"), "hello");
  EXPECT_FALSE(filesys::CopyFile(m_root.Path("/a/h.txt").c_str(), m_root.Path("/a/none").c_str()));
  // As /b does not exist yet, it becomes the copy itself: g.txt is then found at /b/g.txt, not at
  // /b/a/g.txt.
  EXPECT_TRUE(filesys::CopyTree(m_root.Path("/b").c_str(), m_root.Path("/a").c_str()));
  EXPECT_EQ(m_root.ReadFile("/b/g.txt"), "hello");
  EXPECT_TRUE(filesys::DeleteTree(m_root.Path("/b").c_str()));
  EXPECT_FALSE(filesys::IsDir(m_root.Path("/b").c_str()));
  EXPECT_TRUE(filesys::DeleteFile(m_root.Path("/a/g.txt").c_str()));
  EXPECT_FALSE(filesys::DeleteFile(m_root.Path("/a/g.txt").c_str()));
  // An empty path and the file system root must both be refused.
  EXPECT_FALSE(filesys::DeleteTree(""));
  EXPECT_FALSE(filesys::DeleteTree("/"));
}

// Operands that look like options stay file names.
TEST_F(FilesysFiles, OperandsAreNeverOptions) {
  ASSERT_TRUE(m_root.WriteFile("/-v", "opt"));
  // The names have to be relative here, since a path starting with a slash could not be mistaken
  // for an option.
  ASSERT_EQ(chdir(m_root.Root().c_str()), 0);
  EXPECT_TRUE(filesys::CopyFile("copy", "-v"));
  EXPECT_EQ(m_root.ReadFile("/copy"), "opt");
  ASSERT_TRUE(m_root.MakeDir("/-rf"));
  EXPECT_TRUE(filesys::CopyTree("tree", "-rf"));
  EXPECT_TRUE(filesys::IsDir(m_root.Path("/tree").c_str()));
  EXPECT_TRUE(filesys::DeleteTree("-rf"));
  // Had -rf been read as options, no operand would have remained and the directory would still
  // exist.
  EXPECT_FALSE(filesys::IsDir(m_root.Path("/-rf").c_str()));
  EXPECT_TRUE(filesys::IsFile(m_root.Path("/-v").c_str()));
}

class FilesysUsb : public ::testing::Test {
 protected:
  // The directories and the mount table must exist before a test boots; clearing the recorded
  // calls lets the counts start at zero.
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    ASSERT_TRUE(m_root.MakeDir("/usb"));
    ASSERT_TRUE(m_root.MakeDir("/dev"));
    ASSERT_TRUE(m_root.WriteFile("/etc/mtab", "proc /proc proc rw 0 0\n"));
    usbsim::Install();
    usbsim::ClearCalls();
  }
  void TearDown() override {
    usbsim::Uninstall();
    syscfg::Free();
  }
  // The order matters: the board description must be in place before syscfg::Load reads it, and
  // UsbInit follows once the configuration is loaded.
  void Boot(const char* pszBoard) {
    ASSERT_TRUE(m_root.InstallFixture(pszBoard, "/var/system.xml"));
    syscfg::Load();
    filesys::UsbInit();
  }
  unsigned Mounts() const {
    unsigned n = 0;
    for (const usbsim::mountcall& c : usbsim::Calls()) n += c.m_bMount;
    return n;
  }
  // What is not recorded as a mount is counted as an unmount.
  unsigned Unmounts() const { return static_cast<unsigned>(usbsim::Calls().size()) - Mounts(); }

  tmproot m_root;
};

TEST_F(FilesysUsb, StickMountsWhileItsNodeExists) {
  Boot("board-dispenser.xml");
  std::string sNode = m_root.Path("/dev/sda1");
  filesys::UsbPoll();
  EXPECT_TRUE(usbsim::Calls().empty());
  ASSERT_TRUE(usbsim::Insert(sNode));
  filesys::UsbPoll();
  // The second poll with the node still present must not mount again; the same holds for the
  // second unmount poll below.
  filesys::UsbPoll();
  ASSERT_EQ(Mounts(), 1u);
  EXPECT_EQ(usbsim::Calls()[0].m_sDevice, sNode);
  EXPECT_EQ(usbsim::Calls()[0].m_sTarget, m_root.Path("/usb"));
  EXPECT_EQ(usbsim::Calls()[0].m_sType, "vfat");
  EXPECT_TRUE(filesys::IsUsbMounted());

  ASSERT_TRUE(usbsim::Pull(sNode));
  filesys::UsbPoll();
  filesys::UsbPoll();
  EXPECT_EQ(Unmounts(), 1u);
  EXPECT_FALSE(filesys::IsUsbMounted());

  ASSERT_TRUE(usbsim::Insert(sNode));
  filesys::UsbPoll();
  EXPECT_EQ(Mounts(), 2u);
  EXPECT_TRUE(filesys::IsUsbMounted());
  // Shutdown with the stick still inserted must unmount it, which brings the unmount count to two.
  filesys::UsbShutdown();
  EXPECT_EQ(Unmounts(), 2u);
  EXPECT_FALSE(filesys::IsUsbMounted());
}

TEST_F(FilesysUsb, UnmountableStickIsTriedOncePerInsertion) {
  Boot("board-dispenser.xml");
  std::string sNode = m_root.Path("/dev/sda1");
  ASSERT_TRUE(usbsim::Insert(sNode, false));
  // The false passed to Insert makes the stick refuse to mount. Three polls may then produce only
  // one attempt.
  for (int i = 0; i < 3; ++i) filesys::UsbPoll();
  EXPECT_EQ(Mounts(), 1u);
  EXPECT_FALSE(filesys::IsUsbMounted());
  ASSERT_TRUE(usbsim::Pull(sNode));
  // This poll lets the code see the node missing, which is what permits a new attempt; without it
  // the pull and the next insertion would go unnoticed.
  filesys::UsbPoll();
  ASSERT_TRUE(usbsim::Insert(sNode, false));
  filesys::UsbPoll();
  EXPECT_EQ(Mounts(), 2u);
}

TEST_F(FilesysUsb, NodeTurnedDirectoryCountsAsGone) {
  Boot("board-dispenser.xml");
  std::string sNode = m_root.Path("/dev/sda1");
  ASSERT_TRUE(usbsim::Insert(sNode));
  filesys::UsbPoll();
  ASSERT_TRUE(usbsim::Pull(sNode));
  // No poll runs between the pull and the mkdir, so the next one finds the path present but as a
  // directory. It must unmount once and not try to mount the directory.
  ASSERT_EQ(mkdir(sNode.c_str(), 0777), 0);
  filesys::UsbPoll();
  filesys::UsbPoll();
  EXPECT_EQ(Mounts(), 1u);
  EXPECT_EQ(Unmounts(), 1u);
}

TEST_F(FilesysUsb, NoPartitionNoStick) {
  Boot("board-truncated.xml");  // a broken board description names no partition
  ASSERT_TRUE(usbsim::Insert(m_root.Path("/dev/sda1")));
  filesys::UsbPoll();
  EXPECT_TRUE(usbsim::Calls().empty());
  EXPECT_FALSE(filesys::IsUsbMounted());
  ASSERT_TRUE(m_root.WriteFile("/etc/mtab", ""));
  // With no mount table to read, the stick must count as not mounted.
  unlink(m_root.Path("/etc/mtab").c_str());
  EXPECT_FALSE(filesys::IsUsbMounted());
}

}  // namespace
