// The valve configuration page as a technician uses it: the brand or
// flavour picked from the thumbnails, the water kind and the ratio, each
// written to the valve at once; which thumbnails are asked of the image
// library while scrolling; and a page that goes away while one loads.
#include "pages/vconfpg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/filesys.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cfgvalve.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "pages/scrnman.h"
#include "support/pageharness.h"
#include "winman/notifycode.h"

namespace {

// Valves of tests/fixtures/pages/machine-mixed.
enum { W1, W2, W3, B1, B2, B3, F1, B4, X1, B5, F2, W4, B6 };

vconfpg& Conf() {
  return *static_cast<vconfpg*>(static_cast<pagedefault*>(pages::GetPage(pageid::VCONF))->GetScreen());
}

std::string Text(const widestr& ws) { return ws.ToUtf8().c_str(); }

struct valveconf {
  pageharness m{pagemachine{nullptr, "pages/machine-mixed", false}};
  // Syrups the page asked the image library for, in order.
  std::vector<int32_t> vRequested;
  int32_t iLastPending = -1;

  // bMore: more flavours, and for a brand valve more brands.
  explicit valveconf(int32_t iValve, bool bMore = false) {
    if (bMore) {
      EXPECT_TRUE(m.Root().InstallFixture("pages/more-flavours.xml", "/var/quorlo/flavors/more-flavours.xml"));
      EXPECT_TRUE(vFlavorDb.LoadPackage(FSDIR_FLAVORS, L"more-flavours.xml", false));
      EXPECT_TRUE(m.Root().InstallFixture("pages/more-brands.xml", "/var/quorlo/brands/more-brands.xml"));
      EXPECT_TRUE(vBrandDb.LoadPackage(FSDIR_BRANDS, L"more-brands.xml", false));
    }
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::CONFIG);
    m.Frame();
    pages::SetCurrentValve(iValve);
    navtrail::GoTo(pageid::VCONF);
    Frame();
  }
  // One frame and one pass of the image library, as the main loop runs them.
  void Frame() {
    m.Frame();
    images::Tick();
    const int32_t p = Conf().GetPendingSyrup();
    if (p >= 0 && p != iLastPending) vRequested.push_back(p);
    iLastPending = p;
  }
  // Frames until every thumbnail shown is loaded (the loader thread is
  // given real time; a limit stops a hung test).
  bool Settle() {
    for (int i = 0; i < 5000; ++i) {
      Frame();
      bool bDone = Conf().GetPendingSyrup() < 0;
      for (uint32_t c = 0; c <= VCONF_CELL_COUNT && bDone; ++c) bDone = Conf().GetLoaded(c) == Conf().GetWanted(c);
      if (bDone) return true;
      usleep(1000);
    }
    return false;
  }
  void TapCell(uint32_t i) {
    const rect r = Conf().GetCellImage(i).GetScreenRect();
    m.TapAt(r.x + 50, r.y + 50);
  }
  uint32_t CategoryOption(const wchar_t* pszName) {
    for (uint32_t k = 0; k < Conf().GetCategory().GetOptionCount(); ++k)
      if (Conf().GetCategory().GetOptionText(k) == widestr(pszName)) return k;
    ADD_FAILURE() << "no category";
    return 0;
  }
  std::vector<int32_t> Wanted(uint32_t n) {
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < n; ++i) v.push_back(Conf().GetWanted(i));
    return v;
  }
};

