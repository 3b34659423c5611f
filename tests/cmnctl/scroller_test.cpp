// The scroller: a bar only while the content is longer than the view, the
// view kept inside the client rect, edits scrolled into view when the
// keypad opens on them, and positions that never pass the content's end.
#include "cmnctl/scroller.h"

#include <gtest/gtest.h>

#include "cmnctl/numedit.h"
#include "cmnctl/numpad.h"
#include "cmnctl/screenman.h"
#include "support/galharness.h"
#include "support/noterec.h"
#include "support/probectl.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/simplecontrols.h"
#include "winman/notifycode.h"

namespace {

using cmnctl::scroller;

std::vector<int> R(const rect& r) { return {r.x, r.y, static_cast<int>(r.w), static_cast<int>(r.h)}; }

struct fixture {
  explicit fixture(uint32_t uOrient = 0, const rect& r = {0, 0, 400, 300})
      : man(TestScrnDesc(), uOrient), scroll(&man, uOrient, &root, 9, r, false) {
    // As the application does: client-rect changes go down the page.
    man.SetLayoutCallback(
        [](void* p, int iCode, int a1, int a2) {
          control::Notify(static_cast<control*>(p), notifydir::DOWN, nullptr, iCode, a1, a2);
        },
        &root);
  }
  galharness gpu;
  cmnctl::screenman man;
  noterec root;
  scroller scroll;
};

TEST(Scroller, TheBarComesWithContentLongerThanTheView) {
  fixture f;
  f.scroll.SetContentSize(200);
  EXPECT_FALSE(f.scroll.GetScrollBar()->IsVisible());
  EXPECT_EQ(R(f.scroll.GetViewport()->GetRect()), R({0, 0, 400, 300}));
  EXPECT_EQ(R(f.scroll.GetViewRect()), R({0, 0, 349, 300}));  // always without the bar's column
  f.scroll.SetContentSize(1000);
  EXPECT_TRUE(f.scroll.GetScrollBar()->IsVisible());
  EXPECT_EQ(R(f.scroll.GetViewport()->GetRect()), R({0, 0, 349, 300}));
  EXPECT_EQ(R(f.scroll.GetScrollBar()->GetRect()), R({350, 0, 50, 300}));
  f.scroll.SetRect({0, 0, 400, 250});
  ASSERT_EQ(f.root.Of(notifycode::LAYOUT_CHANGED).size(), 1u);
  EXPECT_EQ(f.root.Of(notifycode::LAYOUT_CHANGED)[0], (noterec::note{&f.scroll, notifycode::LAYOUT_CHANGED, 9, 0}));
}

// Decision: the position is held inside the content's range.
TEST(Scroller, PositionsStayInsideTheContent) {
  struct row {
    int32_t iContent;
    int32_t iPos;
    int32_t iExpect;
  } const aRows[] = {{1000, 5000, 700}, {1000, -5, 0}, {1000, 350, 350}, {200, 50, 0}};
  for (const row& r : aRows) {
    fixture f;
    f.scroll.SetContentSize(r.iContent);
    f.scroll.SetScrollPos(r.iPos);
    EXPECT_EQ(f.scroll.GetScrollPos(), r.iExpect) << r.iPos;
    EXPECT_EQ(f.scroll.GetAnchor()->GetRect().y, -r.iExpect);
    EXPECT_EQ(f.scroll.GetScrollBar()->GetPos(), static_cast<uint32_t>(r.iExpect));
  }
  fixture f;
  f.scroll.SetContentSize(1000);
  f.scroll.SetScrollPos(700);
  f.scroll.SetContentSize(500);  // shorter content pulls the view back
  EXPECT_EQ(f.scroll.GetScrollPos(), 200);
  f.scroll.SetContentSize(100);
  EXPECT_EQ(f.scroll.GetScrollPos(), 0);
  EXPECT_EQ(f.scroll.GetAnchor()->GetRect().y, 0);
}

TEST(Scroller, EnsureVisibleScrollsTheLeastAmount) {
  struct row {
    int32_t iFrom;
    int32_t y;  // the child, 50 high
    int32_t iTo;
  } const aRows[] = {
      {400, 100, 100},  // above: its top at the view's top
      {0, 500, 250},    // below: its bottom at the view's bottom
      {0, 100, 0},      // inside
      {0, 980, 700},    // reaching past the content: held at the end
  };
  for (const row& r : aRows) {
    fixture f;
    f.scroll.SetContentSize(1000);
    controlgroup group(f.scroll.GetAnchor());
    group.SetRect({0, r.y - 20, 100, 100});
    probectl child(&group, {10, 20, 100, 50});
    f.scroll.SetScrollPos(r.iFrom);
    f.root.vNotes.clear();
    f.scroll.EnsureVisible(&child);
    EXPECT_EQ(f.scroll.GetScrollPos(), r.iTo) << r.y;
    if (r.iTo != r.iFrom) {
      EXPECT_EQ(f.root.Of(notifycode::SCROLLER_MOVED).back(), (noterec::note{&f.scroll, notifycode::SCROLLER_MOVED, 9, r.iTo}));
    }
  }
  fixture f;
  f.scroll.SetContentSize(1000);
  probectl stranger(&f.root, {0, 900, 10, 10});
  f.scroll.EnsureVisible(&stranger);
  f.scroll.EnsureVisible(nullptr);
  EXPECT_EQ(f.scroll.GetScrollPos(), 0);
}

TEST(Scroller, TheBarScrollsTheContent) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.scroll.SetContentSize(1000);
  ui.Tap(375, 240);  // the track below the thumb: a page of 90% of the view
  EXPECT_EQ(f.scroll.GetScrollPos(), 270);
  EXPECT_EQ(f.scroll.GetAnchor()->GetRect().y, -270);
  ui.Tap(&f.scroll.GetScrollBar()->GetArrow(2));  // arrow steps of 50
  EXPECT_EQ(f.scroll.GetScrollPos(), 320);
  f.root.vNotes.clear();
  // The thumb (60 px, 0.198 px a unit) grabbed 10 px in at offset 63 and
  // moved to offset 129.
  ui.Drag(375, 51 + 63 + 10, 375, 51 + 129 + 10, 4);
  EXPECT_EQ(f.scroll.GetAnchor()->GetRect().y, -f.scroll.GetScrollPos());
  EXPECT_EQ(f.scroll.GetScrollPos(), 652);
  ASSERT_FALSE(f.root.Of(notifycode::SCROLLER_MOVED).empty());
  EXPECT_EQ(f.root.Of(notifycode::SCROLLER_MOVED).back().iArg2, f.scroll.GetScrollPos());
}

