// The data management page on the sample machine with the stand-in stick:
// what each item offers, copies or refuses, and that the machine's data
// survives a bad settings file, a copy that breaks off part-way and a tap
// without a stick.
#include "pages/datapg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "base/filesys.h"
#include "base/widestr.h"
#include "base/xpathdoc.h"
#include "cfgsetting.h"
#include "cmnctl/dlgmsgbox.h"
#include "images.h"
#include "pages.h"
#include "pages/page.h"
#include "secure.h"
#include "usb/fakestick.h"
#include "support/pageharness.h"

namespace {

constexpr int32_t MENU_DATA = 10;
constexpr uint32_t SETTINGS = 0, SECURITY = 1, BACKGROUND = 2, BRANDS = 4, SOFTWARE = 6;
constexpr uint32_t SAVE_SETTINGS = 7, SAVE_SECURITY = 8;

datapg& Page() { return *static_cast<datapg*>(pages::GetPage(pageid::DATA)->GetControl(0)); }

std::string Text(const cmnctl::txtlabel& l) { return widestr(l.GetText()).ToUtf8().c_str(); }

// While the copy runs, writes beyond a few bytes fail: the copy breaks off
// part-way, as when the stick is pulled in the middle of it.
class brokencopy {
 public:
  brokencopy() {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_pfnOld = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = m_old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~brokencopy() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_pfnOld);
  }

 private:
  struct rlimit m_old;
  void (*m_pfnOld)(int);
};

// The sample machine with a stick slot; Insert mounts a stick whose files
// the test has put below /usb.
class DataPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m.Root().WriteFile("/etc/mtab", "proc /proc proc rw 0 0\n"));
    ASSERT_TRUE(m.Root().MakeDir("/usb"));
    usbsim::Install();
    m_sNode = m.Root().Path("/dev/sda1");
    filesys::SetUsbPartition(widestr::FromUtf8(m_sNode.c_str()));
    filesys::UsbInit();
    // The machine's own security document, to be saved or replaced.
    ASSERT_TRUE(secure::SaveSecurity());
  }
  void TearDown() override {
    filesys::UsbShutdown();
    filesys::SetUsbPartition(widestr());
    usbsim::Uninstall();
  }
  void Insert() {
    ASSERT_TRUE(usbsim::Insert(m_sNode));
    filesys::UsbPoll();
  }
  void Pull() {
    ASSERT_TRUE(usbsim::Pull(m_sNode));
    filesys::UsbPoll();
  }
  void Open(uint32_t uUser = pageuser::TECHNICIAN) {
    m.LogIn(uUser);
    m.Tap(MENU_DATA);
    m.Frame();
  }
  // Taps the item (its frame shows the wait text) and lets it run.
  void Run(uint32_t n) {
    m.Tap(&Page().GetButton(n));
    m.Frame();
  }
  bool Checked(uint32_t n) { return Page().GetIcon(n).GetImage() == &images::GetImage(IMGCAT_MENU, 14); }

  pageharness m;
  std::string m_sNode;
};

TEST_F(DataPage, IconsTellWhatTheStickHolds) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/settings.xml", "<settings/>"));
  ASSERT_TRUE(m.Root().MakeDir("/usb/brands"));
  ASSERT_TRUE(m.Root().WriteFile("/usb/Pack.UPDATE", "x"));
  Open();
  for (uint32_t n = 0; n < DATAPG_ITEM_COUNT; ++n) EXPECT_FALSE(Checked(n)) << "item " << n << " without a stick";
  Insert();
  m.Frame();
  // Update items: settings, brands and software (extension in capitals) are
  // there; the machine always has its own settings and security to save.
  const bool abWant[DATAPG_ITEM_COUNT] = {true, false, false, false, true, false, true, true, true};
  for (uint32_t n = 0; n < DATAPG_ITEM_COUNT; ++n)
    EXPECT_EQ(Checked(n), abWant[n]) << "item " << n;
  EXPECT_TRUE(m.Shows("pages/data-stick"));
  Pull();
  m.Frame();
  EXPECT_FALSE(Checked(SETTINGS));
}

