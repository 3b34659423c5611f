// The push button: state colours, taps, holds that always end with their
// release, and images tinted with the text colour.
#include "cmnctl/menubtn.h"

#include <gtest/gtest.h>

#include <vector>

#include "cmnctl/screenman.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "support/galharness.h"
#include "support/golden.h"
#include "support/probectl.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

TEST(MenuBtn, StatesGiveTheirColoursAndVisibility) {
  cmnctl::screenman man(TestScrnDesc(), 0);
  struct row {
    uint32_t uState;
    uint8_t uAlpha;
    uint32_t uText, uFace;
    bool bVisible;
  };
  const row rows[] = {
      {BTN_NORMAL, 255, 0xFF000000, 0xFFD4D4D4, true},
      {BTN_HIGHLIGHT, 255, 0xFF000000, 0xFFFFFFC0, true},
      {BTN_DISABLED, 255, 0xFF808080, 0xFFD4D4D4, true},
      {BTN_HIGHLIGHT, 128, 0xFF000000, 0x80808060, true},
      {BTN_NORMAL, 128, 0xFF000000, 0x806A6A6A, true},
      {BTN_HIDDEN, 128, 0xFF000000, 0x806A6A6A, false},  // keeps the colours it had
  };
  cmnctl::menubtn btn(&man, 0, nullptr, 7);
  EXPECT_EQ(btn.GetRect().w, 150u);
  EXPECT_EQ(btn.GetRect().h, 50u);
  for (const row& t : rows) {
    btn.SetAlpha(t.uAlpha);
    btn.SetState(t.uState);
    EXPECT_EQ(btn.GetTextColour(), t.uText) << t.uState << "/" << int(t.uAlpha);
    EXPECT_EQ(btn.GetFaceColour(), t.uFace) << t.uState << "/" << int(t.uAlpha);
    EXPECT_EQ(btn.IsVisible(), t.bVisible);
  }
  cmnctl::menubtn turned(&man, 5, nullptr, 8);
  EXPECT_EQ(turned.GetRect().w, 50u);
  EXPECT_EQ(turned.GetRect().h, 150u);
}

TEST(MenuBtn, TheSameStateDoesNothing) {
  cmnctl::screenman man(TestScrnDesc(), 0);
  controlstack page(nullptr, false, {0, 0, 200, 100});
  cmnctl::menubtn btn(&man, 0, &page, 1);
  btn.SetState(BTN_DISABLED);
  RenderTree(&page, 200, 100);
  btn.SetState(BTN_DISABLED);
  EXPECT_FALSE(btn.IsDirty());
  btn.SetState(BTN_NORMAL);
  EXPECT_TRUE(btn.IsDirty());
}

// A page with a touch probe below the button (it takes what the button
// leaves) that also hears the button's notifications.
struct page {
  page() : root(nullptr, false, {0, 0, 1024, 768}), under(&root, {0, 0, 1024, 768}, gestureflag::TAP), btn(&man, 0, &under, 42) {
    under.SetNotifyResult(1);
    btn.SetRect({100, 100, 150, 50});
    btn.SetText(L"Pour");
    ui.SetRoot(&root);
    under.vNotes.clear();
  }
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const gestureprobe::note& n : under.vNotes) {
      EXPECT_EQ(n.pSender, &btn);
      EXPECT_EQ(n.iArg1, 42);
      v.push_back(n.iCode);
    }
    return v;
  }
  uidriver ui;
  cmnctl::screenman man{TestScrnDesc(), 0};
  controlstack root;
  gestureprobe under;
  cmnctl::menubtn btn;
};

const int CLICK = notifycode::CLICK;
const int HOLD = notifycode::HOLD;
const int RELEASE = notifycode::RELEASE;

TEST(MenuBtn, ATapClicksOnlyAButtonThatTakesTouches) {
  struct row {
    uint32_t uState;
    bool bHold;
    std::vector<int> vCodes;
    bool bFallsThrough;  // the press reached the control below
  };
  const row rows[] = {
      {BTN_NORMAL, false, {CLICK}, false},   {BTN_HIGHLIGHT, false, {CLICK}, false},
      {BTN_DISABLED, false, {}, true},       {BTN_HIDDEN, false, {}, true},
      // Lifted before the first move poll a hold-mode press never became a
      // hold: the recogniser reports nothing more, and nothing was started.
      {BTN_NORMAL, true, {}, false}, {BTN_DISABLED, true, {}, true},
  };
  for (const row& t : rows) {
    page p;
    p.btn.SetState(t.uState);
    p.btn.SetHoldMode(t.bHold);
    p.ui.Tap(125, 125);
    EXPECT_EQ(p.Codes(), t.vCodes) << t.uState << "/" << t.bHold;
    EXPECT_EQ(!p.under.vEvents.empty(), t.bFallsThrough) << t.uState << "/" << t.bHold;
  }
}

