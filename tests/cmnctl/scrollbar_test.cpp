// The scroll bar: thumb size from the range, paging and arrow taps, thumb
// drags, and the bar laid along a span in either direction.
#include "cmnctl/scrollbar.h"

#include <gtest/gtest.h>

#include "cmnctl/screenman.h"
#include "support/galharness.h"
#include "support/golden.h"
#include "support/noterec.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

using cmnctl::scrollbar;

struct fixture {
  fixture() : man(TestScrnDesc(), 0), bar(&man, 0, &root, 7) { bar.SetSpan({0, 0}, {301, 0}, false); }
  std::vector<noterec::note> Scrolls() { return root.Of(notifycode::SCROLL); }
  galharness gpu;  // the arrow images are GPU canvases
  cmnctl::screenman man;
  noterec root;
  scrollbar bar;
};

TEST(ScrollBar, ThumbFollowsTheRange) {
  struct row {
    uint32_t uLength, uTotal, uVisible;
    bool bFixed;
    bool bHidden;
    uint32_t uThumb;
    float fPerUnit;
  } const aRows[] = {
      {302, 100, 100, false, true, 0, 0},           // all visible
      {302, 1000, 100, false, false, 50, 150.0f / 900},  // proportional would be 20 px: one cell
      {302, 200, 100, false, false, 100, 1.0f},     // proportional
      {302, 200, 100, true, false, 50, 1.5f},       // fixed
      {303, 300, 150, false, false, 101, 201.0f / 300},  // fractional pixels per unit
      {152, 1000, 10, false, true, 0, 0},           // the track is exactly one cell long
      {153, 1000, 10, false, false, 50, 1.0f / 990},
  };
  for (const row& r : aRows) {
    fixture f;
    f.bar.SetSpan({0, 0}, {static_cast<int32_t>(r.uLength) - 1, 0}, false);
    f.bar.SetRange(r.uTotal, r.uVisible, r.bFixed);
    SCOPED_TRACE(testing::Message() << r.uLength << " " << r.uTotal << "/" << r.uVisible);
    EXPECT_EQ(f.bar.IsThumbHidden(), r.bHidden);
    if (r.bHidden) continue;
    EXPECT_EQ(f.bar.GetThumbLength(), r.uThumb);
    EXPECT_FLOAT_EQ(f.bar.GetPixelsPerUnit(), r.fPerUnit);
  }
}

TEST(ScrollBar, AllVisibleDisablesBothArrowsAndIgnoresEverything) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.bar.SetRange(100, 100, false);
  EXPECT_EQ(f.bar.GetArrow(1).GetState(), BTN_DISABLED);
  EXPECT_EQ(f.bar.GetArrow(2).GetState(), BTN_DISABLED);
  f.bar.SetPos(5);
  ui.Tap(150, 25);
  ui.Tap(280, 25);
  EXPECT_TRUE(f.root.vNotes.empty());
  EXPECT_EQ(f.bar.GetPos(), 0u);
}

TEST(ScrollBar, PageStepKeepsAFractionOfTheView) {
  fixture f;
  f.bar.SetPageFraction(0.1f);
  f.bar.SetRange(1000, 300, false);
  EXPECT_EQ(f.bar.GetPageStep(), 270u);
  f.bar.SetPageFraction(5.0f);  // at most 0.9
  f.bar.SetRange(1000, 300, false);
  EXPECT_EQ(f.bar.GetPageStep(), 30u);
  f.bar.SetPageFraction(-1.0f);
  f.bar.SetRange(1000, 300, false);
  EXPECT_EQ(f.bar.GetPageStep(), 300u);
}

// Total 110, visible 10, page step 10 on a 302-pixel bar: the track starts
// at x 51 and the fixed-size thumb moves 1.5 pixels per unit.
TEST(ScrollBar, TapsOnTheTrackPage) {
  struct row {
    uint32_t uFrom;
    int x;  // screen x of the tap
    int iTo;
  } const aRows[] = {
      {92, 246, 100},  // less than two steps left: to the end
      {85, 246, 95},
      {50, 246, 60},
      {50, 60, 40},
      {7, 55, 0},     // less than a step before: to 0
      {100, 60, 90},
      {95, 249, 100},
  };
  uiphrases texts;
  uidriver ui;
  for (const row& r : aRows) {
    fixture f;
    ui.SetRoot(&f.root);
    f.bar.SetRange(110, 10, false);
    f.bar.SetPos(r.uFrom);
    f.root.vNotes.clear();
    ui.Tap(r.x, 25);
    SCOPED_TRACE(testing::Message() << r.uFrom << " tap at " << r.x);
    ASSERT_EQ(f.Scrolls().size(), 1u);
    EXPECT_EQ(f.Scrolls()[0], (noterec::note{&f.bar, notifycode::SCROLL, 7, r.iTo}));
    EXPECT_EQ(f.bar.GetPos(), static_cast<uint32_t>(r.iTo));
    ui.SetRoot(nullptr);
  }
}

