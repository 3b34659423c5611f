// The service menu as a crew member, a manager and a technician use it: the
// buttons their permissions allow and where they stand, the language flags,
// and the two ways out.
#include "pages/menupg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <syslog.h>

#include <string.h>

#include <string>
#include <vector>

#include "cfglocale.h"
#include "cfgsetting.h"
#include "cmnctl/dlgmsgbox.h"
#include "datalog.h"
#include "dloglink.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "secure.h"
#include "support/cfgseam.h"
#include "support/pageharness.h"
#include "support/pagesrec.h"
#include "winman/notifycode.h"

namespace {

menupg& Menu() {
  return *static_cast<menupg*>(static_cast<pagedefault*>(pages::GetPage(pageid::MENU))->GetScreen());
}

std::vector<uint32_t> States() {
  std::vector<uint32_t> v;
  for (uint32_t n = 0; n < MENU_BUTTON_COUNT; ++n) v.push_back(Menu().GetButton(n).GetState());
  return v;
}

std::string Place(const control& c) {
  const rect& r = c.GetRect();
  return std::to_string(r.x) + "," + std::to_string(r.y);
}

constexpr uint32_t N = BTN_NORMAL, D = BTN_DISABLED, H = BTN_HIDDEN;

// The sample machine has flavour valves, no data logger, no "time" board
// feature: Screen Saver Schedule, Payment and Data Logging are hidden.
TEST(MenuPage, ButtonsFollowTheUsersPermissions) {
  struct usercase {
    uint32_t uUser;
    std::vector<uint32_t> vStates;
  } const CASES[] = {
      {pageuser::CREW, {D, D, N, D, D, H, D, D, D, H, N, H, N, N}},
      {pageuser::MANAGER, {D, N, N, N, N, H, D, D, D, H, N, H, N, N}},
      {pageuser::TECHNICIAN, {N, N, N, N, N, H, N, N, N, H, N, H, N, N}},
  };
  for (const usercase& c : CASES) {
    pageharness m;
    m.LogIn(c.uUser);
    EXPECT_EQ(States(), c.vStates) << "user " << c.uUser;
    EXPECT_EQ(Menu().GetAccess().GetText(), widestr(L"Current access: Level ") + (c.uUser == 2 ? L"1" : c.uUser == 4 ? L"3" : L"6"));
    // A disabled button leads nowhere, also when tapped; an enabled one a
    // level deeper.
    m.Tap(&Menu().GetButton(0));
    const bool bTech = c.uUser == pageuser::TECHNICIAN;
    EXPECT_EQ(m.Current(), pages::GetPage(bTech ? pageid::SYSTEM : pageid::MENU)) << "user " << c.uUser;
    EXPECT_EQ(vNavTrail.GetDepth(), bTech ? 1u : 0u);
  }
}

TEST(MenuPage, ShownButtonsStackDownTheirColumns) {
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  const char* const PLACES[MENU_BUTTON_COUNT] = {"874,398", "874,70", "784,70",  "694,70",  "604,70",
                                                 "-400,-400", "784,398", "694,398", "604,398", "-400,-400",
                                                 "514,398", "-400,-400", "514,70", "424,398"};
  for (uint32_t n = 0; n < MENU_BUTTON_COUNT; ++n) EXPECT_EQ(Place(Menu().GetButton(n)), PLACES[n]) << n;
  EXPECT_EQ(Menu().GetVersion().GetText(), L"UI Version: v1.36.001 ");
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"Menu");
  EXPECT_TRUE(vNavTrail.GetTopPanel()->IsVisible());
}

