// The portions page as a manager uses it: the accept key walks the steps
// and the sizes, every commit lands in the settings, "Disable" and a tap
// on a faded cup switch a size off and on.
#include "pages/portionspg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cmnctl/screenman.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"

namespace {

portionspg& Page() {
  return *static_cast<portionspg*>(static_cast<pagedefault*>(pages::GetPage(pageid::PORTIONS))->GetScreen());
}

// Shows the page as the menu's "Portions" button does.
void Open(pageharness& m) {
  m.LogIn(pageuser::MANAGER);
  navtrail::GoTo(pageid::PORTIONS);
  m.Frame();
}

// "size.step" of the edit that has the keypad, "-" for none.
std::string Editing(pageharness& m) {
  for (uint32_t i = 0; i < PORTION_SIZES; ++i)
    for (uint32_t k = 0; k < PORTION_STEPS; ++k)
      if (m.ScreenMan().GetEditTarget() == &Page().GetSub(i).GetEdit(k))
        return std::to_string(i) + "." + std::to_string(k);
  return "-";
}

std::vector<bool> Open() {
  std::vector<bool> v;
  for (uint32_t i = 0; i < PORTION_SIZES; ++i) v.push_back(Page().GetSub(i).IsOpen());
  return v;
}

void PressDisable(pageharness& m) {
  for (uint32_t n = 0; n < m.ScreenMan().GetCustomKeyCount(); ++n)
    if (m.ScreenMan().GetCustomKey(n)->m_uId == PORTION_DISABLE_KEY) {
      m.ScreenMan().SendCustomKey(n);
      m.Frame();
      return;
    }
  ADD_FAILURE() << "no Disable key";
}

// The accept key walks pour, settle, top-off and on to the next size; a
// value below the step's minimum is stored as 0 and skips what depends on
// it; the settle time goes no higher than the settings keep (30 s);
// closing the keypad stores but moves nowhere.
TEST(PortionsPage, TheAcceptKeyWalksTheSteps) {
  struct walkcase {
    const char* pszKeys;
    std::string sEditing;  // afterwards
    float fPour, fSettle, fTopoff;  // size 0 as stored
  } const CASES[] = {
      {"#100=", "0.1", 100, 0, 0},
      {"#100=#2.5=", "0.2", 100, 2.5f, 0},
      {"#100=#2.5=#20=", "1.0", 100, 2.5f, 20},
      {"#100=#0.04=", "1.0", 100, 0, 0},
      {"#0.4=", "1.0", 0, 0, 0},
      {"#100=#45=", "0.2", 100, 30, 0},
      {"#100=#2.5|", "-", 100, 2.5f, 0},
  };
  for (const walkcase& c : CASES) {
    pageharness m;
    Open(m);
    ASSERT_EQ(Editing(m), "0.0");
    m.Type(c.pszKeys);
    EXPECT_EQ(Editing(m), c.sEditing) << c.pszKeys;
    const cfgportion& p = vCfgSetting.GetPortion(0);
    EXPECT_FLOAT_EQ(p.m_fPour, c.fPour) << c.pszKeys;
    EXPECT_FLOAT_EQ(p.m_fSettle, c.fSettle) << c.pszKeys;
    EXPECT_FLOAT_EQ(p.m_fTopoff, c.fTopoff) << c.pszKeys;
    // The page shows what it stored.
    EXPECT_FLOAT_EQ(Page().GetSub(0).GetEdit(0).GetValue(), c.fPour) << c.pszKeys;
    EXPECT_FLOAT_EQ(Page().GetSub(0).GetEdit(1).GetValue(), c.fSettle) << c.pszKeys;
    EXPECT_EQ(Page().GetSub(0).GetEdit(1).GetState() == cmnctl::EDIT_DISABLED, c.fPour < 0.5f) << c.pszKeys;
    EXPECT_EQ(Page().GetSub(0).GetEdit(2).GetState() == cmnctl::EDIT_DISABLED, c.fPour < 0.5f || c.fSettle < 0.05f)
        << c.pszKeys;
  }
}

// "Disable" switches the open size off and opens the next enabled one,
// wrapping; a tap on the faded cup switches it on again with its pour in
// the keypad; with every size off nothing opens.
TEST(PortionsPage, SizesAreSwitchedOffAndOn) {
  pageharness m;
  vCfgSetting.SetPortionEnabled(1, false);
  Open(m);
  m.Type("#100=#0=");  // size 0 to its end: size 1 is off, size 2 opens
  EXPECT_EQ(Open(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(Editing(m), "2.0");
  m.Type("=#0=");
  EXPECT_EQ(Editing(m), "3.0");
  PressDisable(m);
  EXPECT_FALSE(vCfgSetting.IsPortionEnabled(3));
  EXPECT_EQ(Open(), (std::vector<bool>{true, false, false, false}));
  m.Tap(&Page().GetSub(1));
  EXPECT_TRUE(vCfgSetting.IsPortionEnabled(1));
  EXPECT_EQ(Open(), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(Editing(m), "1.0");
  for (uint32_t i = 0; i < PORTION_SIZES; ++i) vCfgSetting.SetPortionEnabled(i, false);
  navtrail::BackTo(0);
  navtrail::GoTo(pageid::PORTIONS);
  m.Frame(2);
  EXPECT_EQ(Open(), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(m.Shows("pages/portions-all-off"));
}

// In ounces the volumes show 2 decimals up to 9999 ml; the settle time
// stays in seconds with 1 decimal.
TEST(PortionsPage, OuncesAndSeconds) {
  pageharness m;
  vCfgSetting.SetVolumeUnit(1);
  Open(m);
  const portionpgsub& s = Page().GetSub(0);
  cmnctl::numedit& pour = Page().GetSub(0).GetEdit(0);
  EXPECT_EQ(pour.GetDecimals(), 2u);
  EXPECT_NEAR(pour.GetMaximum(), 9999 * 0.033814024f, 0.01f);
  EXPECT_NEAR(pour.GetValue(), 248 * 0.033814024f, 0.001f);
  EXPECT_EQ(Page().GetSub(0).GetEdit(1).GetDecimals(), 1u);
  EXPECT_FLOAT_EQ(Page().GetSub(0).GetEdit(1).GetMaximum(), 30.0f);
  m.Type("#10=");
  EXPECT_NEAR(vCfgSetting.GetPortion(0).m_fPour, 295.7353f, 0.01f);
  EXPECT_FALSE(s.IsDisabled());
}

TEST(PortionsPage, Looks) {
  pageharness m;
  vCfgSetting.SetPortionEnabled(3, false);
  Open(m);
  m.Type("#100=");
  m.Frame();
  EXPECT_TRUE(m.Shows("pages/portions-settle"));
}

}  // namespace
