// The software update pages against the simulated system manager and the
// stand-in stick: what a package holds and whether it fits, the start asked
// for only with the permission at that moment, the progress reported, the
// back button held while the update runs, and the list of several packages.
#include "pages/swupdatepg.h"

#include <gtest/gtest.h>

#include <string>

#include "base/filesys.h"
#include "pages.h"
#include "pages/datapg.h"
#include "pages/page.h"
#include "pages/sysmanpage.h"
#include "secure.h"
#include "usb/fakestick.h"
#include "winman/notifycode.h"

namespace {

using sysmansim::packet;
using sysmansim::Text;
using sysmansim::U16;
using sysmansim::U32;

// The first number is a control id that Tap looks up on the page on show, the second an index into
// the data page's own buttons.
constexpr int32_t MENU_DATA = 10;
constexpr uint32_t SOFTWARE = 6;

// The casts are unchecked, so both helpers rely on the object they want being control 0 of its
// page.
swupdatepg& Update() { return *static_cast<swupdatepg*>(pages::GetPage(pageid::SWUPDATE)->GetControl(0)); }
datapg& Data() { return *static_cast<datapg*>(pages::GetPage(pageid::DATA)->GetControl(0)); }
std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

// Empty lines are dropped, so an index into the result need not be the line's number on the page,
// and a gap between two lines goes unnoticed.
std::vector<std::string> Lines() {
  std::vector<std::string> v;
  for (uint32_t k = 0; k < SWUPDATE_LINES; ++k)
    if (Update().GetLine(k).GetText().GetLength()) v.push_back(Utf8(Update().GetLine(k).GetText()));
  return v;
}

class UpdatePage : public SysmanPage {
 protected:
  // The partition is named before UsbInit, and the stick is inserted under that same path. The
  // poll at the end makes filesys notice it, so each test starts with the stick present.
  void SetUp() override {
    SysmanPage::SetUp();
    ASSERT_TRUE(m.Root().WriteFile("/etc/mtab", "proc /proc proc rw 0 0\n"));
    ASSERT_TRUE(m.Root().MakeDir("/usb"));
    usbsim::Install();
    m_sNode = m.Root().Path("/dev/sda1");
    filesys::SetUsbPartition(widestr::FromUtf8(m_sNode.c_str()));
    filesys::UsbInit();
    ASSERT_TRUE(usbsim::Insert(m_sNode));
    filesys::UsbPoll();
  }
  // Undone in reverse: filesys lets go of the stick while the simulation still stands, and the
  // system manager connection closes last.
  void TearDown() override {
    filesys::UsbShutdown();
    filesys::SetUsbPartition(widestr());
    usbsim::Uninstall();
    SysmanPage::TearDown();
  }
  // Each pass polls the client, then the peer, then draws a frame. A request made in one frame is
  // thus answered in the next pass at the earliest and read in the one after, so opening the page
  // takes several.
  void OpenSoftware() {
    m.LogIn(pageuser::TECHNICIAN);
    m.Tap(MENU_DATA);
    Pump();
    m.Tap(&Data().GetButton(SOFTWARE));
    Pump(6);
  }
  // Sent by the peer unasked, as progress reports are; the passes afterwards let the client read
  // it and the page draw it.
  void Status(uint16_t uCode, uint16_t uProgress, const wchar_t* pszText = L"") {
    m_peer.Send({sysman::SYSMAN_UPDSTATUS, 0, {U32(0), U16(uCode), Text(pszText), U16(uProgress)}, {}});
    Pump(3);
  }
  std::string m_sNode;
};

TEST_F(UpdatePage, PackageIsShownStartedAndFollowedToTheEnd) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/pack.update", "x"));
  OpenSoftware();
  ASSERT_EQ(m.Current(), pages::GetPage(pageid::SWUPDATE));
  EXPECT_EQ(Utf8(Update().GetFile()), "pack.update");
  ASSERT_TRUE(Asked(sysman::SYSMAN_PKGINFO));
  // The package query is the last packet received, so merely opening the page has not asked for a
  // start.
  EXPECT_EQ(m_peer.Received().back().m_uType, sysman::SYSMAN_PKGINFO);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Name: Update 7", "Will update:", "   User Interface",
                                               "   System manager"}));
  EXPECT_EQ(Update().GetStart().GetState(), BTN_NORMAL);
  EXPECT_TRUE(m.Shows("pages/swupdate"));

  m.Tap(&Update().GetStart());
  Pump(3);
  ASSERT_TRUE(Asked(sysman::SYSMAN_UPDSTART));
  EXPECT_EQ(Update().GetStart().GetState(), BTN_HIDDEN);
  Update().SetFile(L"other.update");
  EXPECT_EQ(Utf8(Update().GetFile()), "pack.update") << "frozen once accepted";
  struct step {
    uint16_t uCode, uProgress;
    const char* pszShown;
    uint32_t uBar;
    bool bBackHeld;
  };
  // The bar is half the progress, rounded down and kept within 1 to 500: 401 gives 200, 999 gives
  // 499, 0 still gives 1 and 1200 stops at 500. Every report carries the same text, yet only code
  // 7 shows it. The completing step must stay last, because its back press leaves the page.
  const step STEPS[] = {
      {3, 0, "Copying files", 1, true},
      {3, 401, "Copying files", 200, true},
      {7, 999, "installing extras", 499, true},
      {0x4000, 1200, "Complete", 500, false},
  };
  for (const step& s : STEPS) {
    Status(s.uCode, s.uProgress, L"installing extras");
    EXPECT_EQ(Utf8(Update().GetStatus().GetText()), s.pszShown) << s.uCode;
    EXPECT_EQ(Update().GetBar().GetRect().h, s.uBar) << s.uProgress;
    Update().OnNotify(nullptr, notifycode::BACK, 0, 0);
    Pump();
    EXPECT_EQ(m.Current() == pages::GetPage(pageid::SWUPDATE), s.bBackHeld) << s.uCode;
  }
  EXPECT_EQ(Update().GetStatus().GetTextColour(), 0xFF00FF00u);
}

