// The application's screen managers: which one Get names, the description
// they share, the numeric keypad, the service frame's overlay panels and
// what moves with the screen manager from page to page.
#include "pages/scrnman.h"

#include <gtest/gtest.h>

#include "cmnctl/numpad.h"
#include "cmnctl/panel.h"
#include "gfx/bmpfont.h"
#include "support/uiscreen.h"

namespace {

// Each test runs between its own Create and Destroy, so panels, visibility and parents set by one
// test do not reach the next.
class ScrnMan : public ::testing::Test {
 protected:
  void SetUp() override { scrnman::Create(); }
  void TearDown() override { scrnman::Destroy(); }
  // As a fixture member it is built before SetUp and destroyed after TearDown, so it outlives the
  // managers.
  uiphrases m_phrases;
};

TEST_F(ScrnMan, MainIsZeroAndEveryOtherNumberTheAuxiliary) {
  EXPECT_EQ(scrnman::Get(0), vScreenManMain);
  // The largest 32-bit number is tried too: any non-zero number must give the auxiliary manager,
  // with no upper limit.
  for (uint32_t n : {1u, 7u, 0xFFFFFFFFu}) EXPECT_EQ(scrnman::Get(n), vScreenManAux) << n;
  EXPECT_NE(vScreenManMain, vScreenManAux);
  for (myscrnman* pMan : {vScreenManMain, vScreenManAux}) {
    EXPECT_EQ(pMan->GetOrientation(), 5u);
    const scrndesc& d = pMan->GetDesc();
    EXPECT_EQ(d.m_uWidth, 1024u);
    EXPECT_EQ(d.m_uCellW, 50u);
    const bmpfont* const apStyle[txtstyle::COUNT] = {vFontSmall, vFontMedium, vFontSmall, vFontTiny, vFontMedium};
    for (uint32_t u = 0; u < txtstyle::COUNT; ++u) EXPECT_EQ(d.m_aStyles[u].m_pFont, apStyle[u]) << u;
    // Asserted rather than expected, because the lines below index the levels up to 2.
    ASSERT_EQ(d.m_uLevelCount, 3u);
    EXPECT_EQ(d.m_pLevels[0].m_pFont, vFontLarge);
    EXPECT_EQ(d.m_pLevels[2].m_pFont, vFontSmall);
  }
  // The numeric keypad sits on the main screen manager only, inside the
  // bottom bar's place.
  ASSERT_EQ(vScreenManMain->GetPanelCount(), 1u);
  const cmnctl::panelentry& e = vScreenManMain->GetPanelEntry(0);
  EXPECT_TRUE(e.m_bKeypad);
  EXPECT_EQ(e.m_uSide, static_cast<uint32_t>(side::BOTTOM));
  EXPECT_EQ(e.m_uOrder, 1u);
  EXPECT_EQ(vScreenManAux->GetPanelCount(), 0u);
}

TEST_F(ScrnMan, OverlayPanelsDockAtTheTopAndBottomEdges) {
  myscrnman& man = *vScreenManMain;
  cmnctl::panel top(false), bottom(false);
  rect rBefore;
  man.GetClientRect(&rBefore);
  // The second pass hands over the same two panels again; the count must stay at 3 (keypad, top,
  // bottom) and not grow to 5.
  for (int i = 0; i < 2; ++i) {  // twice: removed and added again
    man.SetOverlayPanels(&top, &bottom);
    ASSERT_EQ(man.GetPanelCount(), 3u);
    EXPECT_EQ(man.GetTopPanel(), &top);
    EXPECT_EQ(man.GetBottomPanel(), &bottom);
    // Entries are matched by panel pointer, so the test does not depend on their order in the
    // list.
    for (uint32_t n = 0; n < 3; ++n) {
      const cmnctl::panelentry& e = man.GetPanelEntry(n);
      if (e.m_pPanel == &top) {
        // Side and order are checked as one number, side * 10 + order: side 0 with order 0 gives
        // 0, side 1 with order 0 gives 10.
        EXPECT_EQ(e.m_uSide * 10 + e.m_uOrder, 0u);
      } else if (e.m_pPanel == &bottom) {
        EXPECT_EQ(e.m_uSide * 10 + e.m_uOrder, 10u);
      }
    }
  }
  man.SetOverlayPanels(nullptr, &bottom);
  EXPECT_EQ(man.GetPanelCount(), 2u);
  EXPECT_EQ(man.GetTopPanel(), nullptr);
  man.SetOverlayPanels(nullptr, nullptr);
  EXPECT_EQ(man.GetPanelCount(), 1u);  // the keypad
  rect rAfter;
  man.GetClientRect(&rAfter);
  // Width and height are folded into one number, so 1024 by 700 would compare as 10240700; with
  // both bars gone the client area must have its old size.
  EXPECT_EQ(rAfter.w * 10000 + rAfter.h, rBefore.w * 10000 + rBefore.h);
}

TEST_F(ScrnMan, TheServiceFrameShowsBackdropFrameAndBars) {
  myscrnman& man = *vScreenManMain;
  EXPECT_FALSE(man.GetBackdrop().IsVisible());
  EXPECT_FALSE(man.GetFrame().IsVisible());
  EXPECT_EQ(man.GetBackdrop().GetColour(), 0xFFB0B0B0u);
  EXPECT_EQ(man.GetBackdrop().GetZ(), -1);
  EXPECT_EQ(man.GetFrame().GetZ(), 1000);
  // The largest signed 32-bit value, so no other control's z can exceed the cursor's.
  EXPECT_EQ(man.GetCursor().GetZ(), 0x7FFFFFFF);
  man.ShowServiceFrame(true);  // no bars yet: only backdrop and frame
  EXPECT_TRUE(man.GetBackdrop().IsVisible() && man.GetFrame().IsVisible());
  cmnctl::panel top(false), bottom(false);
  man.SetOverlayPanels(&top, &bottom);
  man.ShowServiceFrame(true);
  EXPECT_TRUE(top.IsVisible() && bottom.IsVisible());
  man.ShowServiceFrame(false);
  EXPECT_FALSE(top.IsVisible() || bottom.IsVisible() || man.GetBackdrop().IsVisible() || man.GetFrame().IsVisible());
  // The bars are locals of this test while the manager lives until TearDown, so it must let go of
  // them before they are destroyed.
  man.ClearOverlayPanels();
}

TEST_F(ScrnMan, AttachingMovesRootCursorBackdropAndFrameTogether) {
  myscrnman& man = *vScreenManMain;
  controlstack a(nullptr, false, {0, 0, 1024, 768}), b(nullptr, false, {0, 0, 1024, 768});
  for (controlstack* pTo : {&a, &b}) {
    man.AttachTo(pTo);
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (control* p : {static_cast<control*>(man.GetRoot()), static_cast<control*>(&man.GetCursor()),
                       static_cast<control*>(&man.GetBackdrop()), static_cast<control*>(&man.GetFrame())})
      EXPECT_EQ(p->GetParent(), pTo);
  }
  // Moving on to b must leave none of the four behind in a.
  EXPECT_EQ(a.GetCount(), 0);
  // Detaches everything before the two local stacks are destroyed.
  man.AttachTo(nullptr);
  EXPECT_EQ(b.GetCount(), 0);
  EXPECT_EQ(man.GetCursor().GetParent(), nullptr);
}

}  // namespace