TEST(Scroller, TheKeypadOpeningBringsTheEditIntoView) {
  uiphrases texts;
  uidriver ui;
  fixture f(0, {0, 100, 400, 600});
  numpad pad(31, 29, 30);
  f.man.AddKeypad(&pad, side::BOTTOM, 1);
  f.man.AttachTo(&f.root);
  ui.SetRoot(&f.root);
  f.scroll.SetContentSize(1000);
  cmnctl::numedit edit(&f.man, 0, f.scroll.GetAnchor(), 4);
  edit.SetRect({10, 500, 100, 50});
  ui.Tap(&edit);
  ASSERT_TRUE(edit.IsEditing());
  rect rClient;
  f.man.GetClientRect(&rClient);
  EXPECT_EQ(rClient.h, 768u - 432);  // the keypad's 429 pixels and gaps
  EXPECT_EQ(f.scroll.GetViewLength(), 336u - 100);
  EXPECT_EQ(f.scroll.GetScrollPos(), 550 - 236);  // the edit's bottom at the view's bottom
  const std::vector<noterec::note> v = f.root.Of(notifycode::EDIT_BEGIN);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].pSender, &f.scroll);  // passed on by the scroller
  ui.Tap(pad.GetKey(0));   // Clear: a tap keeps the text shown
  ui.Tap(pad.GetKey(11));  // "9": the keys type into the edit above them
  ui.Tap(pad.GetKey(14));  // Enter
  EXPECT_EQ(edit.GetValue(), 9.0f);
  EXPECT_EQ(f.root.Of(notifycode::EDIT_DONE).back(), (noterec::note{&edit, notifycode::EDIT_DONE, 4, 0}));
  f.man.EndEdit(&edit);
  EXPECT_EQ(f.scroll.GetViewLength(), 600u);
  EXPECT_EQ(f.scroll.GetScrollPos(), 550 - 236);
}

TEST(Scroller, ATurnedScrollerKeepsItsBarAtTheLogicalRight) {
  fixture f(5, {0, 0, 300, 400});
  f.scroll.SetContentSize(1000);
  EXPECT_EQ(R(f.scroll.GetScrollBar()->GetRect()), R({0, 350, 300, 50}));
  EXPECT_TRUE(f.scroll.GetScrollBar()->IsReversed());  // position 0 at the logical top
  f.scroll.SetScrollPos(100);
  EXPECT_EQ(f.scroll.GetAnchor()->GetRect().x, 399);
}

}  // namespace
