// The drop-down: its list opens over the face with the selected option on
// it, a choice or a press elsewhere closes it.
#include "cmnctl/dropradio.h"

#include <gtest/gtest.h>

#include "cmnctl/screenman.h"
#include "support/galharness.h"
#include "support/noterec.h"
#include "support/probectl.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

using cmnctl::dropradio;

// The casts are needed because w and h are unsigned, and a braced vector of int does not accept a
// narrowing conversion.
std::vector<int> R(const rect& r) { return {r.x, r.y, static_cast<int>(r.w), static_cast<int>(r.h)}; }

// Members are built in declaration order: man, root and page must stand before drop, which takes
// pointers to man and page. Destruction runs the other way, so drop goes first.
struct fixture {
  fixture() : man(TestScrnDesc(), 0), page({0, 0, 1024, 768}, &root), drop(&man, 0, &page, 12) {
    drop.SetOptionCount(3);
    for (uint32_t i = 0; i < 3; ++i) drop.SetOptionPhrase(i, 131 + i);  // Water, Brand, Flavor
    drop.SetRect({300, 200, 0, 0});
    ui.SetRoot(&root);
  }
  // TEXT_CHANGED is left out so that setting or selecting options does not disturb the open, close
  // and click order the tests compare.
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const noterec::note& n : page.vNotes)
      if (n.iCode != static_cast<int>(notifycode::TEXT_CHANGED)) v.push_back(n.iCode);
    return v;
  }
  uiphrases texts;
  galharness gpu;
  uidriver ui;
  cmnctl::screenman man;
  controlstack root{nullptr, false, {0, 0, 1024, 768}};
  noterec page;
  dropradio drop;
};

TEST(DropRadio, OpensWithTheSelectionOverTheFace) {
  fixture f;
  f.drop.Select(1);
  EXPECT_EQ(f.drop.GetFace().GetText(), L"Brand");
  const rect rFace = f.drop.GetFace().GetScreenRect();
  f.ui.Tap(&f.drop.GetFace());
  ASSERT_TRUE(f.drop.IsOpen());
  // While open, the popup hangs under the root instead of the drop-down; closing hands it back, as
  // checked below.
  EXPECT_EQ(f.drop.GetPopup()->GetParent(), &f.root);
  EXPECT_EQ(R(f.drop.GetPopup()->GetRect()), (std::vector<int>{0, 0, 1024, 768}));
  EXPECT_EQ(f.drop.GetFace().GetState(), BTN_HIDDEN);
  // Option 1 lands exactly on the face, so option 0 lies above it.
  EXPECT_EQ(R(f.drop.GetRadio().GetOption(1)->GetScreenRect()), R(rFace));
  f.ui.Tap(f.drop.GetRadio().GetOption(2));
  EXPECT_FALSE(f.drop.IsOpen());
  EXPECT_EQ(f.drop.GetSelection(), 2u);
  EXPECT_EQ(f.drop.GetFace().GetText(), L"Flavor");
  EXPECT_EQ(f.drop.GetPopup()->GetParent(), &f.drop);
  // The close is reported before the choice.
  EXPECT_EQ(f.Codes(), (std::vector<int>{notifycode::DROP_OPEN, notifycode::DROP_CLOSE, notifycode::CLICK}));
  // 12 is the id given in the fixture, 2 the index of the chosen option.
  EXPECT_EQ(f.page.vNotes.back(), (noterec::note{&f.drop, notifycode::CLICK, 12, 2}));
}

TEST(DropRadio, ThePopupStaysOnTheScreen) {
  fixture f;
  f.drop.SetRect({300, 740, 0, 0});  // near the bottom: the list is moved up
  f.drop.Select(0);
  f.drop.ShowPopup(true);
  const rect r = f.drop.GetRadio().GetScreenRect();
  // The list's bottom edge is held to the root's height of 768.
  EXPECT_EQ(r.y + static_cast<int>(r.h), 768);
  EXPECT_EQ(r.x, 299);  // the option lies inside the frame
}

TEST(DropRadio, APressElsewhereClosesAndGoesOn) {
  fixture f;
  gestureprobe under(&f.page, {700, 600, 100, 100}, gestureflag::TAP);
  f.ui.Tap(&f.drop.GetFace());
  ASSERT_TRUE(f.drop.IsOpen());
  // The point lies inside the probe, which spans 700 to 799 across and 600 to 699 down.
  f.ui.Tap(750, 650);
  EXPECT_FALSE(f.drop.IsOpen());
  EXPECT_FALSE(under.Types().empty());
  EXPECT_EQ(under.Types()[0], static_cast<int32_t>(gesturetype::PRESS));
}

TEST(DropRadio, OneOptionCannotOpen) {
  fixture f;
  f.drop.SetOptionCount(1);
  EXPECT_EQ(f.drop.GetFace().GetState(), BTN_DISABLED);
  f.ui.Tap(&f.drop.GetFace());
  EXPECT_FALSE(f.drop.IsOpen());
  EXPECT_TRUE(f.Codes().empty());
}

// A page that refuses to let the list open.
class refuser : public noterec {
 public:
  using noterec::noterec;
  // Set after construction, since the drop-down needs its page first; it must be set before
  // DROP_OPEN arrives, because OnNotify uses it unchecked.
  cmnctl::dropradio* pDrop = nullptr;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override {
    noterec::OnNotify(pSender, iCode, iArg1, iArg2);
    // This runs inside ShowPopup(true), so closing has to work while opening is still under way.
    if (iCode == static_cast<int>(notifycode::DROP_OPEN)) pDrop->ShowPopup(false);
    return 1;
  }
};

TEST(DropRadio, AnOpenHandlerMayCancel) {
  fixture f;
  refuser page({0, 0, 1024, 768}, &f.root);
  dropradio drop(&f.man, 0, &page, 13);
  page.pDrop = &drop;
  drop.SetOptionCount(2);
  drop.ShowPopup(true);
  EXPECT_FALSE(drop.IsOpen());
  EXPECT_EQ(drop.GetPopup()->GetParent(), &drop);
  std::vector<int> v;
  for (const noterec::note& n : page.vNotes) v.push_back(n.iCode);
  EXPECT_EQ(v, (std::vector<int>{notifycode::DROP_OPEN, notifycode::DROP_CLOSE}));
}

TEST(DropRadio, TheFaceFollowsTheLanguage) {
  fixture f;
  f.drop.Select(0);
  f.texts.SetLanguage(L"de");
  // The notice is sent by hand from the root down, after the language has changed.
  control::Notify(&f.root, notifydir::DOWN, nullptr, notifycode::LANGUAGE, 0, 0);
  EXPECT_EQ(f.drop.GetFace().GetText(), f.drop.GetRadio().GetOptionText(0));
  // Without this check, face and option could both stay English and still match.
  EXPECT_NE(f.drop.GetFace().GetText(), L"Water");
}

TEST(DropRadio, AFixedItemSizeSizesFaceAndOptions) {
  fixture f;
  f.drop.SetItemSize(200, 40);
  EXPECT_EQ(R(f.drop.GetRect()), (std::vector<int>{300, 200, 200, 40}));
  // Options are 41 apart, the 40 of height plus 1 between them, so option 2 starts at 2 x 41 = 82.
  EXPECT_EQ(R(f.drop.GetRadio().GetOption(2)->GetRect()), (std::vector<int>{0, 82, 200, 40}));
}

}  // namespace