// Flags: one column up to 8, then two; never more than the 19 buttons that
// follow the default locale's, however long the locale list; placed when
// the flag images are reloaded (category mask 0x4) and only then.
TEST(MenuPage, FlagsStandInOneOrTwoColumns) {
  struct flagcase {
    uint32_t uLocales;  // selectable locales
    std::vector<std::string> vCentres;  // flags 1, 2, ..., last shown
  } const CASES[] = {
      {1, {"215,384"}},
      {8, {"215,97", "215,179", "215,261", "215,343", "215,425", "215,507", "215,589", "215,671"}},
      {9, {"244,96", "244,240", "244,384", "244,528", "244,672", "186,168", "186,312", "186,456", "186,600"}},
      {25, {"244,96",  "244,160", "244,224", "244,288", "244,352", "244,416", "244,480",
            "244,544", "244,608", "244,672", "186,128", "186,192", "186,256", "186,320",
            "186,384", "186,448", "186,512", "186,576", "186,640"}},
  };
  for (const flagcase& c : CASES) {
    pageharness m;
    m.LogIn(pageuser::TECHNICIAN);
    std::vector<widestr> vIds;
    for (uint32_t i = 0; i < c.uLocales; ++i) vIds.push_back(widestr(L"l") + std::to_wstring(i).c_str());
    cfglocaleseam::SetIds(vIds);
    const std::string sBefore = Place(Menu().GetFlag(1));
    pages::PostEvent(pageid::MENU, notifycode::IMAGES, IMGCAT_FLAVOR_GFX, 0);
    EXPECT_EQ(Place(Menu().GetFlag(1)), sBefore) << "other images: no layout";
    pages::PostEvent(pageid::MENU, notifycode::IMAGES, IMGCAT_FLAGS, 0);
    std::vector<std::string> v;
    for (uint32_t i = 1; i <= c.vCentres.size(); ++i) {
      const rect& r = Menu().GetFlag(i).GetRect();
      v.push_back(std::to_string(r.x + static_cast<int32_t>(r.w / 2)) + "," +
                  std::to_string(r.y + static_cast<int32_t>(r.h / 2)));
    }
    EXPECT_EQ(v, c.vCentres) << c.uLocales << " locales";
  }
}

// A flag chooses the language at once; Discard reads the settings and the
// users back from disk, logs out and returns to the customer page, with the
// tapped button highlighted for one frame first.
TEST(MenuPage, DiscardUndoesEveryChange) {
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  m.Tap(MENU_FLAG_ID + 2);
  EXPECT_EQ(vCfgLocale.GetCurrentLocale(), 2u);
  EXPECT_EQ(Menu().GetFlag(2).GetState(), 1);
  EXPECT_EQ(Menu().GetFlag(1).GetState(), 0);
  EXPECT_EQ(Menu().GetSave().GetText(), L"Speichern\r\nund beenden");
  ASSERT_TRUE(secure::GetUser(2)->SetPermission(SECURE_PERM_TECH, true));
  pagesrec::Clear();
  m.ClearEvents();
  m.Tap(MENU_DISCARD_ID);  // the frame of the lift is the highlight frame
  EXPECT_EQ(Menu().GetDiscard().GetState(), BTN_HIGHLIGHT);
  EXPECT_EQ(secure::GetAccessState(), pageuser::TECHNICIAN);
  m.Frame();
  EXPECT_EQ(secure::GetAccessState(), 1u);
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::MAIN));
  EXPECT_EQ(vCfgLocale.GetCurrentLocale(), 1u);
  EXPECT_FALSE(secure::GetUser(2)->HasPermission(SECURE_PERM_TECH));
  EXPECT_EQ(pagesrec::CountEvents(notifycode::MENU_EXIT), 1u);
  EXPECT_EQ(m.Events(), (std::vector<std::string>{"security logout discard"}));
  EXPECT_FALSE(vNavTrail.GetTopPanel()->IsVisible());
}

TEST(MenuPage, SaveTappedTwiceSavesOnce) {
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  m.Tap(MENU_FLAG_ID + 4);
  m.TapAt(130, 600);  // Save; its frame highlights it
  EXPECT_EQ(Menu().GetSave().GetState(), BTN_HIGHLIGHT);
  Menu().OnNotify(nullptr, notifycode::CLICK, MENU_SAVE_ID, 0);  // taps before the leave are ignored
  Menu().OnNotify(nullptr, notifycode::CLICK, MENU_DISCARD_ID, 0);
  m.Frame(3);
  EXPECT_EQ(m.Events(), (std::vector<std::string>{"security logout save"}));
  EXPECT_EQ(pagesrec::CountEvents(notifycode::MENU_EXIT), 1u);
  EXPECT_NE(m.Root().ReadFile("/var/quorlo/settings.xml").find("<locale>fr</locale>"), std::string::npos);
  EXPECT_NE(m.Root().ReadFile("/var/quorlo/security.xml").find("level6"), std::string::npos);
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::MAIN));
  EXPECT_FALSE(dlgmsgbox::IsOpen());
}