TEST_F(DataPage, SettingsFromTheStickAreTakenOnlyWhenTheyAreASettingsDocument) {
  struct settingscase {
    const char* pszName;
    const char* pszStick;
    bool bTaken;
    const char* pszResult;
  };
  const settingscase CASES[] = {
      {"settings document", "<settings><units><volume>US</volume></units></settings>", true,
       "All Settings: Successfully updated"},
      {"cut short", "<settings><units>", false, "All Settings: New data file is invalid"},
      {"other document", "<security/>", false, "All Settings: New data file is invalid"},
      {"not XML", "\x01\x02garbage", false, "All Settings: New data file is invalid"},
  };
  Insert();
  Open();
  const std::string sOld = m.Root().ReadFile("/var/quorlo/settings.xml");
  for (const settingscase& c : CASES) {
    SCOPED_TRACE(c.pszName);
    ASSERT_TRUE(m.Root().WriteFile("/usb/settings.xml", c.pszStick));
    pages::ShowPage(pageid::DATA);
    m.Frame();
    Run(SETTINGS);
    EXPECT_EQ(Text(Page().GetStatus(SETTINGS)), c.pszResult);
    EXPECT_EQ(m.Root().ReadFile("/var/quorlo/settings.xml"), c.bTaken ? c.pszStick : sOld);
    EXPECT_FALSE(filesys::IsFile(m.Root().Path("/var/quorlo/settings.xml.new").c_str()));
    EXPECT_EQ(Page().GetStatus(SETTINGS).GetTextColour(), c.bTaken ? 0xFF000000u : 0xFFFFFFFFu);
    if (c.bTaken) {
      ASSERT_TRUE(m.Root().WriteFile("/var/quorlo/settings.xml", sOld));
    }
  }
}

TEST_F(DataPage, BrandFolderIsReplacedWhole) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/brands/new.brand", "new"));
  Insert();
  Open();
  m.Tap(&Page().GetButton(BRANDS));
  EXPECT_EQ(Text(Page().GetStatus(BRANDS)), "Updating Brands may take a few minutes, please wait");
  EXPECT_TRUE(filesys::IsFile(m.Root().Path("/var/quorlo/brands/cola.brand").c_str())) << "run only on the next frame";
  m.Tap(&Page().GetButton(SETTINGS));  // ignored while one is queued
  m.Frame();
  EXPECT_EQ(Text(Page().GetStatus(BRANDS)), "Brands: Successfully updated");
  EXPECT_EQ(m.Root().ReadFile("/var/quorlo/brands/new.brand"), "new");
  EXPECT_FALSE(filesys::IsFile(m.Root().Path("/var/quorlo/brands/cola.brand").c_str()));
  EXPECT_FALSE(filesys::IsDir(m.Root().Path("/var/quorlo/brands.new").c_str()));
  EXPECT_FALSE(filesys::IsDir(m.Root().Path("/var/quorlo/brands.old").c_str()));
  EXPECT_FALSE(Page().GetStatus(SETTINGS).IsVisible());
}

TEST_F(DataPage, FolderCopyThatBreaksOffLeavesTheOldFolder) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/brands/a.brand", "small"));
  ASSERT_TRUE(m.Root().WriteFile("/usb/brands/b.brand", std::string(4096, 'b')));
  Insert();
  Open();
  const std::string sCola = m.Root().ReadFile("/var/quorlo/brands/cola.brand");
  m.Tap(&Page().GetButton(BRANDS));
  {
    brokencopy broken;
    m.Frame();
  }
  EXPECT_EQ(Text(Page().GetStatus(BRANDS)), "Brands: Error copying new directory");
  EXPECT_EQ(m.Root().ReadFile("/var/quorlo/brands/cola.brand"), sCola);
  EXPECT_FALSE(filesys::IsFile(m.Root().Path("/var/quorlo/brands/a.brand").c_str()));
  EXPECT_FALSE(filesys::IsDir(m.Root().Path("/var/quorlo/brands.new").c_str()));
  Run(SAVE_SETTINGS);
  m.Tap(&Page().GetButton(SETTINGS));
  EXPECT_TRUE(m.Shows("pages/data-results"));
}

