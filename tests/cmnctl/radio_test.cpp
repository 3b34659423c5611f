// Radio groups in a row, a column and a paging grid.
#include "cmnctl/radio.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include "cmnctl/screenman.h"
#include "support/galharness.h"
#include "support/golden.h"
#include "support/noterec.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

using cmnctl::radio;

std::vector<int> R(const rect& r) { return {r.x, r.y, static_cast<int>(r.w), static_cast<int>(r.h)}; }

struct fixture {
  fixture() : man(TestScrnDesc(), 0), group(&man, 0, &root, 4) {}
  uiphrases texts;
  galharness gpu;
  cmnctl::screenman man;
  noterec root;
  radio group;
};

TEST(Radio, RowsAndColumns) {
  struct row {
    uint32_t uStacking;
    bool bFramed;
    uint32_t n;
    std::vector<int> vOption1;  // option 1's rect, in the content
    std::vector<int> vRadio;
  } const aRows[] = {
      {0, true, 4, {151, 0, 150, 50}, {20, 30, 605, 52}},
      {0, false, 4, {151, 0, 150, 50}, {20, 30, 603, 50}},
      {1, true, 3, {0, 51, 150, 50}, {20, 30, 152, 154}},
      {1, false, 1, {}, {20, 30, 150, 50}},
  };
  for (const row& r : aRows) {
    fixture f;
    f.group.SetStacking(r.uStacking);
    f.group.SetFramed(r.bFramed);
    f.group.SetOptionCount(r.n);
    f.group.SetRect({20, 30, 999, 999});  // only the position counts
    SCOPED_TRACE(testing::Message() << r.uStacking << " " << r.n);
    if (!r.vOption1.empty()) {
      EXPECT_EQ(R(f.group.GetOption(1)->GetRect()), r.vOption1);
    }
    EXPECT_EQ(R(f.group.GetRect()), r.vRadio);
    EXPECT_EQ(f.group.GetViewport()->GetRect().x, r.bFramed ? 1 : 0);
  }
}

TEST(Radio, ASelectionBeyondAShorterListFallsToTheFirst) {
  fixture f;
  f.group.SetOptionCount(5);
  f.group.Select(4);
  f.group.SetOptionCount(3);
  EXPECT_EQ(f.group.GetSelection(), 0u);
  EXPECT_EQ(f.group.GetOption(0)->GetState(), BTN_HIGHLIGHT);
}

// 32 options of 150 x 50 in 1024 x 110, not framed: six a row and two
// rows fit, so the grid pages by columns, six of sixteen in view.
TEST(Radio, APagingGridPagesByColumns) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.group.SetOptionCount(32);
  f.group.SetFramed(false);
  f.group.SetPageAcross(true);
  f.group.SetPaging(true);
  f.group.SetRect({0, 0, 1024, 110});
  EXPECT_EQ(f.group.GetLastPage(), 10u);
  EXPECT_EQ(f.group.GetOption(13)->GetRect().x, 6 * 151);  // column 6
  EXPECT_EQ(f.group.GetOption(13)->GetRect().y, 51);
  EXPECT_EQ(R(f.group.GetArrow(0).GetRect()), (std::vector<int>{0, 0, 50, 101}));
  EXPECT_EQ(R(f.group.GetArrow(1).GetRect()), (std::vector<int>{974, 0, 50, 101}));
  EXPECT_EQ(R(f.group.GetViewport()->GetRect()), (std::vector<int>{51, 0, 922, 101}));
  EXPECT_EQ(f.group.GetArrow(0).GetState(), BTN_DISABLED);
  ui.Tap(&f.group.GetArrow(0));  // on page 0: nothing
  EXPECT_EQ(f.group.GetPage(), 0u);
  ui.Tap(&f.group.GetArrow(1));
  EXPECT_EQ(f.group.GetPage(), 1u);
  EXPECT_EQ(f.group.GetAnchor()->GetRect().x, -151);
  f.group.Select(31);  // brought into view: the last page, flush with the end
  EXPECT_EQ(f.group.GetPage(), 10u);
  EXPECT_EQ(f.group.GetAnchor()->GetRect().x, -(16 * 151 - 1 - 922));
  EXPECT_EQ(f.group.GetArrow(1).GetState(), BTN_DISABLED);
  f.group.Select(0);
  EXPECT_EQ(f.group.GetPage(), 0u);
  ui.Tap(&f.group.GetArrow(1));
  ui.Tap(f.group.GetOption(12));  // column 6, in view on page 1
  EXPECT_EQ(f.group.GetSelection(), 12u);
  EXPECT_EQ(f.root.Of(notifycode::CLICK).back(), (noterec::note{&f.group, notifycode::CLICK, 4, 12}));
  EXPECT_EQ(f.group.GetOption(0)->GetState(), BTN_NORMAL);
  EXPECT_EQ(f.group.GetOption(12)->GetState(), BTN_HIGHLIGHT);
}

