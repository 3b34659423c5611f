// A customer's presses on the customer screen against the real pour tracker
// over the in-process simulated controller, on the fake clock.
#include "pages/uicustomer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "cfgtestenv.h"
#include "cmnctl/screenman.h"
#include "datalog.h"
#include "dloglink.h"
#include "lighting.h"
#include "linux/gpio.h"
#include "linux/linuxsyscfg.h"
#include "linux/pwm.h"
#include "sysfs/fakesysfs.h"
#include "pour.h"
#include "so.h"
#include "support/ctlharness.h"
#include "support/galharness.h"
#include "support/pagesrec.h"
#include "support/pourmachine.h"
#include "support/uiimages.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

using notifycode::CLICK;
using notifycode::HOLD;
using notifycode::RELEASE;

// Valve indices of conf-pour.xml.
enum : uint32_t { W1 = 0, W2 = 1, W3 = 2, B1 = 3, B2 = 4, B3 = 5, F1 = 6, F2 = 7, B4 = 8 };

// The pour machine: water buttons soda and water, brands B1 to B4, two
// flavours that B1 and B2 offer and B3 and B4 do not; a customer page built
// from a fixture ui.xml.
struct bench {
  ctlharness h;
  galharness gal;
  tmproot root;
  std::string sName = UniqueSocketName();
  std::unique_ptr<uiimages> pImages;
  std::unique_ptr<cmnctl::screenman> pMan;
  uiphrases phrases;
  controlstack page{nullptr, false, rect{0, 0, 1024, 768}};
  controlstack stack1{&page, false, rect{0, 0, 1024, 768}};
  controlstack stack2{&page, false, rect{0, 0, 1024, 768}};
  std::unique_ptr<uibuild> pBuild;
  std::unique_ptr<uicustomer> pCust;

  // The brand valves listed take a water choice (the xcarb flag).
  explicit bench(const char* pszUi, std::initializer_list<uint32_t> waterChoiceBrands = {}) {
    LoadPourMachine(root, sName);
    for (uint32_t uBrand : {B1, B2})
      for (uint32_t uFlavor : {F1, F2}) vCfgSetting.GetValve(uBrand).SetFlavorValve(uFlavor, true);
    for (uint32_t uBrand : waterChoiceBrands) vCfgSetting.GetValve(uBrand).SetXcarb(true);
    EXPECT_TRUE(h.StartUp());
    h.Run(300);
    h.sim.ClearLog();
    pImages.reset(new uiimages(&root));
    pImages->Start();
    pMan.reset(new cmnctl::screenman(TestScrnDesc(), 0));
    pBuild.reset(new uibuild(pMan.get(), &page, &stack1, &stack2, uilayoutpage{nullptr, nullptr}));
    pBuild->Load(widestr::FromUtf8((std::string(QUORLO_FIXTURES "/ui/") + pszUi).c_str()).c_str());
    EXPECT_TRUE(pBuild->IsLoaded());
    pCust.reset(new uicustomer(pBuild.get()));
    pagesrec::Clear();
  }
  ~bench() {
    pCust.reset();
    pBuild.reset();
    datalog::Shutdown();
    datalog::SocketClose();
    datalog::SetSocketName(nullptr);
    cfgsyrupseam::Reset();
  }
  // Main-loop passes: the page's tick, then the tracker, for uMs.
  void Run(uint32_t uMs) {
    h.RunUntil(
        [&] {
          pCust->Tick();
          pour::Tick();
          return false;
        },
        uMs);
  }
  bool UntilIdle(uint32_t uMaxMs) {
    return h.RunUntil(
        [&] {
          pCust->Tick();
          pour::Tick();
          return pour::IsIdle();
        },
        uMaxMs);
  }
  size_t Starts() const { return h.FramesOf(5).size(); }
  uint32_t State() const { return pCust->Sel().m_uState; }
  void Press(int iCode, int32_t iId, int iArg2 = 0) { pCust->OnButton(iCode, iId, iArg2); }
  // The modules of the last dispense started on slot 0.
  std::vector<int> Modules() const { return std::vector<int>(h.sim.Slot(0).aModules, h.sim.Slot(0).aModules + 7); }
  // A valve runs out, or comes back, as its manual sold-out state says.
  void SoldOut(uint32_t uValve, bool bOut) {
    vCfgSetting.GetValve(uValve).SetManagerSO(bOut ? cfgvalve::SO_OUT : cfgvalve::SO_READY);
    so::UpdateSoldOut();
    pCust->OnSoldOut();
  }
};

