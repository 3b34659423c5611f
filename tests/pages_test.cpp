// The page framework with recording pages in every slot of the table: page
// switches, broadcasts, the overlays, the modal dialog and user activity.
#include "pages.h"

#include <gtest/gtest.h>

#include "keystroke.h"
#include "cmnctl/panel.h"
#include "pages/page.h"
#include "pages/scrnman.h"
#include "support/probectl.h"
#include "support/recpage.h"
#include "support/uidriver.h"
#include "winman/notifycode.h"
#include "winman/refresh.h"
#include "winman/simplecontrols.h"

namespace {

using recpage::entry;
constexpr uint32_t SS = pages::TABLE_SCREENSAVER;
constexpr uint32_t SLEEP = pages::TABLE_SLEEP;

// Each test starts with the pages created but not yet started, so what happens before Start can be
// checked too. Tests that need a page on show call Start first.
class Pages : public ::testing::Test {
 protected:
  // The recording table has to be in place before Create builds the pages from it, and TearDown
  // takes it away only after Destroy. Clearing the log last keeps anything recorded during
  // creation out of the tests.
  void SetUp() override {
    pages::SetTable(recpage::Table());
    pages::Create();
    recpage::Log().clear();
  }
  void TearDown() override {
    // The hook goes first, so one left by a test can run neither during Destroy nor in the next
    // test.
    recpage::vOnEntry = nullptr;
    pages::Destroy();
    pages::SetTable(nullptr);
  }
  // Drops the SHOWN and STARTED entries of the start itself, so a test compares only what its own
  // calls cause.
  void Start() {
    pages::Start();
    recpage::Log().clear();
  }
  // The SHOWN deliveries from the framework since the log was cleared (a
  // derived page's second delivery through its stack left out).
  std::vector<uint32_t> Shown() const {
    std::vector<uint32_t> v;
    // Source 0 is a derived page's own handler, 1 the same page through its stack, and 2 a plain
    // stack page. Leaving out 1 counts each showing once: MAIN logs 0 and 1 and gives one item,
    // CONFIG logs 2 and gives one item.
    for (const entry& e : recpage::Log())
      if (e.uSource != 1 && e.iCode == static_cast<int>(notifycode::SHOWN)) v.push_back(e.uSlot);
    return v;
  }
  // The page whose root the window manager draws.
  static page* OnShow() {
    // Works only while the pages exist, since GetPage gives null after Destroy and is dereferenced
    // here. The overlay slots are searched as well, so the screen saver and the sleep page are
    // found too.
    for (uint32_t u = 0; u < pages::TABLE_SLOTS; ++u)
      if (pages::GetPage(u)->GetControl(0) == winman::GetRoot(0)) return pages::GetPage(u);
    return nullptr;
  }
  // The colour on show at (x, y).
  uint32_t Shows(int x = 500, int y = 400) { return m_ui.Screen().GetBufferPixel(m_ui.Screen().GetShown(), x, y); }

  // As a fixture member it is constructed before SetUp and outlives TearDown, so the driver is
  // there for the whole life of the pages.
  uidriver m_ui;
};

TEST_F(Pages, BuiltWithNothingActiveAndStartedOnTheMainPage) {
  EXPECT_EQ(winman::GetRoot(0), nullptr);
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::MAIN));
  EXPECT_EQ(pages::GetCurrentValve(), -1);
  pages::Start();
  // SHOWN runs through both of the page's handlers before STARTED goes to either.
  const std::vector<entry> vWant = {{pageid::MAIN, 0, notifycode::SHOWN}, {pageid::MAIN, 1, notifycode::SHOWN},
                                    {pageid::MAIN, 0, notifycode::STARTED}, {pageid::MAIN, 1, notifycode::STARTED}};
  EXPECT_EQ(recpage::Log(), vWant);
  EXPECT_EQ(OnShow(), pages::GetPage(pageid::MAIN));
  // The root changes at once, but the pixels follow only when a frame is drawn.
  m_ui.Frame();
  EXPECT_EQ(Shows(), recpage::Colour(pageid::MAIN));
}

