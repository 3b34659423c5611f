// Navigation crumbs: sized to their text, a column moving as one, drawn by
// state, and taps reported through the callback.
#include "controls/arrowbtn.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>
#include <vector>

#include "support/golden.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

class notepage : public controlstack {
 public:
  notepage() : controlstack(nullptr, false, rect{0, 0, 200, 600}) {}
  int OnNotify(control*, int iCode, int iArg1, int) override {
    if (iCode == notifycode::CLICK) vClicks.push_back(iArg1);
    return 1;
  }
  std::vector<int> vClicks;
};

TEST(ArrowBtn, CrumbsSizeToTheirTextAndMoveTheOnesBelow) {
  uiphrases text;
  notepage page;
  arrowbtn a(&page, 1), b(&page, 2), c(&page, 3);
  EXPECT_EQ(R(a.GetRect()), "0,0 49x35");
  a.SetDependant(&b);
  b.SetDependant(&c);
  a.SetPos(10, 20);
  EXPECT_EQ(R(b.GetRect()), "10,56 49x35");  // 20 + 25 + 0 + 11
  EXPECT_EQ(R(c.GetRect()), "10,92 49x35");
  b.SetText(widestr(L"Valves"));
  const int32_t iText = b.GetTextHeight();
  EXPECT_GT(iText, 30);
  EXPECT_EQ(b.GetRect().h, static_cast<uint32_t>(iText + 10 + 25));
  EXPECT_EQ(c.GetRect().y, 56 + iText + 35 + 1);  // moved down with the text
  a.SetText(widestr(L"Menu"));
  EXPECT_EQ(b.GetRect().y, 20 + a.GetTextHeight() + 35 + 1);
  EXPECT_EQ(c.GetRect().y, b.GetRect().y + iText + 35 + 1);  // the whole chain
  b.SetRect(rect{10, b.GetRect().y, 61, 5});  // a wider crumb has a higher arrow
  EXPECT_EQ(b.GetArrow(), 31);
  EXPECT_EQ(b.GetRect().h, static_cast<uint32_t>(iText + 10 + 31));
}

TEST(ArrowBtn, TapsAndStates) {
  uiphrases text;
  uidriver ui;
  notepage page;
  arrowbtn a(&page, 7);
  a.SetText(widestr(L"Menu"));
  a.SetPos(20, 20);
  ui.SetRoot(&page);
  a.SetState(arrowbtn::DISABLED);  // the look only: still tapped
  ui.Tap(&a);
  a.SetState(arrowbtn::HIDDEN);
  ui.Tap(&a);
  EXPECT_EQ(page.vClicks, std::vector<int>{7});
  struct lookcase {
    int32_t iState;
    uint32_t uBox;
  } const CASES[] = {{0, 0xFFD4D4D4}, {1, 0xFFFFFFC0}, {2, 0xFFD4D4D4}, {3, 0}};
  for (const lookcase& lc : CASES) {
    a.SetState(lc.iState);
    const std::vector<uint32_t> v = RenderTree(&page, 200, 600);
    const rect r = a.GetRect();
    EXPECT_EQ(v[(r.y + r.h - 2) * 200 + r.x + 1], lc.uBox) << lc.iState;  // the box's bottom-left corner
    EXPECT_EQ(v[(r.y + 1) * 200 + r.x + 1], 0u) << lc.iState;              // beside the arrow's tip
    EXPECT_EQ(v[(r.y + 20) * 200 + r.x + 24], lc.uBox) << lc.iState;       // inside the arrow
  }
}

TEST(ArrowBtnDeathTest, NotItsOwnDependant) {
  openlog("arrowbtn_test", LOG_PERROR, LOG_USER);
  arrowbtn a(nullptr, 1);
  EXPECT_DEATH(a.SetDependant(&a), "Assertion failure pDependant!=this");
}

}  // namespace