// A press as the buttons send it: a tap, or a hold with the click it
// brings and later its release.
struct press {
  int iCode;
  int32_t iId;
  int iArg2;
};
const press TAP_B1 = {CLICK, 100, 0};

TEST(UiCustomer, PortionPourStartsAtOnceAndReturnsWhenDone) {
  bench b("ui-pour.xml");
  b.Press(CLICK, 100);  // B1 after the two water buttons: selection 3
  EXPECT_EQ(b.pCust->Sel().m_uSelection, 3u);
  EXPECT_EQ(b.State(), 19u);
  b.Press(CLICK, 300);
  EXPECT_EQ(b.State(), 20u);
  b.Press(CLICK, 401);  // medium
  EXPECT_EQ(b.State(), 27u);
  EXPECT_EQ(b.pCust->GetPourKind(), 2u);
  EXPECT_FALSE(pour::IsIdle());
  b.Run(1000);
  ASSERT_EQ(b.Starts(), 1u);
  const ctlsim::slotsim& s = b.h.sim.Slot(0);
  EXPECT_GT(s.fAmount, 0.0f);
  // A second size while pouring is refused and shows no active size.
  b.Press(CLICK, 402);
  EXPECT_EQ(b.State(), 27u);
  // The same size again stops the portion.
  b.Press(CLICK, 401);
  EXPECT_EQ(b.State(), 20u);
  EXPECT_EQ(b.pCust->GetPourKind(), 0u);
  ASSERT_TRUE(b.UntilIdle(5000));
  b.pCust->OnPourDone();
  EXPECT_EQ(b.State(), 20u);
}

TEST(UiCustomer, PourButtonPoursWhileHeldAndCancelStops) {
  bench b("ui-pour.xml");
  b.Press(CLICK, 200);  // soda water button: selection 1
  EXPECT_EQ(b.State(), 7u);
  b.Press(HOLD, 406);
  EXPECT_EQ(b.State(), 14u);
  EXPECT_TRUE(b.pCust->IsPourRequested());
  b.Run(1000);
  EXPECT_FALSE(b.pCust->IsPourRequested());
  EXPECT_EQ(b.Starts(), 1u);
  b.Press(RELEASE, 406);
  EXPECT_EQ(b.State(), 7u);
  EXPECT_TRUE(b.UntilIdle(5000));
  // Deselecting the water and a cancel with nothing pouring.
  b.Press(CLICK, 200);
  EXPECT_EQ(b.State(), 1u);
  b.Press(CLICK, 405);
  EXPECT_EQ(b.State(), 1u);
}

TEST(UiCustomer, AHeldPourStartsOncePerHold) {
  bench b("ui-pour-held.xml");
  b.Press(HOLD, 100);
  EXPECT_EQ(b.State(), 22u);
  b.Run(1000);
  ASSERT_EQ(b.Starts(), 1u);
  // The tracker ends the pour by itself (dispense time-out) while the
  // finger stays down: no second pour.
  ASSERT_TRUE(b.UntilIdle(vCfgSetting.GetDispenseToTime() + 5000));
  b.Run(1000);
  EXPECT_EQ(b.Starts(), 1u);
  b.Press(RELEASE, 100);
  EXPECT_EQ(b.State(), 1u);
  // A new hold starts a new pour.
  b.Press(HOLD, 101);
  b.Run(1000);
  EXPECT_EQ(b.Starts(), 2u);
  b.Press(RELEASE, 101);
  EXPECT_TRUE(b.UntilIdle(5000));
}

TEST(UiCustomer, HeldPourWaitsForTheTrackerAndStartsOnce) {
  bench b("ui-pour-held.xml");
  // A pour runs already: the request waits for the tracker to be idle.
  pourportion portion = {20.0f, 0.0f, 0.0f};
  ASSERT_TRUE(pour::StartBrandPour(1, 0, &portion, 1));
  b.Press(HOLD, 100);
  b.Run(50);
  EXPECT_TRUE(b.pCust->IsPourRequested());
  ASSERT_TRUE(b.UntilIdle(30000));
  b.Run(1000);
  EXPECT_FALSE(b.pCust->IsPourRequested());
  size_t uStarts = b.Starts();
  b.Run(500);
  EXPECT_EQ(b.Starts(), uStarts);
  b.Press(RELEASE, 100);
  b.UntilIdle(5000);
}