// A file copy that breaks off leaves the machine's file whole: the settings
// still load as they were.
TEST_F(DataPage, FileCopyThatBreaksOffLeavesTheOldFile) {
  struct filecase {
    uint32_t uItem;
    const char* pszStick;
    const char* pszMachine;
    const char* pszResult;
  };
  const filecase CASES[] = {
      {SETTINGS, "/usb/settings.xml", "/var/quorlo/settings.xml", "All Settings: Error copying new data"},
      {BACKGROUND, "/usb/images/background.png", "/var/quorlo/background.png",
       "Background Image: Error copying new data"},
  };
  ASSERT_TRUE(m.Root().WriteFile("/usb/settings.xml", "<settings><units><volume>US</volume></units><!--" +
                                                          std::string(4096, 'x') + "--></settings>"));
  ASSERT_TRUE(m.Root().WriteFile("/usb/images/background.png", std::string(4096, 'n')));
  ASSERT_TRUE(m.Root().WriteFile("/var/quorlo/background.png", std::string(4096, 'o')));
  Insert();
  Open();
  for (const filecase& c : CASES) {
    SCOPED_TRACE(c.pszMachine);
    const std::string sOld = m.Root().ReadFile(c.pszMachine);
    pages::ShowPage(pageid::DATA);
    m.Frame();
    m.Tap(&Page().GetButton(c.uItem));
    {
      brokencopy broken;
      m.Frame();
    }
    EXPECT_EQ(Text(Page().GetStatus(c.uItem)), c.pszResult);
    EXPECT_EQ(m.Root().ReadFile(c.pszMachine), sOld);
    EXPECT_FALSE(filesys::IsFile(m.Root().Path(std::string(c.pszMachine) + ".new").c_str()));
  }
  // The valve assignments are the machine's own, neither the defaults nor the stick's units.
  ASSERT_TRUE(vCfgSetting.Load());
  widestr sBrand;
  EXPECT_TRUE(vCfgSetting.GetDoc()->GetText(L"/settings/valves/valve[3]/brand", sBrand) && sBrand == L"cola");
  EXPECT_EQ(vCfgSetting.GetVolumeUnit(), 0u);
}

// The bare mount-point folder is the machine's own disk: without a stick
// nothing is written there or taken from it, and the item says why.
TEST_F(DataPage, NothingRunsWithoutAStick) {
  struct tapcase {
    uint32_t uItem;
    const char* pszResult;
  };
  const tapcase CASES[] = {
      {SAVE_SETTINGS, "Save to USB\r\nNot found"},
      {SAVE_SECURITY, "Save to USB\r\nNot found"},
      {SETTINGS, "Update from USB\r\nNot found"},
      {SECURITY, "Update from USB\r\nNot found"},
      {SOFTWARE, "Update from USB\r\nNot found"},
  };
  // What an earlier save without a stick would have left in the folder.
  const std::string sStale = "<settings><units><volume>US</volume></units></settings>";
  ASSERT_TRUE(m.Root().WriteFile("/usb/settings.xml", sStale));
  ASSERT_TRUE(m.Root().WriteFile("/usb/security.xml", "<security/>"));
  ASSERT_TRUE(m.Root().WriteFile("/usb/one.update", "x"));
  const std::string sSettings = m.Root().ReadFile("/var/quorlo/settings.xml");
  const std::string sSecurity = m.Root().ReadFile("/var/quorlo/security.xml");
  Open();
  for (const tapcase& c : CASES) {
    SCOPED_TRACE(c.uItem);
    m.Tap(&Page().GetButton(c.uItem));
    m.Frame(2);
    EXPECT_EQ(m.Current(), pages::GetPage(pageid::DATA));
    EXPECT_FALSE(dlgmsgbox::IsOpen());
    EXPECT_EQ(Page().GetPending(), 0u);
    ASSERT_TRUE(Page().GetStatus(c.uItem).IsVisible());
    EXPECT_EQ(Text(Page().GetStatus(c.uItem)), c.pszResult);
    EXPECT_EQ(Page().GetStatus(c.uItem).GetTextColour(), 0xFFFFFFFFu);
  }
  EXPECT_EQ(m.Root().ReadFile("/usb/settings.xml"), sStale);
  EXPECT_EQ(m.Root().ReadFile("/usb/security.xml"), "<security/>");
  EXPECT_EQ(m.Root().ReadFile("/var/quorlo/settings.xml"), sSettings);
  EXPECT_EQ(m.Root().ReadFile("/var/quorlo/security.xml"), sSecurity);
  EXPECT_EQ(vCfgSetting.GetVolumeUnit(), 0u);
  EXPECT_TRUE(m.Shows("pages/data-nostick"));
}

