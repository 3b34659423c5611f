// The customer screen's flexible button: its seven looks and hidden state,
// the grey image, placement and scale, taps filtered by state, presses on
// the touch image only, and the rule that a forwarded hold ends with
// exactly one release.
#include "controls/flexibtn.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>
#include <vector>

#include "controls/scaleimg.h"
#include "images.h"
#include "support/golden.h"
#include "support/probectl.h"
#include "support/uidriver.h"
#include "support/uiimages.h"
#include "winman/notifycode.h"
#include "winman/simplecontrols.h"

namespace {

// Picture indices within IMGCAT_CUSTOM, shared by AddPictures, the styles and the expectations.
// They start at 1, which keeps them apart from the 0, 0 that the grey test passes to SetImage to
// empty a version.
enum : uint32_t { PIC_GFX = 1, PIC_PRESS, PIC_OUT, PIC_CURSOR, PIC_DEC, PIC_TOUCH };

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// A page recording the notifications that reach it.
class notepage : public controlstack {
 public:
  notepage() : controlstack(nullptr, false, rect{0, 0, 400, 300}) {}
  int OnNotify(control*, int iCode, int iArg1, int iArg2) override {
    // A code other than these three is still recorded, as "?", so an unexpected notification
    // breaks the exact list comparisons instead of passing unseen.
    const char* psz = iCode == notifycode::CLICK ? "CLICK" : iCode == notifycode::HOLD ? "HOLD"
                      : iCode == notifycode::RELEASE ? "RELEASE" : "?";
    vNotes.push_back(std::string(psz) + " " + std::to_string(iArg1) + "," + std::to_string(iArg2));
    return 1;
  }
  std::vector<std::string> vNotes;
};

// Pictures: a 60 x 40 face with a lighter band, its pressed and sold-out
// forms, a cursor, a decoration disc and a touch image whose right half is
// transparent.
void AddPictures(uiimages& lib) {
  lib.AddCustom(PIC_GFX, uiimages::Make(60, 40, [](int, int y) { return y < 12 ? 0xFF60A0F0u : 0xFF2050C0u; }));
  lib.AddCustom(PIC_PRESS, uiimages::Make(60, 40, [](int, int y) { return y < 12 ? 0xFFF0C060u : 0xFFC08020u; }));
  lib.AddCustom(PIC_OUT, uiimages::Solid(60, 40, 0xFF803030));
  lib.AddCustom(PIC_CURSOR, uiimages::Solid(12, 12, 0xFFFFE000));
  lib.AddCustom(PIC_DEC, uiimages::Disc(16, 0xFF20C040));
  // Centred on x = 100, the button spans 70 to 129, so presses at 70 to 99 land on opaque columns
  // and those from 100 on land on transparent ones.
  lib.AddCustom(PIC_TOUCH, uiimages::Make(60, 40, [](int x, int) { return x < 30 ? 0xFF000000u : 0u; }));
}

// A button on a page over a probe that takes what the button leaves.
struct fixture {
  // The hold test uses kind 1 and the tap tests kind 0. Member order matters: page is declared
  // before below and btn, which take its address, and is destroyed after them.
  explicit fixture(int32_t iKind = 1)
      : below(&page, rect{0, 0, 400, 300}, gestureflag::TAP), btn(&page, iKind, 42) {
    AddPictures(lib);
    lib.Start();
    // The defaults go in first, since style has no values of its own until then and the lines
    // below override only a few fields.
    flexibtn::GetDefaultStyle(&style);
    style.uCursorSet = IMGCAT_CUSTOM;
    style.uCursorIndex = PIC_CURSOR;
    style.uDec1Set = IMGCAT_CUSTOM;
    style.uDec1Index = PIC_DEC;
    for (flexistatestyle& s : style.aState) s.aPlace[FLEXILOCDEC1].x = -30;  // on the left edge
    btn.SetStyle(&style);
    // The button's point is (100, 100), at scale 1.0 and alpha 255. The last field is the anchor:
    // 4 centres the main part on the point, 0 puts its top-left corner there and 8 its
    // bottom-right.
    btn.Place(flexiplace{100, 100, 5, 1.0f, 255, 0, 4});
    btn.SetImage(flexistate::GFX, IMGCAT_CUSTOM, PIC_GFX);
    btn.SetImage(flexistate::PRESSGFX, IMGCAT_CUSTOM, PIC_PRESS);
    btn.SetImage(flexistate::OUTGFX, IMGCAT_CUSTOM, PIC_OUT);
    ui.SetRoot(&page);
  }
  // Null when the button has no such part, as with FLEXILOCTOUCH while the style names no touch
  // image. Ask again after SetStyle rather than keep the pointer, since that part comes and goes
  // with the style.
  scaleimg* Part(int32_t i) { return btn.GetPart(i); }
  uiimages lib;
  uidriver ui;
  notepage page;
  gestureprobe below;
  flexistyle style;
  flexibtn btn;
};

TEST(FlexiBtn, ANewButtonShowsNothingUntilAStateIsSet) {
  fixture f;
  for (int32_t i = 0; i < FLEXILOC_COUNT; ++i)
    if (f.Part(i)) {
      EXPECT_FALSE(f.Part(i)->IsVisible()) << i;
    }
  EXPECT_EQ(f.Part(FLEXILOCTOUCH), nullptr);
  f.btn.SetState(flexibtnstate::READY);
  EXPECT_TRUE(f.Part(FLEXILOCMAIN)->IsVisible());
  EXPECT_TRUE(f.Part(FLEXILOCDEC1)->IsVisible());
  EXPECT_FALSE(f.Part(FLEXILOCDEC2)->IsVisible());   // no dec2 image in the style
  EXPECT_FALSE(f.Part(FLEXILOCCURSOR)->IsVisible());  // not highlighted
  EXPECT_EQ(R(f.Part(FLEXILOCMAIN)->GetRect()), "-30,-20 60x40");  // centred on the button's point
  // Part rects are relative to the button's point: 100 - 30 = 70 and 100 - 20 = 80.
  EXPECT_EQ(R(f.Part(FLEXILOCMAIN)->GetScreenRect()), "70,80 60x40");
  f.btn.SetHighlight(true);
  EXPECT_TRUE(f.Part(FLEXILOCCURSOR)->IsVisible());
  f.btn.SetState(flexibtnstate::HIDDEN);
  for (int32_t i = 0; i < FLEXILOC_COUNT; ++i)
    if (f.Part(i)) {
      EXPECT_FALSE(f.Part(i)->IsVisible()) << i;
    }
}

TEST(FlexiBtn, TheSameStateAppliesAgainOnlyWhenForced) {
  fixture f;
  f.btn.SetState(flexibtnstate::ACTIVE);
  EXPECT_EQ(f.Part(FLEXILOCMAIN)->GetIndex(), static_cast<int32_t>(PIC_PRESS));
  // Hiding the part directly, without telling the button, leaves a mark: it stays hidden if
  // SetState does nothing and shows again if the state is really applied.
  f.Part(FLEXILOCMAIN)->SetVisible(false);
  f.btn.SetState(flexibtnstate::ACTIVE);
  EXPECT_FALSE(f.Part(FLEXILOCMAIN)->IsVisible());
  f.btn.SetState(flexibtnstate::ACTIVE, true);
  EXPECT_TRUE(f.Part(FLEXILOCMAIN)->IsVisible());
}

TEST(FlexiBtn, StatesChooseImageAndAlpha) {
  // An alpha of 255 stands for a record that leaves the placement's 128 as it is. The 64s are
  // final values, but the 128 in state 6 is still a record alpha to be multiplied. Hidden state 7
  // is left out, as it shows no part.
  struct statecase {
    int32_t iState;
    uint32_t uPic;
    uint8_t uMainAlpha, uDecAlpha;
  } const CASES[] = {
      {0, PIC_GFX, 255, 255}, {1, PIC_GFX, 64, 64},   {2, PIC_PRESS, 255, 255}, {3, PIC_GFX, 255, 255},
      {4, PIC_OUT, 255, 255}, {5, PIC_OUT, 64, 64},   {6, PIC_OUT, 255, 128},
  };
  fixture f;
  // Placement alpha 128: a record alpha of 128 gives 128 x 128 / 255 = 64.
  f.btn.Place(flexiplace{100, 100, 5, 1.0f, 128, 0, 4});
  for (const statecase& c : CASES) {
    f.btn.SetState(c.iState);
    EXPECT_EQ(f.Part(FLEXILOCMAIN)->GetIndex(), static_cast<int32_t>(c.uPic)) << c.iState;
    const uint8_t uMain = c.uMainAlpha == 255 ? 128 : c.uMainAlpha;
    const uint8_t uDec = c.uDecAlpha == 255 ? 128 : c.uDecAlpha;
    EXPECT_EQ(f.Part(FLEXILOCMAIN)->GetAlpha(), uMain) << c.iState;
    // The first test alone can't tell the two 128s apart: a table 255 was turned into 128 above
    // and is final, while a table 128 must still become 64. Only state 6 takes that second path.
    EXPECT_EQ(f.Part(FLEXILOCDEC1)->GetAlpha(), uDec == 128 && c.uDecAlpha == 128 ? 64 : uDec) << c.iState;
  }
}

TEST(FlexiBtn, PlacementScalesOffsetsAndParts) {
  fixture f;
  f.btn.SetState(flexibtnstate::READY);
  // Truncation goes towards zero, so -29.5 becomes -29, and half the disc's 16 pixels takes it to
  // -37. Vertically 0.5 becomes 0, less 8 gives -8.
  EXPECT_EQ(R(f.Part(FLEXILOCDEC1)->GetRect()), "-37,-8 16x16");  // anchor 4 at trunc(-30 + 0.5) = -29
  f.btn.Place(flexiplace{200, 150, 5, 0.5f, 255, 0, 0});
  // Only the position is compared; the first seven characters are exactly "200,150" and the size
  // is cut off.
  EXPECT_EQ(R(f.btn.GetRect()).substr(0, 7), "200,150");
  EXPECT_EQ(R(f.Part(FLEXILOCMAIN)->GetRect()), "0,0 30x20");     // anchor 0 at the point
  // The disc shrinks to 8 x 8 and keeps its own centre anchor although the button's anchor is now
  // 0: -14 - 4 = -18.
  EXPECT_EQ(R(f.Part(FLEXILOCDEC1)->GetRect()), "-18,-4 8x8");    // trunc(0.5 x -30 + 0.5) = -14
  f.btn.Place(flexiplace{200, 150, 5, 0.5f, 255, 0, 8});          // only the anchor changes
  EXPECT_EQ(R(f.Part(FLEXILOCMAIN)->GetRect()), "-30,-20 30x20");
}

TEST(FlexiBtn, TapsReachThePageOnlyInReadyActiveAndInactive) {
  for (int32_t iState = 0; iState <= 7; ++iState) {
    // A new fixture for each state, so notes and probe events from one tap can't count towards the
    // next.
    fixture f(0);
    f.btn.SetState(iState);
    f.ui.Tap(100, 100);
    const bool bForwarded = iState == 0 || iState == 2 || iState == 3;
    EXPECT_EQ(f.page.vNotes, bForwarded ? std::vector<std::string>{"CLICK 42,0"} : std::vector<std::string>{})
        << iState;
    // Swallowed taps are still the button's: only a hidden button lets the
    // press through.
    EXPECT_EQ(f.below.vEvents.empty(), iState != 7) << iState;
  }
}

// What happens to a held button while the finger stays down.
enum holdstep { TO_STATE, HIDE, RESTYLE_TOUCH, SLIDE_OFF };
// iState is read for TO_STATE only; the other steps carry a 0 that means nothing.
struct holdchange {
  holdstep step;
  int32_t iState;
};

// The notes are compared twice. Before the lift they show whether the change itself ended the
// hold; after it they show that lifting adds the release only where it is still owed. A hold that
// was never forwarded gets no release, even if the button becomes ready under the finger.
TEST(FlexiBtn, AForwardedHoldEndsWithExactlyOneRelease) {
  const std::vector<std::string> HOLD = {"HOLD 42,0", "CLICK 42,0"};
  const std::vector<std::string> HELD_AND_RELEASED = {"HOLD 42,0", "CLICK 42,0", "RELEASE 42,0"};
  struct holdcase {
    const char* pszWhat;
    int32_t iFrom;
    std::vector<holdchange> vChanges;
    std::vector<std::string> vAtLift;  // notes before the finger lifts
    std::vector<std::string> vAfter;
  } const CASES[] = {
      {"ready, lifted", 0, {}, HOLD, HELD_AND_RELEASED},
      {"ready to sold out", 0, {{TO_STATE, 4}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"ready to not ready", 0, {{TO_STATE, 1}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"ready to hidden", 0, {{TO_STATE, 7}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"ready to active keeps the hold", 0, {{TO_STATE, 2}}, HOLD, HELD_AND_RELEASED},
      {"active to inactive keeps the hold", 2, {{TO_STATE, 3}}, HOLD, HELD_AND_RELEASED},
      {"inactive to sold-out inactive", 3, {{TO_STATE, 6}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"sold out and back to ready", 0, {{TO_STATE, 4}, {TO_STATE, 0}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"to active and to sold out", 0, {{TO_STATE, 2}, {TO_STATE, 5}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"the button hidden", 0, {{HIDE, 0}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"restyled with a touch image", 0, {{RESTYLE_TOUCH, 0}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"slid off the button", 0, {{SLIDE_OFF, 0}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"slid off, then sold out", 0, {{SLIDE_OFF, 0}, {TO_STATE, 4}}, HELD_AND_RELEASED, HELD_AND_RELEASED},
      {"held while not ready, then ready", 1, {{TO_STATE, 0}}, {}, {}},
      {"sold out throughout", 4, {}, {}, {}},
  };
  for (const holdcase& c : CASES) {
    fixture f(1);
    flexistyle touch = f.style;
    touch.uTouchSet = IMGCAT_CUSTOM;
    touch.uTouchIndex = PIC_TOUCH;
    f.btn.SetState(c.iFrom);
    f.ui.Press(100, 100);
    // Long enough for both HOLD and CLICK to arrive while the finger is still down, so the changes
    // below act on a hold already reported.
    f.ui.Wait(500);
    for (const holdchange& ch : c.vChanges) {
      if (ch.step == TO_STATE) f.btn.SetState(ch.iState);
      if (ch.step == HIDE) f.btn.SetVisible(false);
      if (ch.step == RESTYLE_TOUCH) f.btn.SetStyle(&touch);
      if (ch.step == SLIDE_OFF) f.ui.MoveTo(300, 250);
      // One frame per change, so that in the two-step cases the button passes through the first
      // state before the second is set.
      f.ui.Frame();
    }
    EXPECT_EQ(f.page.vNotes, c.vAtLift) << c.pszWhat;
    f.ui.Lift();
    // Extra frames give a late second RELEASE the chance to show up.
    f.ui.Frame(2);
    EXPECT_EQ(f.page.vNotes, c.vAfter) << c.pszWhat;
    EXPECT_FALSE(f.btn.IsHeld()) << c.pszWhat;
  }
}

TEST(FlexiBtn, WithATouchImagePressesCountOnlyOnItsOpaquePixels) {
  fixture f(0);
  flexistyle touch = f.style;
  touch.uTouchSet = IMGCAT_CUSTOM;
  touch.uTouchIndex = PIC_TOUCH;
  f.btn.SetStyle(&touch);
  f.btn.SetState(flexibtnstate::READY);
  // Fatal on failure, because the next line dereferences the part.
  ASSERT_NE(f.Part(FLEXILOCTOUCH), nullptr);
  EXPECT_FALSE(f.Part(FLEXILOCTOUCH)->Draws());
  EXPECT_EQ(dynamic_cast<scalebtn*>(f.Part(FLEXILOCMAIN)), nullptr);  // the graphic is a plain image now
  // 115 - 70 is column 45 of the touch image. The press falls through to the probe below although
  // the visible face is opaque there.
  f.ui.Tap(115, 100);  // right half: transparent in the touch image
  EXPECT_TRUE(f.page.vNotes.empty());
  EXPECT_FALSE(f.below.vEvents.empty());
  f.ui.Tap(85, 100);
  EXPECT_EQ(f.page.vNotes, std::vector<std::string>{"CLICK 42,0"});
  f.btn.SetStyle(&f.style);  // back: the graphic takes presses again
  EXPECT_EQ(f.Part(FLEXILOCTOUCH), nullptr);
  f.ui.Tap(115, 100);
  // The earlier click plus this one: without a touch image the same point at x = 115 counts again.
  EXPECT_EQ(f.page.vNotes.size(), 2u);
}

TEST(FlexiBtn, GreyImageFollowsVersionZero) {
  fixture f;
  flexistyle grey = f.style;
  // Makes the not-ready look use the grey form, which the button derives from version 0, in place
  // of a picture of its own.
  grey.aState[flexibtnstate::NOTREADY].uVersion = flexistate::GRAY;
  f.btn.SetStyle(&grey);
  f.btn.SetImage(flexistate::GFX, 0, 0);
  f.btn.SetState(flexibtnstate::NOTREADY);
  EXPECT_FALSE(f.Part(FLEXILOCMAIN)->IsVisible());  // no version 0 image: nothing to grey
  f.btn.SetImage(flexistate::GFX, IMGCAT_CUSTOM, PIC_GFX);
  // Setting the image is enough: the state already showing it is refreshed without another
  // SetState.
  EXPECT_TRUE(f.Part(FLEXILOCMAIN)->IsVisible());
  EXPECT_EQ(f.Part(FLEXILOCMAIN)->GetImage(), &f.btn.GetGray());
  EXPECT_EQ(R(f.Part(FLEXILOCMAIN)->GetRect()), "-30,-20 60x40");
  // 0xFF2050C0: ((77 x 32 + 150 x 80 + 29 x 192) >> 9) + 255 / 4 = 39 + 63.
  EXPECT_EQ(f.btn.GetGray().GetPixel(5, 30), 0xFF666666u);
  // A reload of version 0's category rebuilds the grey form.
  f.lib.ReplaceCustom(PIC_GFX, uiimages::Solid(20, 20, 0x80000000));
  // The notification is handed to the button directly, with the category that was reloaded as its
  // argument.
  f.btn.OnNotify(nullptr, notifycode::IMAGES, IMGCAT_CUSTOM, 0);
  // Black at alpha 128 gives 0 + 128 / 4 = 32, or 0x20 per channel, and the alpha of 0x80 is kept.
  EXPECT_EQ(f.btn.GetGray().GetPixel(5, 5), 0x80202020u);
  // Version 0 emptied in a state showing it hides the main part; set again,
  // it shows and is placed.
  f.btn.SetState(flexibtnstate::READY);
  f.btn.SetImage(flexistate::GFX, 0, 0);
  EXPECT_FALSE(f.Part(FLEXILOCMAIN)->IsVisible());
  f.btn.SetImage(flexistate::GFX, IMGCAT_CUSTOM, PIC_PRESS);
  EXPECT_TRUE(f.Part(FLEXILOCMAIN)->IsVisible());
  EXPECT_EQ(R(f.Part(FLEXILOCMAIN)->GetRect()), "-30,-20 60x40");
}

TEST(FlexiBtn, EveryLookDrawn) {
  uiimages lib;
  AddPictures(lib);
  lib.Start();
  flexistyle style;
  flexibtn::GetDefaultStyle(&style);
  style.uCursorSet = IMGCAT_CUSTOM;
  style.uCursorIndex = PIC_CURSOR;
  style.uDec1Set = IMGCAT_CUSTOM;
  style.uDec1Index = PIC_DEC;
  style.aState[flexibtnstate::NOTREADY].uVersion = flexistate::GRAY;
  for (flexistatestyle& s : style.aState) {
    s.aPlace[FLEXILOCDEC1].x = -30;
    s.aPlace[FLEXILOCCURSOR].x = 30;
    s.aPlace[FLEXILOCCURSOR].y = -20;
  }
  controlstack root(nullptr, false, rect{0, 0, 8 * 80, 60});
  controlfill back(&root, 0xFFE0E0E0);
  std::vector<flexibtn*> vBtn;
  // One 80 pixel cell per state, each button centred in its own. The last cell is state 7, hidden,
  // so it shows only the background, and only the first button has the cursor.
  for (int32_t i = 0; i < 8; ++i) {
    flexibtn* p = new flexibtn(&root, 1, i);
    p->SetStyle(&style);
    p->Place(flexiplace{40 + 80 * i, 30, 0, 1.0f, 255, 0, 4});
    p->SetImage(flexistate::GFX, IMGCAT_CUSTOM, PIC_GFX);
    p->SetImage(flexistate::PRESSGFX, IMGCAT_CUSTOM, PIC_PRESS);
    p->SetImage(flexistate::OUTGFX, IMGCAT_CUSTOM, PIC_OUT);
    p->SetState(i);
    p->SetHighlight(i == 0);
    vBtn.push_back(p);
  }
  // Not fatal on a mismatch, so the buttons are still deleted.
  EXPECT_TRUE(TreeMatchesGolden("controls/flexibtn-states", &root, 8 * 80, 60));
  // Deleted here while root, their parent, is still alive.
  for (flexibtn* p : vBtn) delete p;
}

TEST(FlexiBtnDeathTest, ImageVersionsStopAtTwo) {
  // EXPECT_DEATH matches what the dying process writes to stderr, and LOG_PERROR makes syslog copy
  // its messages there.
  openlog("flexibtn_test", LOG_PERROR, LOG_USER);
  flexibtn b(nullptr, 0, 1);
  // GRAY is the first version number refused: the grey form is computed from version 0 and can't
  // be set from outside.
  EXPECT_DEATH(b.SetImage(flexistate::GRAY, IMGCAT_CUSTOM, 1), "Assertion failure iVer<flexistate::GRAY");
}

}  // namespace