TEST(ScrollBar, ArrowsStepAndFollowTheEnds) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.bar.SetRange(110, 10, false);
  f.bar.SetStep(60);
  EXPECT_EQ(f.bar.GetArrow(1).GetState(), BTN_DISABLED);
  ui.Tap(&f.bar.GetArrow(1));
  EXPECT_TRUE(f.root.vNotes.empty());
  ui.Tap(&f.bar.GetArrow(2));
  ui.Tap(&f.bar.GetArrow(2));
  EXPECT_EQ(f.bar.GetPos(), 100u);
  EXPECT_EQ(f.bar.GetArrow(2).GetState(), BTN_DISABLED);
  EXPECT_EQ(f.bar.GetArrow(1).GetState(), BTN_NORMAL);
  ui.Tap(&f.bar.GetArrow(1));
  ui.Tap(&f.bar.GetArrow(1));
  std::vector<int> vPos;
  for (const noterec::note& n : f.Scrolls()) vPos.push_back(n.iArg2);
  EXPECT_EQ(vPos, (std::vector<int>{60, 100, 40, 0}));
}

TEST(ScrollBar, SetPosClampsAndAlwaysTells) {
  fixture f;
  f.bar.SetRange(110, 10, false);
  f.bar.SetPos(5000);
  f.bar.SetPos(100);
  ASSERT_EQ(f.Scrolls().size(), 2u);
  EXPECT_EQ(f.Scrolls()[1], (noterec::note{&f.bar, notifycode::SCROLL, 7, 100}));
  f.bar.SetRange(50, 10, false);  // the position follows the shorter range
  EXPECT_EQ(f.bar.GetPos(), 40u);
}

TEST(ScrollBar, DraggingTheThumbScrolls) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.bar.SetRange(1000, 100, false);  // 1/6 pixel per unit
  ui.Drag(61, 25, 136, 25, 4);        // grabbed 10 pixels into the thumb, moved 75
  std::vector<int> vCodes;
  for (const noterec::note& n : f.root.vNotes) vCodes.push_back(n.iCode);
  ASSERT_GE(vCodes.size(), 4u);
  EXPECT_EQ(vCodes.front(), static_cast<int>(notifycode::SCROLL_BEGIN));
  EXPECT_EQ(vCodes[1], static_cast<int>(notifycode::SCROLL_DRAG));
  EXPECT_EQ(vCodes[vCodes.size() - 2], static_cast<int>(notifycode::SCROLL_END));
  EXPECT_EQ(f.root.vNotes.back(), (noterec::note{&f.bar, notifycode::SCROLL, 7, 450}));
  EXPECT_EQ(f.bar.GetPos(), 450u);
  ui.Drag(136, 25, 600, 25, 4);  // past the end: held at the end
  EXPECT_EQ(f.bar.GetPos(), 900u);
}

TEST(ScrollBar, ABarLaidBackwardsStartsAtItsFarEnd) {
  uiphrases texts;
  fixture f;
  f.bar.SetSpan({300, 40}, {100, 40}, false);
  f.bar.SetRange(110, 10, false);
  EXPECT_TRUE(f.bar.IsReversed());
  const rect r = f.bar.GetRect();
  EXPECT_EQ((std::vector<int>{r.x, r.y, int(r.w), int(r.h)}), (std::vector<int>{100, 40, 201, 50}));
  EXPECT_EQ(f.bar.GetArrow(1).GetRect().x, 151);  // arrow 1 at point a
  EXPECT_EQ(f.bar.GetThumbOffset(), 49);          // the thumb next to it
  f.bar.SetSpan({40, 300}, {40, 100}, true);      // vertical, upwards, left of the line
  EXPECT_TRUE(f.bar.IsReversed());
  EXPECT_EQ(f.bar.GetRect().x, -9);
  EXPECT_EQ(f.bar.GetArrow(1).GetRect().y, 151);
  f.bar.SetSpan({100, 40}, {300, 40}, true);  // the rect lies above the line
  EXPECT_EQ(f.bar.GetRect().y, -9);
  f.bar.SetRect({10, 20, 40, 300});  // taller than wide: vertical, a cell thick
  EXPECT_EQ(f.bar.GetRect().w, 50u);
  EXPECT_FALSE(f.bar.IsReversed());
}

TEST(ScrollBar, LooksRight) {
  uiphrases texts;
  fixture f;
  f.root.SetRect({0, 0, 310, 60});
  f.bar.SetPos(0);
  f.bar.SetSpan({5, 5}, {304, 5}, false);
  f.bar.SetRange(110, 10, false);
  f.bar.SetPos(40);
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/scrollbar", &f.root, 310, 60));
}

}  // namespace