TEST(Radio, APagingGridThatFitsHasNoArrows) {
  fixture f;
  f.group.SetOptionCount(8);
  f.group.SetFramed(false);
  f.group.SetPageAcross(true);
  f.group.SetPaging(true);
  f.group.SetRect({0, 0, 1024, 110});  // two lines of four
  EXPECT_FALSE(f.group.GetArrow(0).IsVisible());
  EXPECT_EQ(R(f.group.GetViewport()->GetRect()), (std::vector<int>{0, 0, 603, 101}));
  EXPECT_EQ(R(f.group.GetOption(5)->GetRect()), (std::vector<int>{302, 51, 150, 50}));  // top to bottom first
  f.group.SetRect({0, 0, 10, 10});  // grows to the least that pages
  EXPECT_EQ(R(f.group.GetRect()), (std::vector<int>{0, 0, 252, 50}));
}

// Paging grids of 150 x 50 options (gap 1, cells 50), not framed. With
// page across the grid fills each column first and pages by columns;
// without, each line is filled to its capacity and the grid pages by lines,
// with the two arrows side by side in a row below the lines in view when
// the room holds two lines, else one at each end of the one line.
TEST(Radio, PagingLayoutFollowsTheFillingOrder) {
  using V = std::vector<int>;
  struct row {
    const char* pszCase;
    uint32_t uStacking;
    bool bAcross;
    uint32_t n;
    rect rRoom;
    uint32_t uProbe;  // an option whose rect is checked
    V vProbe;         // its rect in the content
    V vViewport;
    V vArrow0, vArrow1;  // empty: hidden
    uint32_t uLastPage;
    uint32_t uSelectPage;  // the page that Select(uProbe) shows
    V vAnchor;             // the content's place there
  } const aRows[] = {
      {"fits, across", 0, true, 8, {0, 0, 1024, 110}, 5, {302, 51, 150, 50}, {0, 0, 603, 101}, {}, {}, 0, 0, {0, 0}},
      {"fits, lines", 0, false, 8, {0, 0, 1024, 110}, 5, {755, 0, 150, 50}, {0, 0, 905, 101}, {}, {}, 0, 0, {0, 0}},
      {"fits, lines: the second line", 0, false, 8, {0, 0, 1024, 110}, 7, {151, 51, 150, 50}, {0, 0, 905, 101},
       {}, {}, 0, 0, {0, 0}},
      {"pages, across", 0, true, 32, {0, 0, 1024, 110}, 13, {906, 51, 150, 50}, {51, 0, 922, 101}, {0, 0, 50, 101},
       {974, 0, 50, 101}, 10, 1, {-151, 0}},
      {"pages, lines: arrows side by side below", 0, false, 32, {0, 0, 1024, 110}, 13, {151, 102, 150, 50},
       {0, 0, 905, 50}, {0, 51, 50, 50}, {51, 51, 50, 50}, 5, 2, {0, -102}},
      {"pages, lines: the last line flush", 0, false, 32, {0, 0, 1024, 110}, 31, {151, 255, 150, 50},
       {0, 0, 905, 50}, {0, 51, 50, 50}, {51, 51, 50, 50}, 5, 5, {0, -255}},
      {"pages, one line: an arrow at each end", 0, false, 32, {0, 0, 1024, 60}, 13, {151, 102, 150, 50},
       {51, 0, 922, 50}, {0, 0, 50, 50}, {974, 0, 50, 50}, 5, 2, {0, -102}},
      {"pages, one line, across", 0, true, 32, {0, 0, 1024, 60}, 13, {1963, 0, 150, 50}, {51, 0, 922, 50},
       {0, 0, 50, 50}, {974, 0, 50, 50}, 26, 8, {-8 * 151, 0}},
      {"column, fits, across", 1, true, 8, {0, 0, 400, 300}, 5, {151, 102, 150, 50}, {0, 0, 301, 203}, {}, {}, 0, 0,
       {0, 0}},
      {"column, fits, lines", 1, false, 8, {0, 0, 400, 300}, 5, {151, 0, 150, 50}, {0, 0, 301, 254}, {}, {}, 0, 0,
       {0, 0}},
      {"column, pages, lines: arrows side by side after", 1, false, 12, {0, 0, 400, 300}, 11, {302, 51, 150, 50},
       {0, 0, 301, 254}, {302, 0, 50, 50}, {302, 51, 50, 50}, 1, 1, {-151, 0}},
  };
  for (const row& t : aRows) {
    SCOPED_TRACE(t.pszCase);
    fixture f;
    f.group.SetOptionCount(t.n);
    f.group.SetStacking(t.uStacking);
    f.group.SetFramed(false);
    f.group.SetPageAcross(t.bAcross);
    f.group.SetPaging(true);
    f.group.SetRect(t.rRoom);
    EXPECT_EQ(R(f.group.GetOption(t.uProbe)->GetRect()), t.vProbe);
    EXPECT_EQ(R(f.group.GetViewport()->GetRect()), t.vViewport);
    EXPECT_EQ(f.group.GetArrow(0).IsVisible(), !t.vArrow0.empty());
    if (!t.vArrow0.empty()) {
      EXPECT_EQ(R(f.group.GetArrow(0).GetRect()), t.vArrow0);
      EXPECT_EQ(R(f.group.GetArrow(1).GetRect()), t.vArrow1);
    }
    EXPECT_EQ(f.group.GetLastPage(), t.uLastPage);
    f.group.Select(t.uProbe);
    EXPECT_EQ(f.group.GetPage(), t.uSelectPage);
    const rect& a = f.group.GetAnchor()->GetRect();
    EXPECT_EQ((V{a.x, a.y}), t.vAnchor);
  }
}