TEST(UiCustomer, FiveSecondHoldPurgesTheBrandOrFlavour) {
  for (int32_t iId : {100, 300}) {
    bench b("ui-pour-purge.xml");
    b.Press(HOLD, iId);
    EXPECT_EQ(b.State(), 2u) << iId;
    b.Run(4900);
    EXPECT_EQ(b.Starts(), 0u) << iId;
    b.Run(300);
    EXPECT_EQ(b.Starts(), 1u) << iId;
    b.Run(1000);
    EXPECT_EQ(b.Starts(), 1u) << iId;
    b.Press(RELEASE, iId);
    EXPECT_EQ(b.State(), 1u) << iId;
    EXPECT_TRUE(b.UntilIdle(5000)) << iId;
  }
}

// The nozzle light on its PWM channel: idle 20 %, dispensing 100 %.
struct nozzle {
  const tmproot& root;
  explicit nozzle(const tmproot& r) : root(r) {
    const std::string sPwm = "/sys/class/backlight/nozzle/brightness";
    EXPECT_TRUE(sysfssim::MakeFile(sPwm));
    EXPECT_TRUE(root.WriteFile("/var/system.xml",
                               "<system><pwmlist><pwm><name>nozzle</name><brightness>" + sPwm +
                                   "</brightness><min>0</min><max>100</max></pwm></pwmlist>"
                                   "<platform><name>P</name><featureset/></platform></system>"));
    syscfg::Load();
    pwm::Open();
    vCfgSetting.SetLightLevel(1, 0, 20);
    vCfgSetting.SetLightLevel(1, 1, 100);
    lighting::SetState(0);
  }
  ~nozzle() {
    pwm::Close();
    syscfg::Free();
  }
  // What the light was set to since the last call.
  std::string Level() const {
    std::string s = root.ReadFile("/sys/class/backlight/nozzle/brightness");
    root.WriteFile("/sys/class/backlight/nozzle/brightness", "");
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());  // the writer's offset runs on
    return s;
  }
};

TEST(UiCustomer, LightsFollowThePour) {
  bench b("ui-pour.xml");
  nozzle n(b.root);
  EXPECT_EQ(n.Level(), "20");
  b.Press(CLICK, 100);
  b.Press(CLICK, 400);
  EXPECT_EQ(n.Level(), "100");
  ASSERT_TRUE(b.UntilIdle(60000));
  b.pCust->OnPourDone();
  EXPECT_EQ(n.Level(), "20");
  EXPECT_EQ(b.State(), 19u);  // back by the finished-pour column
}

TEST(UiCustomer, InvalidStateIsResetAndLogged) {
  bench b("ui-pour.xml");
  b.pCust->Sel().m_uState = 99;
  testing::internal::CaptureStdout();
  b.pCust->Tick();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid UI state 99\n");
  EXPECT_EQ(b.State(), 1u);
}

}  // namespace

namespace {

// A choice that completes its row says so, for the keyboard cursor to move
// on: a base chosen, and the second of two flavours ("maxflavsel" 2); the
// first flavour, a flavour dropped, a deselection and a hold do not.
TEST(UiCustomer, ACompletedRowIsAnswered) {
  bench b("ui-pour.xml");
  ASSERT_EQ(b.pBuild->GetDef().uMaxFlavorSel, 2u);
  struct presscase {
    int iCode;
    int32_t iId;
    int32_t iRow;
  };
  const presscase CASES[] = {
      {CLICK, 100, uicustomer::ROW_MAIN},     // B1 chosen
      {CLICK, 100, uicustomer::ROW_NONE},     // and dropped again
      {CLICK, 101, uicustomer::ROW_MAIN},     // B2
      {CLICK, 300, uicustomer::ROW_NONE},     // one flavour of two
      {CLICK, 301, uicustomer::ROW_FLAVORS},  // the second: the row is full
      {CLICK, 301, uicustomer::ROW_NONE},     // dropped
      {CLICK, 200, uicustomer::ROW_MAIN},     // switched to the soda water
      {HOLD, 406, uicustomer::ROW_NONE},
      {RELEASE, 406, uicustomer::ROW_NONE},
  };
  for (const presscase& c : CASES) EXPECT_EQ(b.pCust->OnButton(c.iCode, c.iId, 0), c.iRow) << c.iId << " " << c.iCode;
  b.UntilIdle(5000);
}

}  // namespace