TEST_F(Pages, AShownHandlerThatSwitchesGetsTheStartedToTheNewPage) {
  // The test on source 0 makes the switch happen in the first of MAIN's two SHOWN deliveries only,
  // so OFF is shown once.
  recpage::vOnEntry = [](const entry& e) {
    if (e.uSlot == pageid::MAIN && e.uSource == 0 && e.iCode == static_cast<int>(notifycode::SHOWN))
      pages::ShowPage(pageid::OFF);
  };
  pages::Start();
  EXPECT_EQ(Shown(), (std::vector<uint32_t>{pageid::OFF, pageid::MAIN}));  // nested delivery logs first
  // STARTED goes to whichever page is current once the SHOWN delivery has returned. MAIN was shown
  // first here but never gets it.
  EXPECT_EQ(recpage::Log().back(), (entry{pageid::OFF, 1, notifycode::STARTED}));
  EXPECT_EQ(OnShow(), pages::GetPage(pageid::OFF));
}

TEST_F(Pages, ShowPageSwitchesAndSendsShownEvenToTheCurrentPage) {
  Start();
  // CONFIG comes twice in a row, so the second call asks for the page already on show and must
  // still log its SHOWN.
  for (uint32_t uPage : {pageid::MENU, pageid::CONFIG, pageid::CONFIG, pageid::CAL}) {
    SCOPED_TRACE(uPage);
    recpage::Log().clear();
    pages::ShowPage(uPage);
    EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(uPage));
    EXPECT_EQ(OnShow(), pages::GetPage(uPage));
    // A stack page hears it through its stack only; a derived page twice.
    const std::vector<entry> vWant =
        recpage::IsDerived(uPage)
            ? std::vector<entry>{{uPage, 0, notifycode::SHOWN}, {uPage, 1, notifycode::SHOWN}}
            : std::vector<entry>{{uPage, 2, notifycode::SHOWN}};
    EXPECT_EQ(recpage::Log(), vWant);
    m_ui.Frame();
    EXPECT_EQ(Shows(), recpage::Colour(uPage));
  }
  // Only the current page is ticked and touched.
  recpage::ClearCounts();
  m_ui.Frame(3);
  m_ui.Tap(500, 400);
  // Three ticks come from the frames above and two from the frames that the tap runs.
  EXPECT_EQ(recpage::Ticks(pageid::CAL), 5u);
  EXPECT_EQ(recpage::Taps(pageid::CAL), 1u);
  EXPECT_EQ(recpage::Ticks(pageid::MAIN) + recpage::Taps(pageid::MAIN), 0u);
}

TEST_F(Pages, ABroadcastReachesEveryTablePageThenTheScreenSaver) {
  pages::PostEvent(-1, notifycode::POUR_DONE, 2, 0);
  std::vector<entry> vWant;
  for (uint32_t u = 0; u <= SS; ++u) {
    // Jumps from the end of the ordinary pages to the screen saver's slot, which is then the last
    // pass of the loop.
    if (u == PAGE_COUNT) u = SS;
    if (recpage::IsDerived(u)) vWant.push_back({u, 0, notifycode::POUR_DONE, 2});
    vWant.push_back({u, recpage::IsDerived(u) ? 1u : 2u, notifycode::POUR_DONE, 2});
  }
  EXPECT_EQ(recpage::Log(), vWant);  // the sleep page hears nothing

  struct {
    int iPage;
    std::vector<entry> vWant;
  } const CASES[] = {
      {pageid::CONFIG, {{pageid::CONFIG, 2, notifycode::VALVES}}},
      {pageid::MAIN, {{pageid::MAIN, 0, notifycode::VALVES}, {pageid::MAIN, 1, notifycode::VALVES}}},
      {28, {}},
      {-2, {}},
  };
  // An id that matches no page, such as 28 or -2, is dropped quietly; of the negative ids used
  // here, -1 is the broadcast. ShowPage is stricter and ends the process on a bad id.
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.iPage);
    recpage::Log().clear();
    pages::PostEvent(c.iPage, notifycode::VALVES, 0, 0);
    EXPECT_EQ(recpage::Log(), c.vWant);
  }
}