// A document that cannot be written is logged with its name and told to
// the user over the customer page; the user is logged out all the same.
TEST(MenuPage, AFailedSaveIsLoggedAndShown) {
  openlog("menupg_test", LOG_PERROR, LOG_USER);
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  // A folder where the settings go: the save cannot replace it.
  ASSERT_EQ(remove(m.Root().Path("/var/quorlo/settings.xml").c_str()), 0);
  ASSERT_TRUE(m.Root().WriteFile("/var/quorlo/settings.xml/keep", "x"));
  testing::internal::CaptureStderr();
  m.Tap(MENU_SAVE_ID);
  m.Frame();
  const std::string sLog = testing::internal::GetCapturedStderr();
  EXPECT_NE(sLog.find("Error saving settings.xml"), std::string::npos) << sLog;
  EXPECT_EQ(sLog.find("Error saving security.xml"), std::string::npos) << sLog;
  ASSERT_TRUE(dlgmsgbox::IsOpen());
  EXPECT_EQ(dlgmsgbox::Get()->GetLabel().GetText(), L"settings.xml: Error writing files");
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::MAIN));
  EXPECT_EQ(secure::GetAccessState(), 1u);
  m.Frame();
  EXPECT_TRUE(m.Shows("pages/menu-save-failed"));
}

TEST(MenuPage, Looks) {
  struct lookcase {
    uint32_t uUser;
    int32_t iFlag;
    const char* pszGolden;
  } const CASES[] = {
      {pageuser::CREW, 1, "pages/menu-crew-en"},
      {pageuser::CREW, 2, "pages/menu-crew-de"},
      {pageuser::TECHNICIAN, 1, "pages/menu-technician-en"},
      {pageuser::TECHNICIAN, 2, "pages/menu-technician-de"},
  };
  for (const lookcase& c : CASES) {
    pageharness m;
    m.LogIn(c.uUser);
    m.Tap(MENU_FLAG_ID + c.iFlag);
    m.Frame(2);
    EXPECT_TRUE(m.Shows(c.pszGolden));
  }
}

// Without a flavour valve Drink Options is hidden and the buttons after it
// in its column move up one place.
TEST(MenuPage, NoFlavourValveHidesDrinkOptions) {
  pageharness m;
  std::string sSettings = m.Root().ReadFile("/var/quorlo/settings.xml");
  for (const char* psz : {"<physical>F1</physical>", "<physical>F2</physical>"}) {
    const size_t i = sSettings.find(psz);
    ASSERT_NE(i, std::string::npos);
    sSettings.insert(i + strlen(psz), "<type>none</type>");
  }
  ASSERT_TRUE(m.Root().WriteFile("/var/quorlo/settings.xml", sSettings));
  ASSERT_TRUE(vCfgSetting.Load());
  ASSERT_EQ(vCfgSetting.GetFlavorCount(), 0u);
  m.LogIn(pageuser::TECHNICIAN);
  EXPECT_EQ(Menu().GetButton(7).GetState(), H);
  EXPECT_EQ(Place(Menu().GetButton(8)), "694,398");
  EXPECT_EQ(Place(Menu().GetButton(10)), "604,398");
  EXPECT_EQ(Place(Menu().GetButton(13)), "514,398");
}

// Data Logging stands in the menu from the first showing after the data
// logger's link is up.
TEST(MenuPage, DataLoggingFollowsTheLink) {
  pageharness m;
  const std::string sName = UniqueSocketName();
  datalog::SetSocketName(sName.c_str());
  datalog::SocketInit();
  dlogsim::peer logger;
  ASSERT_TRUE(logger.Listen(sName));
  m.LogIn(pageuser::TECHNICIAN);
  EXPECT_EQ(Menu().GetButton(11).GetState(), H);
  for (int i = 0; i < 200 && !datalog::IsConnected(); ++i) {
    logger.Poll();
    datalog::SocketPoll();
    datalog::Tick();
    m.Frame();
  }
  ASSERT_TRUE(datalog::IsConnected());
  EXPECT_EQ(Menu().GetButton(11).GetState(), H);
  m.Tap(MENU_FLAG_ID + 1);  // the language tap does not show the menu again
  EXPECT_EQ(Menu().GetButton(11).GetState(), H);
  m.Tap(12);
  m.Tap(m.Crumb(0));
  EXPECT_EQ(Menu().GetButton(11).GetState(), N);
  EXPECT_EQ(Place(Menu().GetButton(11)), "514,70");
  EXPECT_EQ(Place(Menu().GetButton(12)), "424,70");
  datalog::SocketClose();
  datalog::SetSocketName(nullptr);
}

}  // namespace