namespace {

// A purge hold let go before its purge started was a tap: the brand or the
// flavour is chosen once the button is let go. Held to the purge, it
// purges and chooses nothing.
TEST(UiCustomer, APurgeHoldLetGoEarlyIsATap) {
  struct holdcase {
    int32_t iId;
    uint32_t uHeldMs;
    uint32_t uState;  // after the release
    uint32_t uPurges;
  };
  const holdcase CASES[] = {
      {100, 300, 19, 0},  // B1 chosen
      {100, 4900, 19, 0},
      {100, 5100, 1, 1},  // purged
      // A flavour alone cannot be chosen before a brand ("brandfirst"): the
      // tap does what a tap does, nothing.
      {300, 300, 1, 0},
      {300, 5100, 1, 1},
  };
  for (const holdcase& c : CASES) {
    SCOPED_TRACE(std::to_string(c.iId) + " held " + std::to_string(c.uHeldMs));
    bench b("ui-pour-purge.xml");
    b.Press(HOLD, c.iId);
    b.Press(CLICK, c.iId, 1);  // the click that a hold brings changes nothing
    EXPECT_EQ(b.State(), 2u);
    b.Run(c.uHeldMs);
    b.Press(RELEASE, c.iId);
    EXPECT_EQ(b.State(), c.uState);
    EXPECT_EQ(b.pCust->Sel().m_uSelection, c.uState == 19 ? 1u : 0u);
    EXPECT_EQ(b.pCust->Sel().m_uFlavorMask, 0u);
    EXPECT_EQ(b.Starts(), c.uPurges);
    EXPECT_TRUE(b.UntilIdle(5000));
  }
  // The chosen brand answers the main row, for the keyboard cursor.
  bench b("ui-pour-purge.xml");
  b.Press(HOLD, 101);
  EXPECT_EQ(b.pCust->OnButton(RELEASE, 101, 0), uicustomer::ROW_MAIN);
  EXPECT_EQ(b.pCust->Sel().m_uSelection, 2u);
}

// The button handlers never start what the settings forbid, whoever calls
// them: a flavour that the chosen brand's valve does not offer, nor a brand
// whose valve does not offer the flavour already chosen (B3 offers none),
// by a tap or by a hold that pours.
TEST(UiCustomer, NoFlavourGoesWithABaseThatDoesNotOfferIt) {
  struct combocase {
    const char* pszUi;
    std::vector<press> vPresses;
    uint32_t uState, uSelection, uMask;
    size_t uStarts;
  };
  const press TAP_F1 = {CLICK, 300, 0}, TAP_B3 = {CLICK, 102, 0};
  const combocase CASES[] = {
      {"ui-pour.xml", {TAP_B1, TAP_F1}, 20, 3, 1, 0},  // B1 offers F1
      {"ui-pour.xml", {TAP_B3, TAP_F1}, 19, 5, 0, 0},  // B3 does not
      // Switching from B1 with F1 to B3 drops the flavour ("brandfirst").
      {"ui-pour.xml", {TAP_B1, TAP_F1, TAP_B3}, 19, 5, 0, 0},
      {"ui-flavor-first.xml", {TAP_F1, TAP_B1}, 20, 1, 1, 0},
      {"ui-flavor-first.xml", {TAP_F1, TAP_B3}, 3, 0, 1, 0},
      {"ui-pour-held.xml", {TAP_F1, {HOLD, 100, 0}}, 23, 1, 1, 1},
      {"ui-pour-held.xml", {TAP_F1, {HOLD, 102, 0}}, 3, 0, 1, 0},
  };
  for (const combocase& c : CASES) {
    SCOPED_TRACE(std::string(c.pszUi) + " " + std::to_string(&c - CASES));
    bench b(c.pszUi);
    for (const press& p : c.vPresses) b.Press(p.iCode, p.iId, p.iArg2);
    b.Run(300);
    EXPECT_EQ(b.State(), c.uState);
    EXPECT_EQ(b.pCust->Sel().m_uSelection, c.uSelection);
    EXPECT_EQ(b.pCust->Sel().m_uFlavorMask, c.uMask);
    EXPECT_EQ(b.Starts(), c.uStarts);
    b.pCust->StopPour();
    EXPECT_TRUE(b.UntilIdle(5000));
  }
}

// The combined pour button 404: a tap cancels the portion that pours, a
// hold pours until it is let go, and the click that a hold brings does
// nothing more.
TEST(UiCustomer, TheCombinedPourButtonCancelsByTapAndPoursByHold) {
  struct combocase {
    const char* pszWhat;
    std::vector<press> vPresses;
    uint32_t uState;
    bool bPouring;
    size_t uStarts;
  };
  const press SIZE_S = {CLICK, 400, 0}, TAP_POUR = {CLICK, 404, 0}, HOLD_POUR = {HOLD, 404, 0},
              HOLD_CLICK = {CLICK, 404, 1}, LET_GO = {RELEASE, 404, 0};
  const combocase CASES[] = {
      {"a portion pours", {TAP_B1, SIZE_S}, 25, true, 1},
      {"a tap cancels it", {TAP_B1, SIZE_S, TAP_POUR}, 19, false, 1},
      {"a tap with nothing pouring does nothing", {TAP_B1, TAP_POUR}, 19, false, 0},
      {"a hold pours", {TAP_B1, HOLD_POUR, HOLD_CLICK}, 26, true, 1},
      {"until it is let go", {TAP_B1, HOLD_POUR, HOLD_CLICK, LET_GO}, 19, false, 1},
  };
  for (const combocase& c : CASES) {
    SCOPED_TRACE(c.pszWhat);
    bench b("ui-pour-combo.xml");
    for (const press& p : c.vPresses) {
      b.Press(p.iCode, p.iId, p.iArg2);
      b.Run(300);
    }
    EXPECT_EQ(b.State(), c.uState);
    EXPECT_EQ(!pour::IsIdle(), c.bPouring);
    EXPECT_EQ(b.Starts(), c.uStarts);
    b.pCust->StopPour();
    EXPECT_TRUE(b.UntilIdle(5000));
  }
}

// A brand that takes a water choice pours with the water kind chosen: by a
// water-choice button held ("pour"), by a choice tapped before the size
// ("any"), by the brand's own kind preselected ("select"), and without a
// choice with the brand's own water.
TEST(UiCustomer, WaterChoicePoursUseTheChosenWater) {
  struct watercase {
    const char* pszUi;
    std::vector<press> vPresses;
    std::vector<int> vModules;
  };
  const press TAP_S = {CLICK, 400, 0};
  const watercase CASES[] = {
      {"ui-watersel-pour.xml", {TAP_B1, {HOLD, 500, 0}}, {W2, B1}},  // plain water
      {"ui-watersel-pour.xml", {TAP_B1, {HOLD, 502, 0}}, {W1, B1}},  // carbonated
      {"ui-watersel.xml", {TAP_B1, {CLICK, 500, 0}, TAP_S}, {W2, B1}},
      {"ui-watersel.xml", {TAP_B1, {CLICK, 502, 0}, TAP_S}, {W1, B1}},
      {"ui-watersel.xml", {TAP_B1, TAP_S}, {W1, B1}},  // no choice: B1's own
      {"ui-watersel-select.xml", {TAP_B1, TAP_S}, {W1, B1}},
  };
  for (const watercase& c : CASES) {
    SCOPED_TRACE(std::string(c.pszUi) + " " + std::to_string(&c - CASES));
    bench b(c.pszUi, {B1});
    for (const press& p : c.vPresses) b.Press(p.iCode, p.iId, p.iArg2);
    b.Run(300);
    ASSERT_EQ(b.Starts(), 1u);
    std::vector<int> vWant = c.vModules;
    vWant.resize(7, -1);
    EXPECT_EQ(b.Modules(), vWant);
    b.pCust->StopPour();
    EXPECT_TRUE(b.UntilIdle(5000));
  }
}

// A water-choice button held to pour: the water runs out, the tracker
// stops the pour, and letting go of the button still ends the pouring
// state, so that the same choice pours again once the water is back.
TEST(UiCustomer, AHeldWaterChoiceIsLetGoAfterItsWaterRanOut) {
  bench b("ui-watersel-pour.xml", {B1});
  b.Press(CLICK, 100);
  EXPECT_EQ(b.State(), 31u);
  b.Press(HOLD, 500);
  EXPECT_EQ(b.State(), 58u);
  b.Run(300);
  ASSERT_EQ(b.Starts(), 1u);
  b.SoldOut(W2, true);
  ASSERT_TRUE(b.UntilIdle(5000));
  b.pCust->OnPourDone();
  EXPECT_TRUE(b.pCust->IsWaterSelSoldOut(0));
  b.Press(RELEASE, 500);
  EXPECT_EQ(b.State(), 31u);
  EXPECT_EQ(b.pCust->Sel().m_uWaterSel, 0u);
  // Sold out, the choice is neither held nor chosen.
  b.Press(HOLD, 500);
  EXPECT_EQ(b.State(), 31u);
  b.SoldOut(W2, false);
  b.Press(HOLD, 500);
  EXPECT_EQ(b.State(), 58u);
  b.Run(300);
  EXPECT_EQ(b.Starts(), 2u);
  b.Press(RELEASE, 500);
  EXPECT_EQ(b.State(), 31u);
  EXPECT_TRUE(b.UntilIdle(5000));
}

// When a water choice and a brand that takes one count as sold out. B1
// (FCV) and B4 (QZR, by its brand) take a water choice: B1 with plain water
// W2 (button 500) or carbonated W1 (502), B4 with carbonated W3 only.
TEST(UiCustomer, WaterChoiceSoldOutChecks) {
  struct socase {
    const char* pszWhat;
    std::vector<press> vPresses;
    std::vector<uint32_t> vOut;  // valves run out afterwards
    bool bPlainOut, bCarbOut;    // IsWaterSelSoldOut (0) and (2)
    bool bB1Out;                 // IsBrandWSoldOut of B1
    uint32_t uWaterSel;
  };
  const socase CASES[] = {
      {"nothing out", {}, {}, false, false, false, 0},
      {"plain water out", {}, {W2}, true, false, false, 0},
      {"B1 out", {}, {B1}, true, false, true, 0},
      {"B1's carbonated water out, B4's left", {}, {W1}, false, false, false, 0},
      {"every carbonated water out", {}, {W1, W3}, false, true, false, 0},
      {"B1 chosen, its carbonated water out", {TAP_B1}, {W1}, false, true, false, 0},
      {"B1 and plain water chosen", {TAP_B1, {CLICK, 500, 0}}, {}, false, false, false, 1},
      // The chosen water runs out: the choice is dropped, B1 has W1 left.
      {"and the plain water out", {TAP_B1, {CLICK, 500, 0}}, {W2}, true, false, false, 0},
      {"both of B1's waters out", {}, {W1, W2}, true, false, true, 0},
  };
  for (const socase& c : CASES) {
    SCOPED_TRACE(c.pszWhat);
    bench b("ui-watersel.xml", {B1});
    ASSERT_NE(b.pBuild->GetStack(1).FindButton(500), nullptr);
    ASSERT_EQ(b.pBuild->GetStack(1).FindButton(501), nullptr);  // no mid-carbonated water
    ASSERT_NE(b.pBuild->GetStack(1).FindButton(502), nullptr);
    for (const press& p : c.vPresses) b.Press(p.iCode, p.iId, p.iArg2);
    for (uint32_t uValve : c.vOut) b.SoldOut(uValve, true);
    EXPECT_EQ(b.pCust->IsWaterSelSoldOut(0), c.bPlainOut);
    EXPECT_EQ(b.pCust->IsWaterSelSoldOut(2), c.bCarbOut);
    EXPECT_EQ(b.pCust->IsBrandWSoldOut(1), c.bB1Out);
    EXPECT_EQ(b.pCust->Sel().m_uWaterSel, c.uWaterSel);
  }
}

// "waterdefault" "select": a brand that takes a water choice comes with its
// own water kind chosen, unless that water has run out or has no choice
// button; the sizes are ready at once. "silent" chooses nothing.
TEST(UiCustomer, TheBrandsOwnWaterIsPreselected) {
  struct presetcase {
    const char* pszUi;
    int32_t iBrand;
    std::vector<uint32_t> vOut;
    uint32_t uWaterSel, uState;
    bool bSizesReady;
  };
  const presetcase CASES[] = {
      {"ui-watersel-select.xml", 100, {}, 3, 46, true},    // B1: carbonated, 502
      {"ui-watersel-select.xml", 100, {W1}, 0, 31, false},  // its water out
      {"ui-watersel-select.xml", 102, {}, 0, 31, false},    // B3 pours premix: no choice button
      {"ui-watersel.xml", 100, {}, 0, 31, true},
  };
  for (const presetcase& c : CASES) {
    SCOPED_TRACE(std::string(c.pszUi) + " " + std::to_string(&c - CASES));
    bench b(c.pszUi, {B1, B3});
    for (uint32_t uValve : c.vOut) b.SoldOut(uValve, true);
    b.Press(CLICK, c.iBrand);
    EXPECT_EQ(b.pCust->Sel().m_uWaterSel, c.uWaterSel);
    EXPECT_FALSE(b.pCust->Sel().m_bWaterSelExplicit);
    EXPECT_EQ(b.State(), c.uState);
    EXPECT_EQ(b.pCust->Sel().Entry(UICOL_SIZE) != 0, c.bSizesReady);
  }
}

}  // namespace
