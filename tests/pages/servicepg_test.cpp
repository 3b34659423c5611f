// The maintenance page as a technician uses it on a machine of thirteen
// valves, against the simulated controller: the tiles, purges on four
// slots, a held dispense, the ways into calibration and the solenoid test.
#include "pages/servicepg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctlsim/controller.h"
#include "dispctllib/ctl.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"
#include "winman/notifycode.h"

namespace {

// Valves of tests/fixtures/pages/machine-mixed.
enum { W1, W2, W3, B1, B2, B3, F1, B4, X1, B5, F2, W4, B6 };

constexpr uint32_t N = BTN_NORMAL, L = BTN_HIGHLIGHT, D = BTN_DISABLED, H = BTN_HIDDEN;

servicepg& Service() {
  return *static_cast<servicepg*>(static_cast<pagedefault*>(pages::GetPage(pageid::SERVICE))->GetScreen());
}

struct maintenance {
  pageharness m{pagemachine{nullptr, "pages/machine-mixed", true}};
  maintenance() {
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::SERVICE);
    m.Frame();
  }
  void TapTile(uint32_t t) { m.Tap(&Service().GetTile(t).GetButton()); }
  void Task(uint32_t uTask) { m.Tap(Service().GetTask().GetOption(uTask)); }
  std::vector<uint32_t> Buttons() {
    std::vector<uint32_t> v;
    for (uint32_t t = 0; t < SERVICE_TILE_COUNT; ++t) v.push_back(Service().GetTile(t).GetButton().GetState());
    return v;
  }
  // The module lists of the dispenses the controller was asked for.
  std::vector<std::vector<int>> Dispenses() {
    std::vector<std::vector<int>> v;
    for (const ctlsim::rxframe& f : m.Ctl().Received()) {
      if (f.nCmd != 5) continue;
      std::vector<int> mods;
      for (int k = 0; k < 7; ++k)
        if ((f.payload[7] >> k) & 1) mods.push_back(f.payload[k]);
      v.push_back(mods);
    }
    return v;
  }
  size_t Stops() { return m.Ctl().CountCommand(6); }
};

std::string Text(const cmnctl::txtlabel& l) { return l.GetText().ToUtf8().c_str(); }

TEST(MaintenancePage, TilesShowEachValveAndScrollByRows) {
  maintenance t;
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"Maintenance");
  EXPECT_TRUE(Service().GetScroll().IsVisible());
  struct tilecase {
    uint32_t uTile;
    const char* pszName;
    const char* pszValve;
    const char* pszRatio;
    const char* pszWater;
  } const CASES[] = {
      {W1, "Carbonated Water", "W1", "", ""}, {W2, "Still Water", "W2", "", ""},
      {B1, "Cola", "B1", "5.00:1", "Carb"},   {B3, "Orange", "B3", "", "PreMix"},
      {F1, "Cherry", "F1", "20.00:1", ""},    {X1, "N/A", "X1", "", ""},
      {B5, "Unused", "B5", "", ""},
  };
  for (const tilecase& c : CASES) {
    valvetile& tile = Service().GetTile(c.uTile);
    EXPECT_EQ(Text(tile.GetName()), c.pszName) << c.uTile;
    EXPECT_EQ(Text(tile.GetValveLabel()), c.pszValve) << c.uTile;
    EXPECT_EQ(Text(tile.GetRatio()), c.pszRatio) << c.uTile;
    EXPECT_EQ(Text(tile.GetWater()), c.pszWater) << c.uTile;
  }
  // Row 1: tiles 0 to 8 show valves 4 to 12, the rest are hidden; the
  // buttons follow the valves shown (tile 4 is the unused valve X1).
  Service().GetScroll().SetPos(1);
  t.m.Frame();
  EXPECT_EQ(Text(Service().GetTile(0).GetValveLabel()), "B2");
  EXPECT_EQ(Text(Service().GetTile(8).GetValveLabel()), "B6");
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{N, N, N, N, D, N, N, N, N, H, H, H}));
  EXPECT_FALSE(Service().GetTile(9).IsShown());
}

TEST(MaintenancePage, FourPurgesTakeTheFourSlots) {
  maintenance t;
  for (uint32_t v : {W1, W2, B1, F1}) t.TapTile(v);
  t.m.Wait(100);
  EXPECT_EQ(t.Dispenses(), (std::vector<std::vector<int>>{{W1}, {W2}, {B1}, {F1}}));
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(t.m.Ctl().Slot(k).bBusy, true) << k;
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{L, L, D, L, D, D, L, D, D, D, D, D}));
  EXPECT_EQ(Service().GetTest().GetState(), D);
  // Reloaded pictures refresh the tiles but not what the buttons say.
  pages::PostEvent(pageid::SERVICE, notifycode::IMAGES, IMGCAT_MENU, 0);
  t.m.Frame();
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{L, L, D, L, D, D, L, D, D, D, D, D}));
  // A tap on a purging valve stops it; its slot is free once the
  // controller reports it idle.
  t.TapTile(W2);
  t.m.Wait(300);
  EXPECT_FALSE(t.m.Ctl().Slot(1).bBusy);
  EXPECT_EQ(Service().GetSlotValve(1), -1);
  EXPECT_EQ(t.Buttons(), (std::vector<uint32_t>{L, N, N, L, N, N, L, N, D, N, N, N}));
  // A task change while valves pour stops them all and keeps the task.
  t.Task(SERVICE_CALIBRATE);
  t.m.Wait(300);
  EXPECT_EQ(Service().GetTask().GetSelection(), static_cast<uint32_t>(SERVICE_PURGE));
  for (uint32_t k = 0; k < 4; ++k) EXPECT_FALSE(t.m.Ctl().Slot(k).bBusy) << k;
  EXPECT_EQ(Service().GetTest().GetState(), N);
}