TEST_F(Pages, PostsAndSwitchesBeforeCreateOrAfterDestroyAreIgnored) {
  pages::Destroy();
  pages::PostEvent(-1, notifycode::LANGUAGE, 0, 0);
  pages::ShowPage(pageid::MENU);
  pages::SetMainPage(0);
  pages::SetScreenSaver(true);
  EXPECT_FALSE(pages::OpenDialog(nullptr));
  // The log was last cleared in SetUp, so this also shows that Destroy itself sends the pages
  // nothing.
  EXPECT_TRUE(recpage::Log().empty());
  EXPECT_EQ(pages::GetPage(0), nullptr);
  EXPECT_EQ(winman::GetRoot(0), nullptr);
  // TearDown destroys the pages again, so the test hands them back created.
  pages::Create();
}

TEST_F(Pages, TheOverlaysLieOverThePageAndReturnToIt) {
  using step = void (*)(bool);
  // vShown can be shorter than vOnShow because a step hidden under another overlay sends no SHOWN.
  // In the first case, switching the saver off under sleep leaves SLEEP on show; SHOWN goes to
  // CONFIG only when sleep ends. Sleep lies above the saver whichever was switched on first.
  struct {
    const char* pszName;
    std::vector<std::pair<step, bool>> vSteps;
    std::vector<uint32_t> vShown;  // SHOWN from the framework, in order
    std::vector<uint32_t> vOnShow;   // the page on show after each step
  } const CASES[] = {
      {"saver, sleep, saver off, sleep off",
       {{pages::SetScreenSaver, true}, {pages::SetSleep, true}, {pages::SetScreenSaver, false}, {pages::SetSleep, false}},
       {SS, SLEEP, pageid::CONFIG},
       {SS, SLEEP, SLEEP, pageid::CONFIG}},
      {"sleep, saver, sleep off wakes to the saver",
       {{pages::SetSleep, true}, {pages::SetScreenSaver, true}, {pages::SetSleep, false}, {pages::SetScreenSaver, false}},
       {SLEEP, SS, pageid::CONFIG},
       {SLEEP, SLEEP, SS, pageid::CONFIG}},
      {"repeated calls change nothing",
       {{pages::SetScreenSaver, true}, {pages::SetScreenSaver, true}, {pages::SetSleep, false}, {pages::SetScreenSaver, false}},
       {SS, pageid::CONFIG},
       {SS, SS, SS, pageid::CONFIG}},
  };
  Start();
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.pszName);
    pages::ShowPage(pageid::CONFIG);
    recpage::Log().clear();
    std::vector<uint32_t> vOnShow;
    // Every case ends with both overlays off, which the next one relies on when it shows CONFIG
    // again.
    for (const auto& s : c.vSteps) {
      s.first(s.second);
      // Turns the page on show back into its slot number. If no page were on show nothing would be
      // added, and the length would differ from the expected list.
      for (uint32_t u = 0; u < pages::TABLE_SLOTS; ++u)
        if (pages::GetPage(u) == OnShow()) vOnShow.push_back(u);
      EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::CONFIG));  // the page keeps its identity
    }
    EXPECT_EQ(Shown(), c.vShown);
    EXPECT_EQ(vOnShow, c.vOnShow);
  }
  // Under the saver, posts by id still reach the table page.
  pages::SetScreenSaver(true);
  recpage::Log().clear();
  pages::PostEvent(pageid::CONFIG, notifycode::SOLDOUT, 0, 0);
  EXPECT_EQ(recpage::Log(), (std::vector<entry>{{pageid::CONFIG, 2, notifycode::SOLDOUT}}));
  m_ui.Frame();
  EXPECT_EQ(Shows(), recpage::Colour(SS));
}

