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
