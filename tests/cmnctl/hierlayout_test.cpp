// The hierarchical layout: labels and item controls by level, items that
// show nothing taking no room, and the content height.
#include "cmnctl/hierlayout.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <map>

#include "cmnctl/screenman.h"
#include "cmnctl/txtlabel.h"
#include "support/galharness.h"
#include "support/golden.h"
#include "support/noterec.h"
#include "support/uiscreen.h"

namespace {

using cmnctl::hierlayout;

constexpr uint32_t TXT = 22;    // "Still Water"
constexpr uint32_t EMPTY = 159;  // no text in any language

// Heights by item id (absent: -1) and the calls the layout made.
struct items {
  std::map<uint32_t, int32_t> mHeight;
  struct call {
    uint32_t uId;
    int32_t x, y, w;
    bool operator==(const call& o) const { return uId == o.uId && x == o.x && y == o.y && w == o.w; }
  };
  std::vector<call> vCalls;
  static int32_t Place(void* p, uint32_t, uint32_t uId, int32_t x, int32_t y, int32_t w) {
    items* pItems = static_cast<items*>(p);
    pItems->vCalls.push_back({uId, x, y, w});
    auto it = pItems->mHeight.find(uId);
    return it == pItems->mHeight.end() ? -1 : it->second;
  }
};

struct fixture {
  fixture(const hieritem* pItems, uint32_t n, std::map<uint32_t, int32_t> mHeight)
      : man(TestScrnDesc(), 0) {
    cb.mHeight = std::move(mHeight);
    layout = new hierlayout(&man, 0, &root, 3, {0, 0, 600, 700}, &items::Place, &cb, pItems, n, nullptr, 0);
  }
  ~fixture() { delete layout; }
  uiphrases texts;
  galharness gpu;
  cmnctl::screenman man;
  noterec root;
  items cb;
  hierlayout* layout;
};

// The view is 549 wide (the bar's column is kept free); level 1 is
// indented by 35, level 2 (and anything deeper) by 60.
TEST(HierLayout, ItemsByLevel) {
  const hieritem aItems[] = {
      {0, 1, TXT},    // heading over a shown row
      {1, 2, TXT},    // 30 high
      {1, 3, TXT},    // shows nothing: no room
      {0, 4, TXT},    // heading whose rows all show nothing: hidden with them
      {1, 5, TXT},
      {1, 6, EMPTY},
      {0, 7, EMPTY},  // no label, 30 high
      {0, 8, TXT},
      {1, 9, EMPTY},  // no label, 30 high: 5 + 30
      {5, 10, TXT},   // beyond the table: the last level
  };
  fixture f(aItems, 10, {{2, 30}, {7, 30}, {9, 30}, {10, 10}});
  f.layout->Relayout();
  using call = items::call;
  const std::vector<call> vWant = {
      {1, 0, 42, 549},   {2, 35, 94, 514},  {3, 35, 181, 514}, {4, 0, 186, 549}, {5, 35, 238, 514},
      {6, 35, 186, 514}, {7, 0, 129, 549},  {8, 0, 221, 549},  {9, 35, 221, 514}, {10, 60, 300, 489},
  };
  EXPECT_EQ(f.cb.vCalls, vWant);
  struct label {
    bool bVisible;
    int32_t y;
  } const aLabels[] = {{true, 0}, {true, 57}, {false, 144}, {false, 144}, {false, 201},
                       {false, 0}, {false, 0}, {true, 179}, {false, 0}, {true, 271}};
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.layout->GetLabel(i)->IsVisible(), aLabels[i].bVisible);
    if (aLabels[i].bVisible) {
      EXPECT_EQ(f.layout->GetLabel(i)->GetRect().y, aLabels[i].y);
    }
  }
  EXPECT_EQ(f.layout->GetLabel(1)->GetRect().x, 35);
  EXPECT_EQ(f.layout->GetLabel(1)->GetRect().h, 35u);
  EXPECT_EQ(f.layout->GetContentSize(), 310u);
}

TEST(HierLayout, ADeeperRunEndsAtTheFirstShallowerItem) {
  const hieritem aItems[] = {{0, 1, TXT}, {2, 2, TXT}, {1, 3, TXT}};
  fixture f(aItems, 3, {{1, 10}, {2, 10}, {3, 10}});
  uint32_t i = 0;
  point p = {0, 0};
  EXPECT_TRUE(f.layout->LayoutLevel(549, &i, &p, {0, 0}));
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(f.cb.vCalls.size(), 2u);
  EXPECT_EQ(f.cb.vCalls[1].x, 60);
}

TEST(HierLayout, ContentLongerThanTheViewScrolls) {
  std::vector<hieritem> v;
  std::map<uint32_t, int32_t> mHeight;
  for (uint32_t i = 0; i < 20; ++i) {
    v.push_back({i % 2, i, TXT});
    mHeight[i] = 20;
  }
  fixture f(v.data(), 20, mHeight);
  f.layout->Relayout();
  EXPECT_GT(f.layout->GetContentSize(), 700u);
  EXPECT_TRUE(f.layout->GetScrollBar()->IsVisible());
}

TEST(HierLayout, LooksRight) {
  const hieritem aItems[] = {{0, 1, 131}, {1, 2, 23}, {2, 3, 22}, {0, 4, 133}};
  fixture f(aItems, 4, {{3, 20}, {4, 0}});
  f.root.SetRect({0, 0, 600, 260});
  f.layout->SetRect({0, 0, 600, 260});
  f.layout->Relayout();
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/hierlayout", &f.root, 600, 260));
}

TEST(HierLayout, ATableOfNoLevelsIsFatal) {
  openlog("hierlayout_test", LOG_PERROR, LOG_USER);
  uiphrases texts;
  cmnctl::screenman man(TestScrnDesc(), 0);
  const hierlevel lv = {};
  EXPECT_DEATH(hierlayout(&man, 0, nullptr, 1, {0, 0, 10, 10}, nullptr, nullptr, nullptr, 0, &lv, 0),
               "Assertion failure m_uLevelCount");
}

}  // namespace