// B1 pours cola with carbonated water (W1 and W2 are its FCV waters).
TEST(ValveConfigPage, BrandWaterAndRatioAreWrittenAtOnce) {
  valveconf t(B1);
  EXPECT_EQ(Text(vNavTrail.GetTopPanel()->GetTitle().GetText()), "Valve B1");
  EXPECT_EQ(Text(Conf().GetName().GetText()), "Cola");
  EXPECT_TRUE(Conf().GetWater().IsVisible());
  EXPECT_EQ(Text(Conf().GetWater().GetFace().GetText()), "Carb");
  EXPECT_EQ(Text(Conf().GetNoIce().GetText()), "No Ice\r\n5.20:1");
  EXPECT_EQ(Text(Conf().GetIce().GetText()), "Ice\r\n4.60:1");
  ASSERT_TRUE(t.Settle());
  // The Colas show cola and diet cola; choosing diet cola takes its
  // thumbnail for the valve image at once.
  t.m.Tap(Conf().GetCategory().GetOption(t.CategoryOption(L"Colas")));
  ASSERT_TRUE(t.Settle());
  const int32_t iDiet = vBrandDb.FindById(L"diet-cola");
  EXPECT_EQ(t.Wanted(3), (std::vector<int32_t>{vBrandDb.FindById(L"cola"), iDiet, -1}));
  EXPECT_FALSE(Conf().GetCellImage(2).IsVisible());
  t.TapCell(1);
  EXPECT_EQ(vCfgSetting.GetValve(B1).GetSyrup(), iDiet);
  EXPECT_EQ(Text(Conf().GetName().GetText()), "Diet Cola");
  EXPECT_EQ(Conf().GetLoaded(VCONF_CELL_COUNT), iDiet);
  // Still water, then the ice ratio of diet cola.
  t.m.Tap(VCONF_WATER_ID);
  t.m.Tap(Conf().GetWater().GetRadio().GetOption(0));
  EXPECT_EQ(vCfgSetting.GetValve(B1).GetWater(), CFG_WATER_NCARB);
  t.m.Tap(VCONF_ICE_ID);
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(B1).GetRatio(), 4.6f);
  EXPECT_FLOAT_EQ(Conf().GetRatio().GetValue(), 4.6f);
  // "No brand" clears the valve and hides water and ratio.
  t.m.Tap(Conf().GetCategory().GetOption(0));
  t.TapCell(0);
  EXPECT_EQ(vCfgSetting.GetValve(B1).GetSyrup(), -1);
  EXPECT_EQ(Text(Conf().GetName().GetText()), "Unused");
  EXPECT_FALSE(Conf().GetWater().IsVisible());
  EXPECT_FALSE(Conf().GetRatio().IsVisible());
}

// Another category starts at its first row, the scroll bar with it.
TEST(ValveConfigPage, ACategoryStartsAtItsFirstRow) {
  valveconf t(B1, true);
  t.m.Tap(Conf().GetCategory().GetOption(t.CategoryOption(L"Ales")));
  EXPECT_EQ(Conf().GetScroll().GetTotal(), 5u);
  Conf().GetScroll().SetPos(1);
  t.Frame();
  EXPECT_EQ(Text(Conf().GetCellLabel(0).GetText()), "Ale 05");
  t.m.Tap(Conf().GetCategory().GetOption(t.CategoryOption(L"Berries")));
  EXPECT_EQ(Conf().GetScroll().GetTotal(), 5u);
  EXPECT_EQ(Conf().GetScroll().GetPos(), 0u);
  EXPECT_EQ(Text(Conf().GetCellLabel(0).GetText()), "Berry 01");
  // The next row is the second one.
  Conf().GetScroll().SetPos(Conf().GetScroll().GetPos() + 1);
  t.Frame();
  EXPECT_EQ(Text(Conf().GetCellLabel(0).GetText()), "Berry 05");
}

TEST(ValveConfigPage, TheChooserLooksSo) {
  valveconf t(B1);
  t.m.Tap(Conf().GetCategory().GetOption(t.CategoryOption(L"Colas")));
  ASSERT_TRUE(t.Settle());
  EXPECT_TRUE(t.m.Shows("pages/valve-config-chooser"));
}

// B3 is a premix brand: it keeps its water choice, without a ratio.
TEST(ValveConfigPage, APremixBrandShowsTheWaterButNoRatio) {
  valveconf t(B3);
  EXPECT_TRUE(Conf().GetWater().IsVisible());
  EXPECT_EQ(Text(Conf().GetWater().GetFace().GetText()), "PreMix");
  EXPECT_FALSE(Conf().GetRatio().IsVisible());
  EXPECT_EQ(Conf().GetIce().GetState(), BTN_HIDDEN);
}

