// The component versions page on the sample machine: the component lines,
// the controller boards before the controller answers, and the licence
// texts read from the sources folder (the installation's prologue when the
// sources hold none).
#include "pages/versionpg.h"

#include <gtest/gtest.h>

#include <string>

#include "linux/linuxsyscfg.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "support/pageharness.h"

namespace {

versionpg& Page() { return *static_cast<versionpg*>(pages::GetPage(pageid::VERSION)); }
std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

TEST(VersionPage, ComponentsBoardsAndLicences) {
  struct licencecase {
    const char* pszName;
    bool bOwnPrologue;
    std::string sLicences;  // raw bytes of licenses.txt
    const char* pszShown;
  };
  const licencecase CASES[] = {
      {"default prologue, UTF-8", false, "MIT\n", "Default prologue\nMIT\nThe end\n"},
      {"own prologue, UTF-16 with BOM", true, std::string("\xFF\xFE" "G\0P\0L\0\n\0", 10),
       "Own prologue\nGPL\nThe end\n"},
  };
  for (const licencecase& c : CASES) {
    SCOPED_TRACE(c.pszName);
    pageharness m;
    ASSERT_TRUE(m.Root().WriteFile("/usr/quorlo/licensesprologuedefault.txt", "Default prologue\n"));
    if (c.bOwnPrologue) {
      ASSERT_TRUE(m.Root().WriteFile("/sources/licensesprologue.txt", "Own prologue\n"));
    }
    ASSERT_TRUE(m.Root().WriteFile("/sources/licenses.txt", c.sLicences));
    ASSERT_TRUE(m.Root().WriteFile("/sources/licensesepilogue.txt", "The end\n"));
    syscfg::Load();
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::VERSION);
    m.Frame();
    ASSERT_NE(Page().GetLicences().GetText(), nullptr);
    EXPECT_EQ(Utf8(Page().GetLicences().GetText()), c.pszShown);
    EXPECT_EQ(Utf8(Page().GetCell(0, 1).GetText()), "Sample OS");
    EXPECT_EQ(Utf8(Page().GetCell(0, 2).GetText()), "1.0");
    EXPECT_EQ(Utf8(Page().GetCell(4, 0).GetText()), "User Interface");
    EXPECT_EQ(Utf8(Page().GetCell(4, 1).GetText()), "QrQ");
    EXPECT_EQ(Utf8(Page().GetCell(6, 0).GetText()), "DC1");
    EXPECT_EQ(Utf8(Page().GetCell(6, 1).GetText()), "Not found") << "the controller has not answered";
    EXPECT_FALSE(Page().GetCell(5, 0).IsVisible());
    if (!c.bOwnPrologue) {
      EXPECT_TRUE(m.Shows("pages/version"));
    }
    syscfg::Free();
  }
}

// Against the simulated controller with the boards bin/ctlsim has, the one
// board of the sample machine is found and shows its version.
TEST(VersionPage, TheSimulatedBoardShowsItsVersion) {
  pageharness m({nullptr, nullptr, true});
  m.LogIn(pageuser::TECHNICIAN);
  navtrail::GoTo(pageid::VERSION);
  m.Frame();
  EXPECT_EQ(Utf8(Page().GetCell(6, 0).GetText()), "DC1");
  EXPECT_EQ(Utf8(Page().GetCell(6, 1).GetText()), "");
  EXPECT_EQ(Utf8(Page().GetCell(6, 2).GetText()), "3.04.112");
  EXPECT_FALSE(Page().GetCell(7, 0).IsVisible()) << "the sample machine has one board";
}

}  // namespace