TEST_F(UpdatePage, ComponentsAndIncompatibilities) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/pack.update", "x"));
  OpenSoftware();
  // Calling the reply handler directly tries other component sets without changing the peer's
  // answer.
  swupdatepg::OnPackageInfo(&Update(), sysman::SYSMAN_ST_OK, 0x21, 0x2, L"P", 0x60);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Name: P", "Will update:", "   User Interface", "   Other system",
                                               "Cannot update from here", "Incompatible with:", "   Kernel",
                                               "   Data logging module"}));
  swupdatepg::OnPackageInfo(&Update(), sysman::SYSMAN_ST_TIMEOUT, 0, 0, L"", 0);
  EXPECT_EQ(Utf8(Update().GetLine(0).GetText()), "Error reading update file!");
}

TEST_F(UpdatePage, StartNeedsThePermissionAtThatMoment) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/pack.update", "x"));
  OpenSoftware();
  ASSERT_EQ(Update().GetStart().GetState(), BTN_NORMAL);
  // The button was enabled while the technician was logged in, so the tap itself has to check the
  // permission again.
  secure::Logout();
  m.Tap(&Update().GetStart());
  Pump(3);
  EXPECT_FALSE(Asked(sysman::SYSMAN_UPDSTART));
  EXPECT_FALSE(Update().IsRunning());
}

TEST_F(UpdatePage, SeveralPackagesAreListedAndAPulledStickLeaves) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/b.update", "x"));
  // Written after b but listed first, and found despite its upper-case ending.
  ASSERT_TRUE(m.Root().WriteFile("/usb/a.UPDATE", "x"));
  OpenSoftware();
  ASSERT_EQ(m.Current(), pages::GetPage(pageid::SWUPDATELIST));
  swupdatelistpg& list = *static_cast<swupdatelistpg*>(pages::GetPage(pageid::SWUPDATELIST));
  ASSERT_EQ(list.GetButtonCount(), 2u);
  EXPECT_EQ(Utf8(list.GetButton(0).GetText()), "a.UPDATE");
  m.Tap(&list.GetButton(1));
  Pump();
  ASSERT_EQ(m.Current(), pages::GetPage(pageid::SWUPDATE));
  EXPECT_EQ(Utf8(Update().GetFile()), "b.update");
  ASSERT_TRUE(usbsim::Pull(m_sNode));
  // Pulling the stick is noticed only at a poll; the passes after it let the page react.
  filesys::UsbPoll();
  Pump(2);
  EXPECT_NE(m.Current(), pages::GetPage(pageid::SWUPDATE));
}

}  // namespace
