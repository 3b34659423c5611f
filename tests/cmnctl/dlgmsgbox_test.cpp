// The message box: its button styles and what they report, one box at a
// time, its size by text, its language, and how it looks.
#include "cmnctl/dlgmsgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/phrasetable.h"
#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "pages.h"
#include "pages/page.h"
#include "support/golden.h"
#include "support/probectl.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"
#include "winman/refresh.h"

namespace {

// The page below the box: a blue page with a title and the box's owner.
class boxpage : public controlstack {
 public:
  explicit boxpage(cmnctl::screenman* pMan)
      : controlstack(nullptr, false, {0, 0, 1024, 768}),
        back(this, 0xFF2050A0),
        title(pMan, 5, this),
        owner(this, {0, 0, 0, 0}, 0) {
    owner.SetNotifyResult(1);
    title.SetRect({900, 0, 124, 768});
    title.SetText(L"Data Management");
    title.SetTextColour(0xFFFFFFFF);
    title.SetAlign(1, BMPFONT_DRAW_MIDDLE);
    title.SetFont(vFontLarge);
  }
  controlfill back;
  cmnctl::txtlabel title;
  gestureprobe owner;
};

cmnctl::screenman* vpBoxMan = nullptr;
page* MakeBoxPage(myscrnman*) { return new pagedefault(new boxpage(vpBoxMan)); }

// The page framework started with the blue page as its main page (the other
// pages are the framework's default page); it hosts the open box above it.
struct boxframework {
  explicit boxframework(cmnctl::screenman* pMan) {
    static pages::pagemaker aTable[pages::TABLE_SLOTS] = {};
    aTable[pageid::MAIN] = MakeBoxPage;
    vpBoxMan = pMan;
    pages::SetTable(aTable);
    pages::Create();
    pages::Start();
  }
  ~boxframework() {
    pages::Destroy();
    pages::SetTable(nullptr);
  }
  boxpage& Page() { return *static_cast<boxpage*>(static_cast<pagedefault*>(pages::GetPage(pageid::MAIN))->GetScreen()); }
};

// The machine's portrait screen with a page below the box.
struct boxscreen {
  bool Show(control* pOwner, int iId, int iStyle, const widestr& ws) {
    return dlgmsgbox::Show(pOwner, iId, iStyle, ws);
  }
  std::vector<gestureprobe::note> Done() const {
    std::vector<gestureprobe::note> v;
    for (const gestureprobe::note& n : owner.vNotes)
      if (n.iCode == static_cast<int>(notifycode::MSGBOX_DONE)) v.push_back(n);
    return v;
  }
  uiphrases phrases;
  cmnctl::screenman man{TestScrnDesc(), 5};
  dlgmsgbox box{&man};
  boxframework framework{&man};
  controlstack& page = framework.Page();
  gestureprobe& owner = framework.Page().owner;
};

TEST(DlgMsgBox, EachStyleShowsItsButtonsAndReportsThePressedOne) {
  struct row {
    int iStyle;
    const wchar_t* pszLeft;  // null: hidden
    const wchar_t* pszRight;
    int iPress;
  };
  const row rows[] = {
      {msgboxstyle::CONTINUE, nullptr, L"Continue", 1},
      {msgboxstyle::CANCEL_CONTINUE, L"Cancel", L"Continue", 0},
      {msgboxstyle::CANCEL_CONTINUE, L"Cancel", L"Continue", 1},
      {msgboxstyle::CANCEL_ACCEPT, L"Cancel", L"Accept", 0},
      {msgboxstyle::CANCEL_ACCEPT, L"Cancel", L"Accept", 1},
      {msgboxstyle::NO_YES, L"No", L"Yes", 0},
      {msgboxstyle::NO_YES, L"No", L"Yes", 1},
      {6, nullptr, L"Continue", 1},
      {msgboxstyle::NO_YES | 8, L"No", L"Yes", 1},
  };
  for (const row& t : rows) {
    uidriver ui;
    boxscreen s;
    ui.Frame();
    ASSERT_TRUE(s.Show(&s.owner, 7, t.iStyle, L"Save the settings?"));
    EXPECT_TRUE(dlgmsgbox::IsOpen());
    cmnctl::menubtn& left = s.box.GetButton(0);
    EXPECT_EQ(left.IsVisible(), t.pszLeft != nullptr) << t.iStyle;
    if (t.pszLeft) {
      EXPECT_EQ(left.GetText(), t.pszLeft);
    }
    EXPECT_EQ(s.box.GetButton(1).GetText(), t.pszRight) << t.iStyle;
    ui.Frame();
    ui.Tap(&s.box.GetButton(t.iPress));
    EXPECT_FALSE(dlgmsgbox::IsOpen()) << t.iStyle;
    const std::vector<gestureprobe::note> v = s.Done();
    ASSERT_EQ(v.size(), 1u) << t.iStyle;
    EXPECT_EQ(v[0].pSender, &s.box);
    EXPECT_EQ(v[0].iArg1, 7);
    EXPECT_EQ(v[0].iArg2, t.iPress);
    // The framework's dialog was closed with the box.
    controlstack dialog(nullptr, false, {0, 0, 10, 10});
    EXPECT_TRUE(pages::OpenDialog(&dialog));
    pages::CloseDialog();
  }
}

TEST(DlgMsgBox, OneBoxAtATime) {
  boxscreen s;
  gestureprobe other(&s.page, {0, 0, 0, 0}, 0);
  ASSERT_TRUE(s.Show(&s.owner, 1, msgboxstyle::NO_YES, L"First"));
  EXPECT_FALSE(s.Show(&other, 2, msgboxstyle::CONTINUE, L"Second"));
  EXPECT_EQ(s.box.GetLabel().GetText(), L"First");
  EXPECT_TRUE(s.box.GetButton(0).IsVisible());
  EXPECT_EQ(s.box.GetButton(1).GetText(), L"Yes");
  s.box.OnNotify((&s.box.GetButton(1)), notifycode::CLICK, 1, 0);
  ASSERT_EQ(s.Done().size(), 1u);
  EXPECT_EQ(s.Done()[0].iArg1, 1);  // the first owner's id
  EXPECT_TRUE(other.vNotes.empty());
}

// The page framework holds one modal dialog: when it refuses, the box says
// so and stays closed.
TEST(DlgMsgBox, ARefusedDialogLeavesTheBoxClosed) {
  boxscreen s;
  controlstack otherDialog(nullptr, false, {0, 0, 10, 10});
  ASSERT_TRUE(pages::OpenDialog(&otherDialog));
  EXPECT_FALSE(s.Show(&s.owner, 1, msgboxstyle::CONTINUE, L"Busy"));
  EXPECT_FALSE(dlgmsgbox::IsOpen());
  // A click on the closed box reports nothing and leaves the other dialog.
  EXPECT_EQ(s.box.OnNotify((&s.box.GetButton(1)), notifycode::CLICK, 1, 0), 1);
  EXPECT_TRUE(s.Done().empty());
  controlstack another(nullptr, false, {0, 0, 10, 10});
  EXPECT_FALSE(pages::OpenDialog(&another));
  pages::CloseDialog();
  EXPECT_TRUE(s.Show(&s.owner, 1, msgboxstyle::CONTINUE, L"Free"));
}

TEST(DlgMsgBox, ANullOwnerClosesTheBoxQuietly) {
  uidriver ui;
  boxscreen s;
  ui.Frame();
  s.owner.vNotes.clear();  // the page's SHOWN and STARTED
  ASSERT_TRUE(s.Show(nullptr, 3, msgboxstyle::CONTINUE, L"Done"));
  ui.Tap(&s.box.GetButton(1));
  EXPECT_FALSE(dlgmsgbox::IsOpen());
  EXPECT_TRUE(s.owner.vNotes.empty());
}

// Sizes in the box's logical axes; on the portrait screen logical x is
// screen y.
TEST(DlgMsgBox, TheTextSetsTheSizeOfTheBox) {
  boxscreen s;
  EXPECT_EQ(s.box.GetTextWidth(), 555);
  ASSERT_TRUE(s.Show(&s.owner, 1, msgboxstyle::CANCEL_CONTINUE, L"OK?"));
  const rect rShortLabel = s.box.GetLabel().GetRect();
  EXPECT_EQ(rShortLabel.h, 10u + 2 * 175u);  // as wide as the buttons
  EXPECT_EQ(s.box.GetPanelRect().h, rShortLabel.h + 40);
  EXPECT_EQ(s.box.GetButton(0).GetRect().h, 175u);
  EXPECT_EQ(s.box.GetButton(0).GetRect().w, 75u);
  // Centred on the screen.
  EXPECT_EQ(rShortLabel.y + static_cast<int32_t>(rShortLabel.h / 2), 384);
  s.box.OnNotify((&s.box.GetButton(0)), notifycode::CLICK, 0, 0);
  ASSERT_TRUE(s.Show(&s.owner, 1, msgboxstyle::CONTINUE, vPhraseTable.GetText(13)));
  const rect rLong = s.box.GetLabel().GetRect();
  EXPECT_LE(rLong.h, 555u);
  EXPECT_GT(rLong.h, 400u);
  EXPECT_GT(rLong.w, rShortLabel.w + 20);  // more lines
  // The right button alone, centred below the text.
  const rect rBtn = s.box.GetButton(1).GetRect();
  EXPECT_EQ(rBtn.y + static_cast<int32_t>(rBtn.h / 2), 384);
  EXPECT_LT(rBtn.x, rLong.x);  // the logical bottom is the screen's left
}

TEST(DlgMsgBox, ButtonsFollowTheLanguageAtTheNextShow) {
  boxscreen s;
  ASSERT_TRUE(s.Show(nullptr, 0, msgboxstyle::NO_YES, L"?"));
  s.box.OnNotify((&s.box.GetButton(0)), notifycode::CLICK, 0, 0);
  s.phrases.SetLanguage(L"ko");
  ASSERT_TRUE(s.Show(nullptr, 0, msgboxstyle::NO_YES, L"?"));
  EXPECT_EQ(s.box.GetButton(0).GetText(), vPhraseTable.GetText(245));
  EXPECT_EQ(s.box.GetButton(1).GetText(), vPhraseTable.GetText(244));
  EXPECT_NE(s.box.GetButton(1).GetText(), L"Yes");
}

TEST(DlgMsgBox, WithoutAScreenManagerThereIsNoBox) {
  dlgmsgbox::Create();  // the framework has no dialog screen manager yet
  EXPECT_EQ(dlgmsgbox::Get(), nullptr);
  EXPECT_FALSE(dlgmsgbox::Show(nullptr, 0, 0, L"x"));
  dlgmsgbox::Destroy();
}

TEST(DlgMsgBox, LooksRightInEachStyleInEnglishAndKorean) {
  struct row {
    int iStyle;
    const char* pszName;
    uint32_t uText;
  };
  const row rows[] = {
      {msgboxstyle::CONTINUE, "continue", 13},
      {msgboxstyle::CANCEL_CONTINUE, "cancel-continue", 226},
      {msgboxstyle::CANCEL_ACCEPT, "cancel-accept", 144},
      {msgboxstyle::NO_YES, "no-yes", 247},
  };
  for (const wchar_t* pszLang : {L"en", L"ko"}) {
    for (const row& t : rows) {
      boxscreen s;
      s.phrases.SetLanguage(pszLang);
      const widestr ws = vPhraseTable.Format(t.uText, vPhraseTable.GetText(141));
      ASSERT_TRUE(s.Show(&s.owner, 0, t.iStyle, ws));
      const std::string sName = std::string("cmnctl/msgbox-") + t.pszName + (pszLang[0] == 'e' ? "-en" : "-ko");
      EXPECT_TRUE(TreeMatchesGolden(sName, winman::GetRoot(0), 1024, 768)) << sName;
      s.box.OnNotify((&s.box.GetButton(1)), notifycode::CLICK, 1, 0);
    }
  }
}

}  // namespace
