// The service frame and the navigation trail over the page framework with
// recording pages: going deeper, crumbs back, the "Cancel" button, titles,
// and how the frame looks.
#include "pages/navtrail.h"

#include <gtest/gtest.h>

#include "base/phrasetable.h"
#include "pages.h"
#include "pages/scrnman.h"
#include "support/golden.h"
#include "support/recpage.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

using recpage::entry;

// Runs each test on a real screen manager, trail and page framework, with recording pages in place
// of the product's own. Those pages only log what they receive, so a tap shows which message the
// bar sends, and the test itself then makes the trail call that a page would make in answer.
class NavTrail : public ::testing::Test {
 protected:
  void SetUp() override {
    scrnman::Create();
    navtrail::Create(&vNavTrail, scrnman::Get(0));
    // The table of recording pages has to be in place before the framework creates its pages from
    // it.
    pages::SetTable(recpage::Table());
    pages::Create();
    pages::Start();
    pages::ShowPage(pageid::MENU);
    scrnman::Get(0)->ShowServiceFrame(true);
    m_ui.Frame();
    // Drops the entries logged while starting up and showing the menu, so a test sees only what it
    // caused.
    recpage::Log().clear();
  }
  void TearDown() override {
    pages::Destroy();
    pages::SetTable(nullptr);
    // The trail is a global that outlives the test, so it lets go of screen 0 before the screens
    // are destroyed.
    navtrail::Create(&vNavTrail, nullptr);
    scrnman::Destroy();
  }
  // Dereferences the panel unchecked, so it needs a trail created on a screen.
  menutemplatebotpanel& Bar() { return *vNavTrail.GetBottomPanel(); }
  // The crumbs' states, crumb 0 first.
  std::vector<int32_t> States() {
    std::vector<int32_t> v;
    for (uint32_t n = 0; n < Bar().GetCrumbCount(); ++n) v.push_back(Bar().GetCrumb(n)->GetState());
    return v;
  }
  // The page messages and notifications the page with that slot received.
  std::vector<int> Codes(uint32_t uSlot) {
    std::vector<int> v;
    for (const entry& e : recpage::Log())
      if (e.uSlot == uSlot && e.uSource != 0) v.push_back(e.iCode);
    return v;
  }

  uiphrases m_phrases;
  uidriver m_ui;
};

constexpr int32_t N = arrowbtn::NORMAL;
constexpr int32_t H = arrowbtn::HIDDEN;

TEST_F(NavTrail, GoingDeeperLeavesTheWayBackAndTheCrumbsTakeTheTitles) {
  navtrail::SetTitleId(12);  // "Menu", as the menu page does on SHOWN
  EXPECT_EQ(States(), (std::vector<int32_t>{H}));
  navtrail::GoTo(pageid::CONFIG);
  navtrail::SetTitleId(3);  // "Valve Configuration"
  navtrail::GoTo(pageid::VCONF);
  navtrail::SetTitleId(4);  // "Valve {1}"
  // Parameter 0 fills the placeholder {1}, in the top panel's title and in the current level's
  // crumb alike.
  navtrail::SetTitleParam(0, L"7");
  EXPECT_EQ(vNavTrail.GetDepth(), 2u);
  // Crumbs 0 and 1 lead back to the menu and to the configuration page. Crumb 2 belongs to the
  // page on show, so it holds the title but stays hidden.
  EXPECT_EQ(States(), (std::vector<int32_t>{N, N, H}));
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::VCONF));
  EXPECT_EQ(Bar().GetCrumb(0)->GetText(), L"Menu");
  EXPECT_EQ(Bar().GetCrumb(1)->GetText(), L"Valve Configuration");
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"Valve 7");
  EXPECT_EQ(Bar().GetCrumb(2)->GetText(), L"Valve 7");
  EXPECT_EQ(Bar().GetCrumb(1)->GetUserData(), pageid::CONFIG);
  m_ui.Frame();
  EXPECT_TRUE(ScreenMatchesGolden("pages/navtrail-depth2", m_ui.Screen()));

  // A tap on crumb 0 tells the current page BACK to level 0; the bar
  // itself changes nothing.
  recpage::Log().clear();
  m_ui.Tap(Bar().GetCrumb(0));
  EXPECT_EQ(Codes(pageid::VCONF), (std::vector<int>{notifycode::BACK}));
  EXPECT_EQ(recpage::Log().back().iArg1, 0);
  EXPECT_EQ(vNavTrail.GetDepth(), 2u);
  navtrail::BackTo(0);
  // Going back hides crumbs but does not remove them: three remain after a depth of 2.
  EXPECT_EQ(States(), (std::vector<int32_t>{H, H, H}));
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::MENU));
  navtrail::Back();  // at level 0: nothing
  navtrail::BackTo(0);
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::MENU));
  EXPECT_EQ(vNavTrail.GetDepth(), 0u);
}

TEST_F(NavTrail, ACrumbReachedBeforeIsReusedForTheNextPage) {
  // The menu is level 0, so these pages take levels 1 to 3 and the bar ends up with four crumbs.
  for (uint32_t u : {pageid::SERVICE, pageid::CAL, pageid::CALQZR}) navtrail::GoTo(u);
  arrowbtn* pThird = Bar().GetCrumb(2);
  navtrail::BackTo(1);
  EXPECT_EQ(States(), (std::vector<int32_t>{N, H, H, H}));
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::SERVICE));
  navtrail::GoTo(pageid::CONDITION);
  navtrail::SetTitleId(219);
  // Going deeper from level 1 lands on level 2 again, whose crumb is the same object with a new
  // title.
  EXPECT_EQ(Bar().GetCrumb(2), pThird);
  EXPECT_EQ(pThird->GetText(), vPhraseTable.GetText(219));
  EXPECT_EQ(States(), (std::vector<int32_t>{N, N, H, H}));
  navtrail::Back();
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::SERVICE));
}

TEST_F(NavTrail, CancelStandsInForTheCrumbsAndSendsHome) {
  navtrail::GoTo(pageid::TIME);
  navtrail::GoTo(pageid::CHGTZ);
  navtrail::HideCrumbs();
  EXPECT_EQ(States(), (std::vector<int32_t>{H, H, H}));
  EXPECT_TRUE(Bar().GetHome().IsVisible());
  EXPECT_EQ(Bar().GetHome().GetText(), vPhraseTable.GetText(222));
  m_ui.Frame();
  recpage::Log().clear();
  m_ui.Tap(&Bar().GetHome());
  EXPECT_EQ(Codes(pageid::CHGTZ), (std::vector<int>{notifycode::HOME}));
  navtrail::HideAll();
  EXPECT_FALSE(Bar().GetHome().IsVisible());
  navtrail::HideCrumbs();
  // Going back to level 1 ends the "Cancel" state: the button goes and crumb 0 returns, as the
  // only level above.
  navtrail::BackTo(1);
  EXPECT_FALSE(Bar().GetHome().IsVisible());
  EXPECT_EQ(States(), (std::vector<int32_t>{N, H, H}));
}

TEST_F(NavTrail, WithoutBarsGoToOnlyShowsThePage) {
  navtrail::Create(&vNavTrail, nullptr);
  navtrail::SetTitleId(217);  // nothing to set
  navtrail::GoTo(pageid::PORTIONS);
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::PORTIONS));
  // With no bars no level is recorded, so the BackTo(0) below has nowhere to go and the page
  // stays.
  EXPECT_EQ(vNavTrail.GetDepth(), 0u);
  navtrail::BackTo(0);
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::PORTIONS));
}

}  // namespace