TEST_F(Pages, TheMainPageChangeReshowsItOnlyWhenItIsCurrent) {
  pages::SetMainPage(0);  // before Start: told, not shown
  EXPECT_EQ(recpage::Log(), (std::vector<entry>{{pageid::MAIN, 0, notifycode::MAIN_CHANGED},
                                                 {pageid::MAIN, 1, notifycode::MAIN_CHANGED}}));
  EXPECT_EQ(winman::GetRoot(0), nullptr);
  Start();
  pages::SetMainPage(0);
  // The page hears MAIN_CHANGED before SHOWN, so it can take up the new main page before it is
  // shown again.
  EXPECT_EQ(recpage::Log(), (std::vector<entry>{{pageid::MAIN, 0, notifycode::MAIN_CHANGED},
                                                 {pageid::MAIN, 1, notifycode::MAIN_CHANGED},
                                                 {pageid::MAIN, 0, notifycode::SHOWN},
                                                 {pageid::MAIN, 1, notifycode::SHOWN}}));
  pages::ShowPage(pageid::MENU);
  recpage::Log().clear();
  pages::SetMainPage(0);
  EXPECT_EQ(Shown(), std::vector<uint32_t>{});
  EXPECT_EQ(pages::GetCurrentPage(), pages::GetPage(pageid::MENU));
}

TEST_F(Pages, TheModalDialogHoldsThePageBelowStill) {
  Start();
  pages::ShowPage(pageid::CONFIG);
  // The rectangle is position and size, and the children use coordinates relative to the dialog: a
  // tap at (350, 350) lands at (50, 50) in the probe. The dialog is a local object, so it must be
  // closed before the test returns, as the pages are destroyed only later, in TearDown.
  controlstack dialog(nullptr, false, {300, 300, 200, 100});
  controlfill fill(&dialog, 0xFF102030);
  gestureprobe probe(&dialog, {0, 0, 200, 100}, gestureflag::TAP);
  ASSERT_TRUE(pages::OpenDialog(&dialog));
  EXPECT_TRUE(pages::IsDialogOpen());
  controlstack other(nullptr, false, {0, 0, 10, 10});
  EXPECT_FALSE(pages::OpenDialog(&other));  // one at a time
  EXPECT_EQ(other.GetParent(), nullptr);

  recpage::Log().clear();
  recpage::ClearCounts();
  // These requests are dropped, not kept for later: after CloseDialog the page on show is still
  // CONFIG and neither overlay comes up.
  for (uint32_t u : {pageid::MENU, pageid::MAIN}) pages::ShowPage(u);
  pages::SetScreenSaver(true);
  pages::SetSleep(true);
  pages::SetMainPage(0);
  EXPECT_EQ(Shown(), std::vector<uint32_t>{});
  EXPECT_FALSE(pages::IsScreenSaverOn() || pages::IsSleepOn());
  pages::PostEvent(pageid::CONFIG, notifycode::UNITS, 0, 0);  // posts still go through
  EXPECT_EQ(recpage::Log().back(), (entry{pageid::CONFIG, 2, notifycode::UNITS}));

  m_ui.Frame(2);
  m_ui.Tap(350, 350);  // on the dialog
  m_ui.Tap(50, 50);    // on the page below
  EXPECT_EQ(recpage::Ticks(pageid::CONFIG) + recpage::Taps(pageid::CONFIG), 0u);
  // All three come from the tap on the dialog; the one at (50, 50) lies outside it and reaches
  // neither the probe nor the page.
  EXPECT_EQ(probe.Types().size(), 3u) << "press, move, tap";
  EXPECT_EQ(Shows(350, 350), 0xFF102030u);
  EXPECT_EQ(Shows(50, 50), recpage::Colour(pageid::CONFIG));  // still drawn

  recpage::Log().clear();
  pages::CloseDialog();
  EXPECT_EQ(dialog.GetParent(), nullptr);
  // A page therefore can't count on SHOWN to refresh itself after a dialog closes.
  EXPECT_TRUE(recpage::Log().empty());  // no SHOWN
  EXPECT_EQ(OnShow(), pages::GetPage(pageid::CONFIG));
  m_ui.Frame();
  m_ui.Tap(350, 350);
  // Exactly one: the taps made while the dialog was open are lost, not delivered late.
  EXPECT_EQ(recpage::Taps(pageid::CONFIG), 1u);
  EXPECT_EQ(Shows(350, 350), recpage::Colour(pageid::CONFIG));
  ASSERT_TRUE(pages::OpenDialog(&other));  // free again
  pages::CloseDialog();
}