// An item runs on the frame after its tap; a stick pulled in between stops it.
TEST_F(DataPage, StickPulledBeforeTheRunStopsTheItem) {
  const std::string sStick = "<settings><units><volume>US</volume></units></settings>";
  ASSERT_TRUE(m.Root().WriteFile("/usb/settings.xml", sStick));
  const std::string sSettings = m.Root().ReadFile("/var/quorlo/settings.xml");
  for (uint32_t uItem : {SAVE_SETTINGS, SETTINGS}) {
    SCOPED_TRACE(uItem);
    Insert();
    Open();
    m.Tap(&Page().GetButton(uItem));
    ASSERT_NE(Page().GetPending(), 0u);
    Pull();
    m.Frame();
    EXPECT_EQ(Page().GetPending(), 0u);
    EXPECT_EQ(Text(Page().GetStatus(uItem)),
              uItem == SETTINGS ? "Update from USB\r\nNot found" : "Save to USB\r\nNot found");
    EXPECT_EQ(m.Root().ReadFile("/usb/settings.xml"), sStick);
    EXPECT_EQ(m.Root().ReadFile("/var/quorlo/settings.xml"), sSettings);
  }
}

TEST_F(DataPage, SavedSettingsReachTheStick) {
  Insert();
  Open();
  Run(SAVE_SETTINGS);
  EXPECT_EQ(Text(Page().GetStatus(SAVE_SETTINGS)), "All Settings: Successfully saved");
  EXPECT_EQ(m.Root().ReadFile("/usb/settings.xml"), m.Root().ReadFile("/var/quorlo/settings.xml"));
}

TEST_F(DataPage, SoftwareOpensTheUpdateOrTheListByTheNumberOfPackages) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/one.update", "x"));
  ASSERT_TRUE(m.Root().MakeDir("/usb/dir.update"));
  Insert();
  Open();
  m.Tap(&Page().GetButton(SOFTWARE));
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::SWUPDATE));
  ASSERT_TRUE(m.Root().WriteFile("/usb/two.Update", "x"));
  pages::ShowPage(pageid::DATA);
  m.Frame();
  m.Tap(&Page().GetButton(SOFTWARE));
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::SWUPDATELIST));
}

TEST_F(DataPage, SecurityImportAsksFirstAndBackgroundRowFollowsAvailability) {
  ASSERT_TRUE(m.Root().WriteFile("/usb/security.xml", m.Root().ReadFile("/var/quorlo/security.xml")));
  // The sample customer screen declares a custom background; this machine's does not.
  vCfgSetting.SetCustBgAvailable(false);
  Insert();
  Open();
  m.Tap(&Page().GetButton(SECURITY));
  m.Frame(2);
  EXPECT_EQ(Page().GetPending(), 0u) << "nothing before the answer";
  ASSERT_TRUE(dlgmsgbox::IsOpen());
  m.Tap(&dlgmsgbox::Get()->GetButton(1));
  m.Frame(2);
  EXPECT_EQ(Text(Page().GetStatus(SECURITY)), "Security: Successfully updated");
  // Without a custom background its row is not offered and the later items
  // move up one column.
  EXPECT_FALSE(Page().GetButton(BACKGROUND).IsVisible());
  EXPECT_EQ(Page().GetButton(BACKGROUND + 1).GetRect().x, 809 - 90 * 2);
}

}  // namespace
