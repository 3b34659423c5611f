// The sold-out handling page as crew use it: each valve's picture and name,
// the override chosen on its drop-down and what it does at once, and the
// way to the sensor matrix for technicians only.
#include "pages/soldoutpg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cfgvalve.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "so.h"
#include "support/pageharness.h"
#include "winman/notifycode.h"

namespace {

soldoutpg& Page() {
  return *static_cast<soldoutpg*>(static_cast<pagedefault*>(pages::GetPage(pageid::SOLDOUT))->GetScreen());
}

void Open(pageharness& m, uint32_t uUser) {
  m.LogIn(uUser);
  navtrail::GoTo(pageid::SOLDOUT);
  m.Frame();
}

void Choose(pageharness& m, uint32_t uTile, uint32_t uOption) {
  m.Tap(static_cast<int32_t>(uTile));
  m.Tap(Page().GetChoice(uTile).GetRadio().GetOption(uOption));
  m.Frame();
}

// The sample machine's ten valves fill ten tiles: two waters, six brands,
// two flavours; the last two tiles are hidden and three rows need no
// scroll bar. A brand valve without its brand is "Unused".
TEST(SoldOutPage, TilesShowTheValves) {
  pageharness m;
  vCfgSetting.GetValve(7).SetSyrup(-1);
  Open(m, pageuser::CREW);
  std::vector<std::string> v;
  for (uint32_t i = 0; i < SOLDOUT_TILES; ++i) {
    const cmnctl::txtlabel& name = Page().GetName(i);
    v.push_back(name.IsVisible() ? std::string(name.GetText().ToUtf8().c_str()) : "(hidden)");
    EXPECT_EQ(Page().GetChoice(i).IsVisible(), name.IsVisible()) << i;
  }
  EXPECT_EQ(v, (std::vector<std::string>{"Carbonated Water", "Still Water", "Cola", "Diet Cola", "Lemon-Lime", "Orange",
                                         "Root Beer", "Unused", "Cherry", "Vanilla", "(hidden)", "(hidden)"}));
  EXPECT_FALSE(Page().GetScroll().IsVisible());
  EXPECT_TRUE(m.Shows("pages/soldout-crew"));
}

// "Out" takes the valve out of service at once and "Auto" gives it back to
// its sensor; choosing the stored option changes nothing.
TEST(SoldOutPage, TheOverrideHoldsAtOnce) {
  struct choicecase {
    uint32_t uOption;
    int32_t iStored;
    bool bSoldOut;
  } const CASES[] = {
      {2, cfgvalve::SO_OUT, true},
      {1, cfgvalve::SO_READY, false},
      {0, cfgvalve::SO_AUTO, false},
  };
  pageharness m;
  Open(m, pageuser::CREW);
  for (const choicecase& c : CASES) {
    Choose(m, 4, c.uOption);
    EXPECT_EQ(vCfgSetting.GetValve(4).GetManagerSO(), c.iStored) << c.uOption;
    EXPECT_EQ(so::IsValveSoldOut(4), c.bSoldOut) << c.uOption;
    EXPECT_EQ(Page().GetChoice(4).GetSelection(), c.uOption);
  }
}

// Only a technician reaches the sensor matrix; the trail stays as it was.
TEST(SoldOutPage, SensorsAreForTechnicians) {
  struct usercase {
    uint32_t uUser;
    uint32_t uState;
    uint32_t uPage;
  } const CASES[] = {
      {pageuser::CREW, BTN_DISABLED, pageid::SOLDOUT},
      {pageuser::TECHNICIAN, BTN_NORMAL, pageid::SOMATRIX},
  };
  for (const usercase& c : CASES) {
    pageharness m;
    Open(m, c.uUser);
    EXPECT_EQ(Page().GetSensorsBtn().GetState(), c.uState);
    Page().OnNotify(nullptr, notifycode::CLICK, SOLDOUT_SENSORS_ID, 0);
    m.Frame();
    EXPECT_EQ(m.Current(), pages::GetPage(c.uPage)) << c.uUser;
    EXPECT_EQ(vNavTrail.GetDepth(), 1u);
  }
}

}  // namespace