// Paging by lines: the arrows step one line; the first and the last line
// disable the arrow that points past them.
TEST(Radio, PagingByLinesStepsOneLine) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.group.SetOptionCount(32);
  f.group.SetFramed(false);
  f.group.SetPaging(true);
  f.group.SetRect({0, 0, 1024, 110});
  EXPECT_EQ(f.group.GetArrow(0).GetState(), BTN_DISABLED);
  ui.Tap(&f.group.GetArrow(1));
  EXPECT_EQ(f.group.GetPage(), 1u);
  EXPECT_EQ(f.group.GetAnchor()->GetRect().y, -51);
  ui.Tap(f.group.GetOption(8));  // line 1, in view
  EXPECT_EQ(f.group.GetSelection(), 8u);
  for (int i = 0; i < 6; ++i) ui.Tap(&f.group.GetArrow(1));
  EXPECT_EQ(f.group.GetPage(), 5u);
  EXPECT_EQ(f.group.GetArrow(1).GetState(), BTN_DISABLED);
  f.group.SetPageAcross(true);  // laid out again by columns
  EXPECT_EQ(f.group.GetLastPage(), 10u);
  EXPECT_EQ(R(f.group.GetOption(8)->GetRect()), (std::vector<int>{4 * 151, 0, 150, 50}));
}