// Whatever happens during a hold, the touch ends with RELEASE: a pour
// started by HOLD can always be stopped.
TEST(MenuBtn, AHoldAlwaysEndsWithItsRelease) {
  enum { NOTHING, SLIDE_OFF, DISABLE, HIDE, HOLD_OFF };
  struct row {
    int iDuring;
    std::vector<int> vBeforeLift;
  };
  const row rows[] = {
      {NOTHING, {HOLD}},       {SLIDE_OFF, {HOLD, RELEASE}}, {DISABLE, {HOLD}},
      {HIDE, {HOLD}},          {HOLD_OFF, {HOLD}},
  };
  for (const row& t : rows) {
    page p;
    p.btn.SetHoldMode(true);
    p.ui.Press(120, 120);
    p.ui.Frame(30);  // held 300 ms
    switch (t.iDuring) {
      case SLIDE_OFF: p.ui.MoveTo(400, 400); break;
      case DISABLE: p.btn.SetState(BTN_DISABLED); break;
      case HIDE: p.btn.SetState(BTN_HIDDEN); break;
      case HOLD_OFF: p.btn.SetHoldMode(false); break;
      default: break;
    }
    p.ui.Frame(3);
    EXPECT_EQ(p.Codes(), t.vBeforeLift) << t.iDuring;
    p.ui.Lift();
    p.ui.Frame(2);
    EXPECT_EQ(p.Codes(), (std::vector<int>{HOLD, RELEASE})) << t.iDuring;
  }
}

TEST(MenuBtn, ATextChangeIsToldToTheParentWithTheButtonsId) {
  page p;
  p.btn.SetText(L"Stop");
  ASSERT_FALSE(p.under.vNotes.empty());
  EXPECT_EQ(p.under.vNotes.back().iCode, static_cast<int>(notifycode::TEXT_CHANGED));
  EXPECT_EQ(p.under.vNotes.back().iArg1, 42);
  EXPECT_TRUE(p.btn.IsDirty());
}

// A 12 x 12 picture: opaque white with a transparent border of 2 and a
// half-transparent centre.
struct picture {
  picture() : v(12 * 12, 0), dc(v.data(), 12, 12, 12) {
    for (int y = 2; y < 10; ++y)
      for (int x = 2; x < 10; ++x) v[static_cast<size_t>(y * 12 + x)] = (x >= 5 && x < 7 && y >= 5 && y < 7) ? 0x80808080 : 0xFFFFFFFF;
  }
  std::vector<uint32_t> v;
  gfxdc dc;
};

TEST(MenuBtn, AnImageIsTintedWithTheTextColourAndReplacesTheText) {
  galharness gal;
  ASSERT_TRUE(gal.IsValid());
  cmnctl::screenman man(TestScrnDesc(), 0);
  picture pic;
  controlstack pageA(nullptr, false, {0, 0, 150, 50});
  cmnctl::menubtn a(&man, 0, &pageA, 1);
  a.SetImage(&pic.dc);
  a.SetState(BTN_DISABLED);
  const gfxdc* pOwn = a.GetImageCanvas();
  ASSERT_NE(pOwn, nullptr);
  EXPECT_EQ(pOwn->GetPixel(3, 3), 0xFF808080u);
  EXPECT_EQ(pOwn->GetPixel(5, 5), 0x80404040u);  // the text colour at the pixel's own alpha
  EXPECT_EQ(pOwn->GetPixel(0, 0), 0u);
  const std::vector<uint32_t> vImageOnly = RenderTree(&pageA, 150, 50);
  a.SetText(L"Hidden by the image");
  EXPECT_EQ(RenderTree(&pageA, 150, 50), vImageOnly);
  // Centred: the picture's middle on the button's middle, over the face.
  EXPECT_EQ(vImageOnly[25 * 150 + 75 - 3], 0xFF808080u);
  EXPECT_EQ(vImageOnly[2 * 150 + 2], 0xFFD4D4D4u);
  a.SetLibraryImage(0, 0);  // back to the text
  EXPECT_EQ(a.GetImageCanvas(), nullptr);
  EXPECT_NE(RenderTree(&pageA, 150, 50), vImageOnly);
}

TEST(MenuBtn, AReloadOfItsImageCategoryRefreshesTheImage) {
  galharness gal;
  cmnctl::screenman man(TestScrnDesc(), 0);
  controlstack page(nullptr, false, {0, 0, 150, 50});
  cmnctl::menubtn btn(&man, 0, &page, 1);
  btn.SetLibraryImage(IMGCAT_MENU, 20);
  ASSERT_NE(btn.GetImageCanvas(), nullptr);
  RenderTree(&page, 150, 50);
  control::Notify(&page, notifydir::DOWN, nullptr, notifycode::IMAGES, 0x4, 0);
  EXPECT_FALSE(btn.IsDirty());
  control::Notify(&page, notifydir::DOWN, nullptr, notifycode::IMAGES, 0x6, 0);
  EXPECT_TRUE(btn.IsDirty());
}

}  // namespace