TEST_F(Pages, EveryGestureAndEveryButtonIsUserActivity) {
  keystroke::Init();
  Start();
  // Covers the whole screen with a control that takes drags, so the move below arrives as a drag
  // gesture.
  gestureprobe drag(pages::GetPage(pageid::MAIN)->GetControl(0), {0, 0, 1024, 768}, gestureflag::DRAG);
  m_ui.Wait(5000);
  EXPECT_GE(pages::GetIdleTime(), 5000u);
  m_ui.Press(100, 100);
  // The small margin allows for time the driver lets pass inside the call. The checks for exactly
  // 0 further down follow a direct reset with no driver call in between.
  EXPECT_LE(pages::GetIdleTime(), 10u);
  m_ui.Wait(3000);
  m_ui.MoveTo(300, 100);  // a move in the middle of a drag
  EXPECT_LE(pages::GetIdleTime(), 10u);
  m_ui.Lift();
  // Lets the idle time grow again, so the drop to 0 can only come from the button.
  m_ui.Wait(4000);
  keystroke::Reset();  // a button released
  EXPECT_EQ(pages::GetIdleTime(), 0u);
  m_ui.Wait(2000);
  pages::ResetIdleTime();
  EXPECT_EQ(pages::GetIdleTime(), 0u);
}

TEST_F(Pages, TheCurrentValvePassesBetweenPages) {
  pages::SetCurrentValve(7);
  EXPECT_EQ(pages::GetCurrentValve(), 7);
}

TEST_F(Pages, APageOrMainIndexOutsideTheTableEndsTheProcess) {
  // The exit happens in a child process, so the pages of this one stay intact for TearDown.
  EXPECT_EXIT(pages::ShowPage(PAGE_COUNT), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(pages::SetMainPage(1), ::testing::ExitedWithCode(255), "");
}

}  // namespace

// With the screen managers: the main one's panels and keypads hang under the
// page on show, and its client-rect changes go down the current page.
TEST(PagesWithScreenManagers, TheMainScreenManagerFollowsThePageOnShow) {
  uidriver ui;
  // The screen managers exist before Create, which takes manager 0 for the dialogs, and are
  // destroyed after the pages.
  scrnman::Create();
  pages::SetTable(recpage::Table());
  pages::Create();
  EXPECT_EQ(pages::GetDialogScreenMan(), scrnman::Get(0));
  pages::Start();
  // One pointer serves the whole test because the manager's root is moved from page to page, not
  // rebuilt. It stays valid until scrnman::Destroy.
  control* pManRoot = scrnman::Get(0)->GetRoot();
  EXPECT_EQ(pManRoot->GetParent(), pages::GetPage(pageid::MAIN)->GetControl(0));
  pages::ShowPage(pageid::CONFIG);
  EXPECT_EQ(pManRoot->GetParent(), pages::GetPage(pageid::CONFIG)->GetControl(0));
  pages::SetScreenSaver(true);
  EXPECT_EQ(pManRoot->GetParent(), pages::GetPage(SS)->GetControl(0));
  pages::SetScreenSaver(false);

  recpage::Log().clear();
  // A fixed thickness of 70 at the top edge takes space from the client area, which is what sets
  // off the CLIENT_RECT event.
  struct bar70 : cmnctl::panel {
    bar70() : cmnctl::panel(false) {}
    int32_t GetThickness(uint32_t, uint32_t, bool) override { return 70; }
  } bar;
  scrnman::Get(0)->AddPanel(&bar, side::TOP, 0);
  // Calling back() on an empty log would be undefined, so the test stops here if nothing was
  // delivered.
  ASSERT_FALSE(recpage::Log().empty());
  EXPECT_EQ(recpage::Log().back(), (entry{pageid::CONFIG, 2, notifycode::CLIENT_RECT}));
  scrnman::Get(0)->RemovePanel(&bar);
  pages::Destroy();
  // Destroy only detaches the manager's root from the page, since the root belongs to the screen
  // manager.
  EXPECT_EQ(pManRoot->GetParent(), nullptr);
  pages::SetTable(nullptr);
  scrnman::Destroy();
}