// The sizes a parent may ask for and the least size it may give, in
// logical terms: a portrait radio reports them unturned.
TEST(Radio, PreferredAndMinimumSizes) {
  struct row {
    uint32_t uOrient, uStacking;
    bool bFramed, bPaging;
    std::vector<int> vPreferred;
    std::vector<int> vAfterMin;  // the screen size after SetMinSize (700, 60)
  } const aRows[] = {
      {0, 0, true, false, {605, 52}, {700, 60}},
      {0, 1, false, false, {150, 203}, {700, 203}},
      {5, 0, true, false, {605, 52}, {60, 700}},
      {0, 0, false, true, {603, 50}, {700, 60}},
  };
  for (const row& t : aRows) {
    SCOPED_TRACE(testing::Message() << t.uOrient << " " << t.uStacking << " " << t.bPaging);
    cmnctl::screenman man(TestScrnDesc(), t.uOrient);
    noterec root;
    radio group(&man, t.uOrient, &root, 4);
    group.SetOptionCount(4);
    group.SetStacking(t.uStacking);
    group.SetFramed(t.bFramed);
    group.SetPaging(t.bPaging);
    group.SetRect({20, 30, 10, 10});
    uint32_t uW = 0, uH = 0;
    group.GetPreferredSize(&uW, &uH);
    EXPECT_EQ((std::vector<int>{static_cast<int>(uW), static_cast<int>(uH)}), t.vPreferred);
    group.GetOptionSize(&uW, &uH);
    EXPECT_EQ((std::vector<int>{static_cast<int>(uW), static_cast<int>(uH)}), (std::vector<int>{150, 50}));
    const rect rBefore = group.GetRect();
    group.SetMinSize(10, 10);  // already larger: unchanged
    EXPECT_EQ(R(group.GetRect()), R(rBefore));
    point qBefore, qAfter;
    geom::AnchorPoint(&qBefore, t.uOrient, &rBefore, anchor::TOPLEFT);
    group.SetMinSize(700, 60);
    const rect& rAfter = group.GetRect();
    EXPECT_EQ((std::vector<int>{static_cast<int>(rAfter.w), static_cast<int>(rAfter.h)}), t.vAfterMin);
    geom::AnchorPoint(&qAfter, t.uOrient, &rAfter, anchor::TOPLEFT);  // kept
    EXPECT_EQ((std::vector<int>{qAfter.x, qAfter.y}), (std::vector<int>{qBefore.x, qBefore.y}));
  }
  // A paging radio lays itself out in the room it grew to.
  fixture f;
  f.group.SetOptionCount(32);
  f.group.SetFramed(false);
  f.group.SetPageAcross(true);
  f.group.SetPaging(true);
  f.group.SetRect({0, 0, 10, 10});
  EXPECT_EQ(R(f.group.GetRect()), (std::vector<int>{0, 0, 252, 50}));
  f.group.SetMinSize(1024, 110);
  EXPECT_EQ(f.group.GetLastPage(), 10u);
  EXPECT_EQ(R(f.group.GetViewport()->GetRect()), (std::vector<int>{51, 0, 922, 101}));
}

TEST(Radio, ATextChangeIsToldWithItsIndex) {
  fixture f;
  f.group.SetOptionCount(3);
  f.group.SetOptionText(2, L"Carb");
  EXPECT_EQ(f.root.Of(notifycode::TEXT_CHANGED).back(), (noterec::note{&f.group, notifycode::TEXT_CHANGED, 4, 2}));
  EXPECT_EQ(f.group.GetOptionText(2), L"Carb");
}

TEST(Radio, IndexesOutsideTheOptionsAreFatal) {
  openlog("radio_test", LOG_PERROR, LOG_USER);
  fixture f;
  f.group.SetOptionCount(2);
  EXPECT_DEATH(f.group.SetOptionCount(0), "Assertion failure uOpts>0");
  EXPECT_DEATH(f.group.SetOptionText(2, L"x"), "Assertion failure uIdx<m_avpButtons.size\\(\\)");
  EXPECT_DEATH(f.group.Select(5), "Assertion failure uIdx<m_avpButtons.size\\(\\)");
}

TEST(Radio, LooksRight) {
  fixture f;
  f.root.SetRect({0, 0, 620, 180});
  f.group.SetOptionCount(4);
  for (uint32_t i = 0; i < 4; ++i) f.group.SetOptionPhrase(i, 130 + i);  // Unused, Water, Brand, Flavor
  f.group.Select(2);
  f.group.SetRect({5, 5, 0, 0});
  radio pages(&f.man, 0, &f.root, 5);
  pages.SetOptionCount(9);
  for (uint32_t i = 0; i < 9; ++i) pages.SetOptionText(i, widestr(std::to_wstring(i + 1).c_str()));
  pages.SetPageAcross(true);
  pages.SetPaging(true);
  pages.SetRect({5, 70, 610, 104});
  pages.ShowPage(1);
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/radio", &f.root, 620, 180));
}

}  // namespace