// The ratio typed on the keypad: Enter stores it and brings the chooser
// back; closing the keypad stores it and leaves the chooser away until
// an ice button is used.
TEST(ValveConfigPage, TypingARatioHidesTheChooserUntilItIsCommitted) {
  valveconf t(F1);
  EXPECT_FALSE(Conf().GetCategory().IsVisible());
  t.m.Tap(VCONF_RATIO_ID);
  EXPECT_TRUE(Conf().IsPanelHidden());
  EXPECT_FALSE(Conf().GetPanel().IsVisible());
  t.m.Type("#15=");
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(F1).GetRatio(), 15.0f);
  EXPECT_FALSE(Conf().IsPanelHidden());
  t.m.Tap(VCONF_RATIO_ID);
  t.m.Type("#99|");
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(F1).GetRatio(), 30.0f);  // the flavour limit
  EXPECT_TRUE(Conf().IsPanelHidden());
  t.m.Tap(VCONF_NO_ICE_ID);
  EXPECT_FALSE(Conf().IsPanelHidden());
  EXPECT_FLOAT_EQ(vCfgSetting.GetValve(F1).GetRatio(), 20.0f);  // cherry's own
}

// Twenty-nine flavour cells, eight rows, four shown. Thumbnails are asked
// for one at a time once the user is idle; a scroll by one row asks only
// for the row that came into view, a jump of three rows for every cell.
TEST(ValveConfigPage, ThumbnailsAreAskedForOnlyWhenNotShownBefore) {
  valveconf t(F1, true);
  EXPECT_EQ(Conf().GetScroll().GetTotal(), 8u);
  ASSERT_TRUE(t.Settle());
  // The valve image first (cherry, which its cell then shares), then the
  // cells in order; "no flavour" is no image.
  const int32_t iCherry = vFlavorDb.FindById(L"cherry");
  std::vector<int32_t> vFirst{iCherry};
  for (int32_t w : t.Wanted(16))
    if (w >= 0 && w != iCherry) vFirst.push_back(w);
  EXPECT_EQ(t.vRequested, vFirst);
  struct scrollcase {
    uint32_t uRow;
    std::vector<uint32_t> vCells;  // the cells asked for, in order
    uint32_t uShown;
  } const CASES[] = {
      {1, {12, 13, 14, 15}, 16},
      {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 13},
      {3, {0, 1, 2, 3}, 16},
  };
  for (const scrollcase& c : CASES) {
    t.vRequested.clear();
    Conf().GetScroll().SetPos(c.uRow);
    t.Frame();
    EXPECT_EQ(Conf().GetPendingSyrup(), -1) << c.uRow;  // the scroll made the user busy
    ASSERT_TRUE(t.Settle());
    std::vector<int32_t> vWant;
    for (uint32_t i : c.vCells) vWant.push_back(Conf().GetWanted(i));
    EXPECT_EQ(t.vRequested, vWant) << c.uRow;
    for (uint32_t i = 0; i < VCONF_CELL_COUNT; ++i)
      EXPECT_EQ(Conf().GetCellImage(i).IsVisible(), i < c.uShown) << c.uRow << " cell " << i;
  }
}

// A page that goes away while a thumbnail loads into it: the load is
// waited for and dropped, and the library takes the next request.
TEST(ValveConfigPage, APageDestroyedWhileAThumbnailLoadsIsNotWrittenAfterwards) {
  valveconf t(W1);
  pages::SetCurrentValve(F1);
  vconfpg* p = new vconfpg(scrnman::Get(0));
  p->OnNotify(nullptr, notifycode::SHOWN, 0, 0);
  t.m.Wait(200);
  p->Tick();
  EXPECT_EQ(p->GetPendingSyrup(), vFlavorDb.FindById(L"cherry"));
  delete p;
  gfxdc target;
  imgrequest next;
  next.pTarget = &target;
  EXPECT_TRUE(images::RequestImage(IMGCAT_FLAVOR_MENUGFX, static_cast<uint32_t>(vFlavorDb.FindById(L"vanilla")), next));
  for (int i = 0; i < 5000 && !next.bDone; ++i) {
    images::Tick();
    if (!next.bDone) usleep(1000);
  }
  EXPECT_TRUE(next.bDone);
}

}  // namespace
