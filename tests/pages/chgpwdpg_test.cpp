// The passcode change page as a technician uses it from the security page:
// the new passcode typed twice behind marks, the checks of the security
// model, the penalty after a passcode another account holds, and a page
// that forgets both entries when it is left.
#include "pages/chgpwdpg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmnctl/screenman.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "secure.h"
#include "support/pageharness.h"

namespace {

chgpwdpg& Page() { return *static_cast<chgpwdpg*>(pages::GetPage(pageid::CHGPWD)); }

// Logged in, on the security page, then on to the passcode of account
// uUser as the security page hands it over.
void Open(pageharness& m, uint32_t uLogin, uint32_t uUser) {
  m.LogIn(uLogin);
  navtrail::GoTo(pageid::SECURITY);
  pages::SetCurrentValve(static_cast<int>(uUser));
  navtrail::GoTo(pageid::CHGPWD);
  m.Frame();
  m.ClearEvents();
}

std::string Text(uint32_t n) {
  const widestr& s = Page().GetBox(n).GetText();
  return std::string(s.c_str(), s.c_str() + s.GetLength());
}

TEST(PasscodePage, TheSamePasscodeTwiceIsStored) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN, 2);
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"Change Level 1 Passcode");
  EXPECT_EQ(m.Crumb(0)->GetState(), arrowbtn::HIDDEN);
  EXPECT_FALSE(Page().GetReenter().IsVisible());
  EXPECT_FALSE(Page().GetBox(1).IsVisible());
  EXPECT_EQ(&m.ScreenMan(), Page().GetBox(0).GetScreenMan());
  m.Type("12345=");  // a fifth digit is ignored
  EXPECT_TRUE(Page().GetReenter().IsVisible());
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), &Page().GetBox(1));
  EXPECT_FALSE(Page().GetMessage().IsVisible());
  m.Type("1234=");
  EXPECT_TRUE(secure::GetUser(2)->CheckPasscode(L"1234"));
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::SECURITY));
  EXPECT_EQ(vNavTrail.GetDepth(), 1u);
  EXPECT_EQ(Text(0) + Text(1), "");
  EXPECT_EQ(m.Events(), (std::vector<std::string>{"security chgpwd of level1"}));
}

// Refusals show the mark and the message and keep both entries; a
// passcode another account holds counts as a failed login.
TEST(PasscodePage, RefusalsByTable) {
  struct refusal {
    const char *pszFirst, *pszSecond;
    const wchar_t* pszMessage;
    std::vector<std::string> vEvents;
  } const CASES[] = {
      {"1234=", "1243=", L"Passcodes do not match", {}},
      {"123=", "123=", L"This passcode cannot be used", {}},
      {"123=", "1234=", L"Passcodes do not match", {}},
      {"8041=", "8041=", L"This passcode cannot be used", {"security loginfail "}},
  };
  for (const refusal& c : CASES) {
    pageharness m;
    Open(m, pageuser::TECHNICIAN, 2);
    m.Type(c.pszFirst);
    m.Type(c.pszSecond);
    EXPECT_EQ(m.Current(), pages::GetPage(pageid::CHGPWD)) << c.pszFirst;
    EXPECT_TRUE(Page().GetMark().IsVisible()) << c.pszFirst;
    EXPECT_TRUE(Page().GetMessage().IsVisible()) << c.pszFirst;
    EXPECT_EQ(Page().GetMessage().GetText(), c.pszMessage) << c.pszFirst;
    EXPECT_EQ(m.Events(), c.vEvents) << c.pszFirst;
    EXPECT_FALSE(secure::GetUser(2)->CheckPasscode(L"1234"));
    EXPECT_FALSE(secure::GetUser(2)->CheckPasscode(L"8041"));
  }
}

// After a passcode of another account no try is taken for 3 seconds, so
// the page cannot be used to search for other accounts' passcodes: also
// when the code waits unaccepted in the second box and the first box is
// accepted.
TEST(PasscodePage, APasscodeOfAnotherAccountHoldsTheNextTryBack) {
  for (bool bFirstBox : {false, true}) {
    pageharness m;
    Open(m, pageuser::TECHNICIAN, 2);
    if (bFirstBox) {
      m.Type("1111=");
      m.Type("8041|");
      m.Tap(&Page().GetBox(0));
      m.Type("#8041=");
    } else {
      m.Type("8041=");
      m.Type("8041=");
    }
    EXPECT_EQ(m.Events(), (std::vector<std::string>{"security loginfail "})) << bFirstBox;
    m.Tap(&Page().GetBox(0));
    m.Type("####6666=");
    m.Tap(&Page().GetBox(1));
    m.Type("####6666=");
    EXPECT_EQ(m.Current(), pages::GetPage(pageid::CHGPWD)) << bFirstBox;
    EXPECT_FALSE(secure::GetUser(2)->CheckPasscode(L"6666")) << bFirstBox;
    m.Wait(3000);
    m.Type("=");
    EXPECT_TRUE(secure::GetUser(2)->CheckPasscode(L"6666")) << bFirstBox;
    EXPECT_EQ(m.Current(), pages::GetPage(pageid::SECURITY)) << bFirstBox;
  }
}

TEST(PasscodePage, ClosingTheKeypadChecksNothingAndLeavingForgets) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN, 2);
  m.Type("12|");
  EXPECT_EQ(Text(0), "12");
  EXPECT_FALSE(Page().GetBox(1).IsVisible());
  EXPECT_FALSE(Page().GetMessage().IsVisible());
  m.Tap(&Page().GetBox(0));
  m.Type("3=56");
  m.Tap(&Page().GetCancel());
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::SECURITY));
  EXPECT_EQ(Text(0) + Text(1), "");
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), nullptr);
}

// The cursor blinks only in the box being edited, 700 ms on and off;
// typing brings it back on for a full phase.
TEST(PasscodePage, TheCursorBlinksInTheEditedBox) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN, 2);
  chgpwdpgedit& box = Page().GetBox(0);
  EXPECT_TRUE(box.IsCursorOn());
  m.Wait(680);  // and the frame of the opening
  EXPECT_TRUE(box.IsCursorOn());
  m.Wait(20);
  EXPECT_FALSE(box.IsCursorOn());
  m.Type("1");
  EXPECT_TRUE(box.IsCursorOn());
  m.Wait(680);
  EXPECT_TRUE(box.IsCursorOn());
  m.Type("=");
  EXPECT_FALSE(box.IsCursorOn());
  EXPECT_TRUE(Page().GetBox(1).IsCursorOn());
}

// Without an account to change, or without the right to, the page goes
// back at once.
TEST(PasscodePage, NoAccountOrNoRightGoesBack) {
  struct nogo {
    uint32_t uLogin, uUser;
  } const CASES[] = {{pageuser::TECHNICIAN, 9}, {pageuser::CREW, pageuser::TECHNICIAN}, {pageuser::MANAGER, 8}};
  for (const nogo& c : CASES) {
    pageharness m;
    Open(m, c.uLogin, c.uUser);
    EXPECT_EQ(m.Current(), pages::GetPage(pageid::SECURITY)) << c.uLogin << " " << c.uUser;
    EXPECT_EQ(vNavTrail.GetDepth(), 1u);
  }
}

TEST(PasscodePage, Looks) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN, 4);
  m.Type("1234=");
  m.Type("12");
  m.Frame(2);
  EXPECT_TRUE(m.Shows("pages/chgpwd-reenter"));
  m.Type("43=");
  m.Frame(2);
  EXPECT_TRUE(m.Shows("pages/chgpwd-no-match"));
}

}  // namespace
