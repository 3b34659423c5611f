// The security page as the users of the sample machine see it: who is
// logged in, the accounts each may configure, allowing a login for an
// account without a passcode, a login as somebody else, and what is never
// shown.
#include "pages/securitypg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmnctl/dlgmsgbox.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "secure.h"
#include "winman/notifycode.h"
#include "support/pageharness.h"

namespace {

constexpr int32_t MENU_SECURITY = 12;
constexpr uint32_t LEVEL1 = 2, LEVEL2 = 3;

securitypg& Page() { return *static_cast<securitypg*>(pages::GetPage(pageid::SECURITY)); }

void Open(pageharness& m, uint32_t uUser) {
  m.LogIn(uUser);
  m.Tap(MENU_SECURITY);
  m.Frame();
}

std::vector<uint32_t> Listed() {
  std::vector<uint32_t> v;
  for (uint32_t n = 0; n < Page().GetUserCount(); ++n) v.push_back(Page().GetMappedUser(n));
  return v;
}

// The permission rows on show.
std::vector<uint32_t> PermRows() {
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < SECURITY_PERM_ROWS; ++i)
    if (Page().GetPermLabel(i).IsVisible()) v.push_back(i);
  return v;
}

// The account of that index chosen in the drop-down, by two taps.
void Choose(pageharness& m, uint32_t uUser) {
  uint32_t n = 0;
  while (n < Page().GetUserCount() && Page().GetMappedUser(n) != uUser) ++n;
  ASSERT_LT(n, Page().GetUserCount()) << "user " << uUser << " not listed";
  m.Tap(securityid::USER);
  m.Tap(Page().GetSelector().GetRadio().GetOption(n));
  m.Frame();
}

// Option i of permission row r.
void Set(pageharness& m, uint32_t r, uint32_t i) { m.Tap(Page().GetOption(r).GetOption(i)); }

TEST(SecurityPage, EachUserConfiguresWhatTheModelAllows) {
  struct usercase {
    uint32_t uUser;
    std::vector<uint32_t> vListed;
    uint32_t uConfigured;  // selected at first: the user himself when listed
  } const CASES[] = {
      {pageuser::CREW, {}, 0},
      {pageuser::MANAGER, {1, 2, 4}, 4},
      {pageuser::TECHNICIAN, {1, 2, 3, 4, 5, 6, 7}, 7},
  };
  for (const usercase& c : CASES) {
    pageharness m;
    Open(m, c.uUser);
    EXPECT_EQ(Listed(), c.vListed) << c.uUser;
    EXPECT_EQ(Page().GetConfigured()->GetIndex(), c.uConfigured) << c.uUser;
    // Without anybody to configure there is no selector row.
    EXPECT_EQ(Page().GetSelector().GetRect().y == -500, c.vListed.empty()) << c.uUser;
    EXPECT_EQ(Page().GetAccessLabel().GetText(),
              widestr(L"Current access: Level ") + (c.uUser == 2 ? L"1" : c.uUser == 4 ? L"3" : L"6"));
    EXPECT_EQ(Page().GetGestureLabel().GetText(), L"Current menu gesture: Normal gesture");
  }
}

// Payment is never offered; rows the technician may change are options,
// and a crumb tap goes back to the menu.
TEST(SecurityPage, ATechnicianConfiguresLevelOne) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN);
  Choose(m, LEVEL1);
  EXPECT_EQ(Page().GetConfigured()->GetIndex(), LEVEL1);
  EXPECT_EQ(PermRows(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Page().GetOption(7).GetSelection(), 1u);  // sold out: allowed by default
  EXPECT_EQ(Page().GetOption(6).GetSelection(), 0u);  // lighting: not
  m.Frame(2);
  EXPECT_TRUE(m.Shows("pages/security-technician-level1"));
  Set(m, 6, 1);
  EXPECT_TRUE(secure::GetUser(LEVEL1)->HasPermission(SECURE_PERM_LIGHT));
  m.Tap(m.Crumb(0));
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::MENU));
}

// Allowing login for an account without a passcode asks for one: Cancel
// turns the login off again, Continue opens the passcode page for it.
TEST(SecurityPage, LoginForAnAccountWithoutPasscode) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN);
  Choose(m, LEVEL2);
  EXPECT_FALSE(secure::GetUser(LEVEL2)->HasPermission(SECURE_PERM_LOGIN));
  EXPECT_EQ(PermRows(), (std::vector<uint32_t>{0}));
  Set(m, 0, 1);
  ASSERT_TRUE(dlgmsgbox::IsOpen());
  EXPECT_EQ(dlgmsgbox::Get()->GetLabel().GetText(), L"You must set a passcode for this user to login.");
  m.Frame();
  EXPECT_TRUE(m.Shows("pages/security-needs-passcode"));
  m.Tap(&dlgmsgbox::Get()->GetButton(0));
  EXPECT_FALSE(secure::GetUser(LEVEL2)->HasPermission(SECURE_PERM_LOGIN));
  EXPECT_EQ(Page().GetOption(0).GetSelection(), 0u);
  Set(m, 0, 1);
  m.Tap(&dlgmsgbox::Get()->GetButton(1));
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::CHGPWD));
  EXPECT_EQ(pages::GetCurrentValve(), static_cast<int>(LEVEL2));
  // Back from the passcode page with the same login: the same account.
  m.Type("4321=4321=");
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::SECURITY));
  EXPECT_EQ(Page().GetConfigured()->GetIndex(), LEVEL2);
  EXPECT_TRUE(secure::GetUser(LEVEL2)->HasPermission(SECURE_PERM_LOGIN));
}