TEST(MaintenancePage, PurgingLooksSo) {
  maintenance t;
  t.TapTile(B1);
  t.TapTile(F1);
  t.m.Wait(100);
  EXPECT_TRUE(t.m.Shows("pages/maintenance-purging"));
}

TEST(MaintenancePage, HeldDispensePoursTheValveWithItsWaterUntilReleased) {
  maintenance t;
  t.Task(SERVICE_DISPENSE);
  EXPECT_TRUE(Service().GetTile(B1).GetButton().IsHoldMode());
  const rect r = Service().GetTile(B1).GetButton().GetScreenRect();
  t.m.Ui().Press(r.x + static_cast<int>(r.w) / 2, r.y + static_cast<int>(r.h) / 2);
  t.m.Wait(800);
  EXPECT_EQ(t.Dispenses(), (std::vector<std::vector<int>>{{W1, B1}}));
  EXPECT_EQ(Service().GetSlotValve(0), B1);
  EXPECT_EQ(Service().GetTile(B1).GetButton().GetState(), L);
  t.m.Ui().Lift();
  t.m.Wait(300);
  EXPECT_GE(t.Stops(), 1u);
  EXPECT_FALSE(t.m.Ctl().Slot(0).bBusy);
  EXPECT_EQ(Service().GetSlotValve(0), -1);
  EXPECT_EQ(t.Dispenses().size(), 1u);
}

TEST(MaintenancePage, CalibrateOpensThePageOfTheValvesTechnology) {
  struct calcase {
    uint32_t uValve;
    uint32_t uPage;
  } const CASES[] = {{W1, pageid::CAL}, {B2, pageid::CONDITION}, {B4, pageid::CALQZR}, {X1, pageid::SERVICE}};
  for (const calcase& c : CASES) {
    maintenance t;
    t.Task(SERVICE_CALIBRATE);
    t.TapTile(c.uValve);
    EXPECT_EQ(t.m.Current(), pages::GetPage(c.uPage)) << c.uValve;
    if (c.uPage != pageid::SERVICE) {
      EXPECT_EQ(pages::GetCurrentValve(), static_cast<int>(c.uValve));
    }
  }
}

// Module 0 open, 1 short, B2's two solenoids (4, 5) one of each; B6 sits
// on board 1, which the one-board machine does not have.
TEST(MaintenancePage, SolenoidTestShowsEachValvesSolenoids) {
  maintenance t;
  t.m.Ctl().aFaultMaps[0] = 0x01 | 0x10;
  t.m.Ctl().aFaultMaps[32] = 0x02 | 0x20;
  t.m.Ctl().uProbeMs = 500;
  t.m.Tap(SERVICE_TEST_ID);
  t.m.Wait(100);
  EXPECT_EQ(Service().GetTest().GetState(), L);
  EXPECT_EQ(Text(*Service().GetTile(B1).GetSolenoidLabel()), "Testing");
  t.m.Wait(1000);
  EXPECT_EQ(Service().GetTest().GetState(), N);
  struct solcase {
    uint32_t uTile;
    const char* pszText;
  } const CASES[] = {{W1, "Open"}, {W2, "Short"}, {W3, "OK"}, {B2, "Both"}, {B1, "OK"}};
  for (const solcase& c : CASES) EXPECT_EQ(Text(*Service().GetTile(c.uTile).GetSolenoidLabel()), c.pszText) << c.uTile;
  EXPECT_TRUE(t.m.Shows("pages/maintenance-solenoids"));
  Service().GetScroll().SetPos(1);
  t.m.Frame();
  EXPECT_EQ(Text(*Service().GetTile(8).GetSolenoidLabel()), "N/C");
}

TEST(MaintenancePage, LeavingStopsEverySlot) {
  maintenance t;
  t.TapTile(W1);
  t.TapTile(W2);
  t.m.Wait(100);
  t.m.Tap(t.m.Crumb(0));
  t.m.Wait(300);
  EXPECT_EQ(t.m.Current(), pages::GetPage(pageid::MENU));
  for (uint32_t k = 0; k < 4; ++k) EXPECT_FALSE(t.m.Ctl().Slot(k).bBusy) << k;
}

}  // namespace