// An account left with login denied is reset when another is chosen, so
// it keeps no passcode.
TEST(SecurityPage, LeavingAnAccountWithLoginDeniedResetsIt) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN);
  Choose(m, LEVEL1);
  Set(m, 0, 0);
  EXPECT_EQ(PermRows(), (std::vector<uint32_t>{0}));
  EXPECT_TRUE(secure::GetUser(LEVEL1)->HasPasscode());
  Choose(m, pageuser::MANAGER);
  EXPECT_FALSE(secure::GetUser(LEVEL1)->HasPasscode());
  EXPECT_FALSE(secure::Login(L"528.", 0));
}

// The login button logs somebody else in; the page is built again for him.
TEST(SecurityPage, LoginAsSomebodyElse) {
  pageharness m;
  Open(m, pageuser::TECHNICIAN);
  m.Tap(securityid::LOGIN);
  ASSERT_TRUE(Page().GetKeypad().IsVisible());
  for (uint32_t k : {8u, 0u, 4u, 1u, 12u}) m.Tap(Page().GetKeypad().GetKey(k));
  m.Frame();
  EXPECT_EQ(secure::GetAccessState(), pageuser::MANAGER);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 2, 4}));
  EXPECT_EQ(Page().GetAccessLabel().GetText(), L"Current access: Level 3");
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::SECURITY));
}

// A permission the logged-in user may not change is shown as its value,
// as long as he may change some other permission of the account.
TEST(SecurityPage, PermissionsHeldButNotGivenShowAsText) {
  pageharness m;
  m.LogIn(pageuser::TECHNICIAN);
  ASSERT_TRUE(secure::GetUser(pageuser::MANAGER)->SetPermission(SECURE_PERM_CFGUSR, true));
  ASSERT_TRUE(secure::GetUser(LEVEL1)->SetPermission(SECURE_PERM_TECH, true));
  secure::Logout();
  Open(m, pageuser::MANAGER);
  Choose(m, LEVEL1);
  const uint32_t TECH_ROW = 4;
  EXPECT_TRUE(Page().GetValue(TECH_ROW).IsVisible());
  EXPECT_EQ(Page().GetValue(TECH_ROW).GetText(), L"Enabled");
  EXPECT_EQ(Page().GetOption(TECH_ROW).GetRect().y, -500);
  EXPECT_FALSE(Page().GetValue(6).IsVisible());  // lighting: his to give
  EXPECT_EQ(PermRows(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
  m.Frame(2);
  EXPECT_TRUE(m.Shows("pages/security-manager-level1"));
}

// The tree layout under the page: headings stand only over rows on show,
// every showing starts from the top, and only its own layout's changes lay
// it out again.
TEST(SecurityPage, TreeLayoutRows) {
  pageharness m;
  Open(m, pageuser::CREW);
  cmnctl::hierlayout& layout = Page().GetLayout();
  EXPECT_FALSE(layout.GetLabel(3)->IsVisible());  // "Login"
  EXPECT_FALSE(layout.GetLabel(7)->IsVisible());  // "Permissions"
  m.Tap(m.Crumb(0));
  m.Tap(&Page().GetLoginButton());  // nothing: the menu is on show
  secure::Logout();
  m.LogIn(pageuser::TECHNICIAN);
  m.Tap(MENU_SECURITY);
  Choose(m, LEVEL1);
  EXPECT_TRUE(layout.GetLabel(3)->IsVisible());
  EXPECT_TRUE(layout.GetLabel(7)->IsVisible());
  layout.SetScrollPos(200);
  EXPECT_GT(layout.GetScrollPos(), 0);  // as far as the content goes
  m.Tap(m.Crumb(0));
  m.Tap(MENU_SECURITY);
  EXPECT_EQ(layout.GetScrollPos(), 0);
  cmnctl::menubtn& btn = Page().GetPasscodeButton();
  const rect r = btn.GetRect();
  btn.SetPos(5, 5);
  Page().OnMessage(1, nullptr, notifycode::LAYOUT_CHANGED, 7, 0);
  EXPECT_EQ(btn.GetRect().x, 5);
  EXPECT_EQ(Page().OnMessage(1, nullptr, notifycode::LAYOUT_CHANGED, TREELAYOUT_ID, 0), 1);
  EXPECT_EQ(btn.GetRect().x, r.x);
  EXPECT_EQ(btn.GetRect().y, r.y);
}

}  // namespace
