// The pour tracker against the simulated controller (in process, on the fake
// clock) with the configuration model loaded from a small machine, and the
// data-logger client talking to the simulated data logger.
#include "pour.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <memory>
#include <string>
#include <vector>

#include "base/phrasetable.h"
#include "cfgload.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgtestenv.h"
#include "datalog.h"
#include "datalog/peer.h"
#include "dispctllib/ctl.h"
#include "dloglink.h"
#include "images.h"
#include "pages.h"
#include "so.h"
#include "support/cfgseam.h"
#include "support/ctlharness.h"
#include "support/pagesrec.h"
#include "support/pkgarchive.h"
#include "support/pourmachine.h"
#include "support/pourrig.h"
#include "support/tmproot.h"
#include "winman/notifycode.h"

namespace {

// Valve indices of conf-pour.xml.
enum { W1 = 0, W2 = 1, W3 = 2, B1 = 3, B2 = 4, B3 = 5, F1 = 6, F2 = 7, B4 = 8 };
// Buttons: brands B1, B2, B3, B4; flavours F1, F2; water W3 (soda), W1.
enum { BTN_B1 = 0, BTN_B2 = 1, BTN_B3 = 2, BTN_B4 = 3 };
// Water buttons are numbered on their own, starting from 0 again, so index 0 means B1 in
// StartBrandPour but soda in StartWaterPour.
enum { BTN_SODA = 0, BTN_WATER = 1 };

// The pour machine running, with the pour-finished events recorded from
// the start.
class pourbench : public pourrig {
 public:
  // The recorder is reached through free functions, so it outlives a single bench. Without the
  // clear, Results() would also return events of earlier tests. The base class is constructed
  // first, so whatever its start-up posted is dropped as well.
  pourbench() { pagesrec::Clear(); }

  // The limit is in milliseconds of the fake clock. Idle concerns the tracker only: the document
  // for the data logger may still be on its way, which is why tests wait for it separately.
  bool UntilIdle(uint32_t uMaxMs) {
    return Until([] { return pour::IsIdle(); }, uMaxMs);
  }

  // Results of the pour-finished events posted so far.
  std::vector<uint32_t> Results() const {
    std::vector<uint32_t> v;
    // Page changes and other notifications are recorded in the same list, so only POUR_DONE posts
    // with page -1 count. Their first argument is the POURRESULT, and posting order is kept, so
    // two pours can be compared as a sequence.
    for (const pagesrec::call& c : pagesrec::Calls())
      if (!c.bSetMainPage && c.uCode == notifycode::POUR_DONE && c.iPage == -1) v.push_back(c.uArg1);
    return v;
  }
  // Command 5 is the start of a dispense and command 6, counted directly in some tests, is the
  // stop. The number of starts shows whether a top-off or an unwanted second dispense went out.
  std::vector<ctlsim::rxframe> Starts() const { return h.FramesOf(5); }
  // Must succeed before Dispenses()[0] is read, because the list is empty until the simulated data
  // logger has received the document.
  bool UntilDispense(uint32_t uMaxMs) {
    return Until([&] { return !Dispenses().empty(); }, uMaxMs);
  }
};

// Cuts everything up to and including the XML declaration's "?>" and line break (three
// characters), and one trailing newline, so documents can be compared as plain text. Text without
// a declaration keeps its beginning.
std::string Body(const std::string& sDoc) {
  size_t u = sDoc.find("?>\n");
  std::string s = u == std::string::npos ? sDoc : sDoc.substr(u + 3);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// The flags the tracker chose, without the slot and the command layer's own bits.
uint32_t TrackerFlags(const ctlsim::slotsim& s) {
  // Masking keeps the comparisons exact: any other bit set in the slot would otherwise make an
  // expected value such as POURFLAG_PORTION fail.
  return s.uFlags & (POURFLAG_PORTION | POURFLAG_RATIO_SPLIT | POURFLAG_METERED);
}

// Position 0 is the water valve, position 1 the brand valve and positions 2 to 6 the additives; -1
// marks an empty position.
std::vector<int> Modules(const ctlsim::slotsim& s) { return std::vector<int>(s.aModules, s.aModules + 7); }

TEST(Pour, TimedPortionSendsTheTargetInSecondsAndReportsThePour) {
  pourbench b;
  pourportion portion = {300.0f, 0.0f, 0.0f};
  // The arguments are the button, a bit mask of additive buttons, the portion (null for a pour
  // held until release) and the size number. B1 has no metering, so the tracker must turn
  // millilitres into seconds.
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, &portion, 0));
  EXPECT_FALSE(pour::IsIdle());
  EXPECT_FALSE(pour::StartBrandPour(BTN_B1, 0, &portion, 0));  // one pour at a time
  ASSERT_TRUE(b.UntilIdle(8000));
  ASSERT_EQ(b.Starts().size(), 1u);
  // The simulated slot keeps the values of its last start after the dispense has ended, so they
  // can still be read once the tracker is idle.
  const ctlsim::slotsim& s = b.h.sim.Slot(0);
  // 50 ml/s water plus 50 / 5 ml/s syrup: 300 ml take 5 seconds.
  EXPECT_FLOAT_EQ(s.fTarget, 5.0f);
  EXPECT_FLOAT_EQ(s.fRatio, 5.0f);
  EXPECT_EQ(TrackerFlags(s), POURFLAG_PORTION);
  EXPECT_EQ(Modules(s), (std::vector<int>{W1, B1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::OK}));
  ASSERT_TRUE(b.UntilDispense(1000));
  // Volumes of a timed pour are computed from the time: 5 s at 50 ml/s gives 250 ml of water, and
  // 5 s at 10 ml/s gives 50 ml of syrup. The from attributes record that derivation.
  EXPECT_EQ(Body(b.Dispenses()[0]),
            "<dispense><type>normal</type><size>1</size><pourtime>5000</pourtime><modules>"
            "<module><index>0</index><role>water</role><time from=\"pourtime\">5000</time>"
            "<volume from=\"time\">250.000</volume></module>"
            "<module><index>3</index><role>brand</role><time from=\"pourtime\">5000</time>"
            "<volume from=\"time\">50.000</volume></module></modules></dispense>");
}

TEST(Pour, MeteredBrandPourSplitsTheVolumeByTheRatio) {
  pourbench b;
  // 10 US fluid ounces.
  pourportion portion = {295.7353f, 0.0f, 0.0f};
  ASSERT_TRUE(pour::StartBrandPour(BTN_B2, 0, &portion, 2));
  ASSERT_TRUE(b.UntilIdle(15000));
  const ctlsim::slotsim& s = b.h.sim.Slot(0);
  // A metered target travels in US fluid ounces, not seconds: 295.7353 ml / 29.57353 is 10. The
  // tolerance absorbs the rounding of the float conversion.
  EXPECT_NEAR(s.fTarget, 10.0f, 1e-4);
  EXPECT_EQ(TrackerFlags(s), POURFLAG_PORTION | POURFLAG_RATIO_SPLIT | POURFLAG_METERED);
  EXPECT_EQ(Modules(s), (std::vector<int>{W3, B2, -1, -1, -1, -1, -1}));
  ASSERT_TRUE(b.UntilDispense(1000));
  std::string sDoc = Body(b.Dispenses()[0]);
  EXPECT_NE(sDoc.find("<size>2</size>"), std::string::npos) << sDoc;
  EXPECT_NE(sDoc.find("<role>water</role><time from=\"pourtime\">"), std::string::npos) << sDoc;
  // The ratio of 5 means five parts water to one part syrup, so water gets 5/6 of 295.7353 ml,
  // which is 246.446, and syrup 1/6, which is 49.289. These volumes carry no from attribute,
  // unlike those of a timed pour.
  EXPECT_NE(sDoc.find("<volume>246.446</volume></module>"), std::string::npos) << sDoc;
  EXPECT_NE(sDoc.find("<volume>49.289</volume></module>"), std::string::npos) << sDoc;
}

TEST(Pour, MeteredWaterPortion) {
  pourbench b;
  pourportion portion = {59.14706f, 0.0f, 0.0f};  // 2 US fluid ounces
  ASSERT_TRUE(pour::StartWaterPour(BTN_SODA, 0, &portion, 3));
  ASSERT_TRUE(b.UntilIdle(15000));
  const ctlsim::slotsim& s = b.h.sim.Slot(0);
  EXPECT_NEAR(s.fTarget, 2.0f, 1e-4);
  // With a single valve there is nothing to divide, so the ratio split flag must stay clear
  // although the pour is metered.
  EXPECT_EQ(TrackerFlags(s), POURFLAG_PORTION | POURFLAG_METERED);
  EXPECT_EQ(Modules(s), (std::vector<int>{W3, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::OK}));
  ASSERT_TRUE(b.UntilDispense(1000));
  EXPECT_NE(Body(b.Dispenses()[0]).find("<index>2</index><role>water</role>"), std::string::npos);
  EXPECT_NE(Body(b.Dispenses()[0]).find("<volume>59.147</volume>"), std::string::npos) << b.Dispenses()[0];
}

TEST(Pour, AnAmountTheControllerGarbledCountsAsNothing) {
  pourbench b;
  // The flow rate feeds the amounts the simulated controller reports, so they become NaN too.
  // Every ordered comparison with NaN is false, so a simple range check could let it through to
  // the document.
  b.h.sim.fFlowPerSec = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(pour::StartWaterPour(BTN_SODA, 0, nullptr, 0));
  b.h.Run(1500);
  // A null portion sets no target, so the test has to end the pour itself.
  pour::Release();
  ASSERT_TRUE(b.UntilIdle(3000));
  ASSERT_TRUE(b.UntilDispense(1000));
  std::string sDoc = Body(b.Dispenses()[0]);
  EXPECT_EQ(sDoc.find("nan"), std::string::npos) << sDoc;
  EXPECT_NE(sDoc.find("<volume>0.000</volume>"), std::string::npos) << sDoc;
}

TEST(Pour, SettleAndTopOffAreTwoDispensesTheSettleTimeApart) {
  pourbench b;
  // The fields are the main amount in ml, the settle time in seconds and the top-off amount in ml.
  pourportion portion = {300.0f, 2.0f, 60.0f};
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, &portion, 1));
  ASSERT_TRUE(b.UntilIdle(15000));
  std::vector<ctlsim::rxframe> starts = b.Starts();
  ASSERT_EQ(starts.size(), 2u);
  // Slot 0 now holds the second start, so this is the top-off's target and no longer the 5 s of
  // the main dispense.
  EXPECT_FLOAT_EQ(b.h.sim.Slot(0).fTarget, 1.0f);  // 60 ml at 60 ml/s
  // The first dispense runs 5 s, then the settle wait of 2 s.
  EXPECT_GE(starts[1].uTimeMs - starts[0].uTimeMs, 7000u);
  // Both dispenses belong to one pour: a single event is posted, and the single pour time checked
  // below is 5000 + 1000 ms, leaving out the 2 s of settling.
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::OK}));
  ASSERT_TRUE(b.UntilDispense(1000));
  EXPECT_NE(Body(b.Dispenses()[0]).find("<pourtime>6000</pourtime>"), std::string::npos) << b.Dispenses()[0];
}

TEST(Pour, ReleaseDuringTheSettleEndsThePourWithoutTopOff) {
  pourbench b;
  pourportion portion = {300.0f, 3.0f, 60.0f};
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, &portion, 1));
  // An idle slot means only that the main dispense is over. The tracker itself stays busy through
  // the 3 s settle, which the check after the next 500 ms confirms.
  ASSERT_TRUE(b.Until([] { return ctl::GetDispenseState(0) == DISPSTATE::IDLE; }, 10000));
  b.Run(500);
  ASSERT_FALSE(pour::IsIdle());
  pour::Release();
  // Nothing is running on the controller during the settle, so the release needs no stop exchange
  // and takes effect almost at once.
  b.Run(2);
  EXPECT_TRUE(pour::IsIdle());
  // About 2.5 s of the settle time were left at the release, so 4 s are enough for a top-off that
  // was still pending to show up as a second start.
  b.Run(4000);
  EXPECT_EQ(b.Starts().size(), 1u);
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::OK}));
}

TEST(Pour, FlowStallEndsAMeteredPourWithNoFlow) {
  pourbench b;
  // The valve opens normally but the metered amount never grows. With no portion and no release,
  // the stall check is what has to end this pour.
  b.h.sim.fFlowPerSec = 0.0f;
  ASSERT_TRUE(pour::StartWaterPour(BTN_SODA, 0, nullptr, 0));
  ASSERT_TRUE(b.UntilIdle(10000));
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::NOFLOW}));
  EXPECT_EQ(b.h.FramesOf(6).size(), 1u);  // stopped
}

TEST(Pour, ValveGoingSoldOutEndsThePourWithSoldOut) {
  pourbench b;
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 1, nullptr, 0));
  b.Run(1000);
  ASSERT_FALSE(pour::IsIdle());
  vCfgSetting.GetValve(F1).SetManagerSO(cfgvalve::SO_OUT);
  // Setting the manager's state on a valve is followed by this update here and in the other
  // sold-out tests; the pair has to stay in this order for the update to see the new state.
  so::UpdateSoldOut();
  ASSERT_TRUE(b.UntilIdle(2000));
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::SOLDOUT}));
  // Additive mask 1 selects the first flavour button, so F1 sits in position 2. The pour ends
  // although water and brand are still available: one sold-out valve is enough.
  EXPECT_EQ(Modules(b.h.sim.Slot(0)), (std::vector<int>{W1, B1, F1, -1, -1, -1, -1}));
}

TEST(Pour, MaximumPourTimeEndsAFreePour) {
  pourbench b;
  vCfgSetting.SetDispenseToEnabled(true);
  vCfgSetting.SetDispenseToTime(10000);
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, nullptr, 0));
  // The limit is 10000 ms, so the pour must still run at 9.5 s and be over by 11.5 s. Reaching the
  // limit counts as a normal end, hence the OK result.
  b.Run(9500);
  EXPECT_FALSE(pour::IsIdle());
  ASSERT_TRUE(b.UntilIdle(2000));
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::OK}));
  ASSERT_TRUE(b.UntilDispense(1000));
  std::string sDoc = Body(b.Dispenses()[0]);
  EXPECT_NE(sDoc.find("<size>0</size>"), std::string::npos) << sDoc;
}

TEST(Pour, FreePourSendsATargetOfZeroAfterAPortion) {
  pourbench b;
  // The portion leaves a target of 1 s (60 ml at 60 ml/s) in slot 0. The free pour must overwrite
  // it with 0, or it would stop after a second.
  pourportion portion = {60.0f, 0.0f, 0.0f};
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, &portion, 1));
  ASSERT_TRUE(b.UntilIdle(5000));
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, nullptr, 0));
  b.Run(300);
  EXPECT_FLOAT_EQ(b.h.sim.Slot(0).fTarget, 0.0f);
  EXPECT_EQ(TrackerFlags(b.h.sim.Slot(0)), 0u);
  pour::Release();
  ASSERT_TRUE(b.UntilIdle(2000));
  EXPECT_EQ(b.Starts().size(), 2u);
}

// Numbers of the elements of a document, in document order.
std::vector<double> Numbers(const std::string& sDoc, const std::string& sElement) {
  std::vector<double> v;
  // The closing bracket is left out so that elements with attributes match too, such as <volume
  // from="time">. A quoted from="pourtime" is not counted, as no "<" stands before it. Longer
  // element names with the same beginning would match as well.
  const std::string sOpen = "<" + sElement;
  for (size_t u = sDoc.find(sOpen); u != std::string::npos; u = sDoc.find(sOpen, u + 1)) {
    size_t uText = sDoc.find('>', u);
    // atof stops at the "<" of the closing tag, so <volume from="time">50.000</volume> yields 50.
    // Text that is no number yields 0.
    if (uText != std::string::npos) v.push_back(atof(sDoc.c_str() + uText + 1));
  }
  return v;
}

// A pour whose slot the controller loses, or whose start it refuses, is no
// successful pour of nothing: it ends with "no flow" and its document
// carries what was poured until then.
TEST(Pour, PourCutShortByTheControllerEndsWithNoFlowAndWhatWasPoured) {
  struct cutcase {
    const char* pszName;
    // The start is stored as a function because the table is built before any bench exists; each
    // pour may start only once its row's bench is up.
    std::function<bool()> start;
    uint32_t uRunMs;                   // poured before the cut
    std::function<void(pourbench&)> cut;
    uint32_t uMinTime, uMaxTime;       // pour time in the document
    double dMinVolume;                 // least total volume in the document
  };
  pourportion portion = {300.0f, 2.0f, 60.0f};
  // B1 pours about 60 ml in the first second, so 40 ml is a cautious minimum. Losing the link
  // allows a longer pour time than a reset, up to 2300 ms, since silence is noticed only after a
  // while.
  const cutcase cases[] = {
      {"ControllerResetOneSecondIn", [] { return pour::StartBrandPour(BTN_B1, 0, nullptr, 0); }, 1000,
       [](pourbench& b) { b.h.sim.Reset(); }, 800, 1100, 40.0},
      {"LinkLostOneSecondIn", [] { return pour::StartBrandPour(BTN_B1, 0, nullptr, 0); }, 1000,
       [](pourbench& b) { b.h.sim.knobs.bSilent = true; }, 800, 2300, 40.0},
      // Metered: the amounts read for the stall check (each second) count.
      {"MeteredResetTwoAndAHalfSecondsIn", [] { return pour::StartBrandPour(BTN_B2, 0, nullptr, 0); }, 2500,
       [](pourbench& b) { b.h.sim.Reset(); }, 2300, 2600, 50.0},
      // Refused: nothing poured, and no top-off follows.
      {"StartRefused", [&] { return pour::StartBrandPour(BTN_B1, 0, &portion, 1); }, 0,
       [](pourbench&) {}, 0, 0, 0.0},
  };
  for (const cutcase& c : cases) {
    SCOPED_TRACE(c.pszName);
    pourbench b;
    // A run time of 0 marks the refused row. The refusal, indexed by command number 5, must be set
    // before the start is sent.
    if (c.uRunMs == 0) b.h.sim.knobs.aiRefuse[5] = 4;
    ASSERT_TRUE(c.start());
    b.Run(c.uRunMs);
    // Holds for the refused row too: StartBrandPour has already returned true, and the
    // controller's refusal reaches the tracker only later.
    ASSERT_FALSE(pour::IsIdle());
    c.cut(b);
    ASSERT_TRUE(b.UntilIdle(8000));
    b.h.sim.knobs.bSilent = false;
    EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::NOFLOW}));
    ASSERT_TRUE(b.UntilDispense(8000));
    const std::string sDoc = Body(b.Dispenses()[0]);
    const std::vector<double> times = Numbers(sDoc, "pourtime");
    ASSERT_EQ(times.size(), 1u) << sDoc;
    EXPECT_GE(times[0], c.uMinTime) << sDoc;
    EXPECT_LE(times[0], c.uMaxTime) << sDoc;
    double dVolume = 0;
    // Adds up the water and syrup volumes, since the minimum in the table is for the whole drink.
    for (double d : Numbers(sDoc, "volume")) dVolume += d;
    EXPECT_GE(dVolume, c.dMinVolume) << sDoc;
    if (c.uRunMs == 0) {
      EXPECT_EQ(dVolume, 0.0) << sDoc;
    }
    // Longer than the 2 s settle time of the refused portion, so a top-off or a repeated start
    // would show in the count.
    b.Run(4000);
    EXPECT_EQ(b.Starts().size(), 1u);
  }
}

// A held pour outlives a 6 s silence of the controller: the tracker ends it
// as "no flow" while the silent controller pours on. Once the link is back
// the dispense is stopped within 3 s, and the next pour sends a start of its
// own and is booked for what it poured itself.
TEST(Pour, HeldPourOutlivingALinkOutageIsStoppedAndTheNextPourIsItsOwn) {
  pourbench b;
  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, nullptr, 0));
  b.Run(1000);
  b.h.sim.knobs.bSilent = true;
  b.Run(6000);
  ASSERT_TRUE(pour::IsIdle());
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::NOFLOW}));
  // Silence only stops the controller's answers, not its valves, so the dispense goes on although
  // the tracker has already reported the end.
  ASSERT_TRUE(b.h.sim.Slot(0).bBusy);
  b.h.sim.knobs.bSilent = false;
  const uint32_t uBack = b.h.clock.Now();
  ASSERT_TRUE(b.Until([&] { return !b.h.sim.Slot(0).bBusy; }, 3000)) << "stopped within 3 s of the link's return";
  std::vector<ctlsim::rxframe> stops = b.h.FramesOf(6);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_LE(stops[0].uTimeMs - uBack, 3000u);
  // The tracker is already idle here, so this late release must neither add a result nor disturb
  // the next pour; the result and stop counts at the end cover that.
  pour::Release();  // the finger lifts
  b.Run(1000);

  ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, nullptr, 0));
  ASSERT_TRUE(b.Until([&] { return b.Starts().size() == 2; }, 1000)) << "the next pour sends its own start";
  b.Run(2000);
  EXPECT_TRUE(b.h.sim.Slot(0).bBusy);
  pour::Release();
  ASSERT_TRUE(b.UntilIdle(2000));
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::NOFLOW, POURRESULT::OK}));
  // One stop for the dispense left over from the outage and one for the release of the second
  // pour.
  EXPECT_EQ(b.h.FramesOf(6).size(), 2u);
  ASSERT_TRUE(b.Until([&] { return b.Dispenses().size() == 2; }, 2000));
  const std::vector<double> times = Numbers(Body(b.Dispenses()[1]), "pourtime");
  ASSERT_EQ(times.size(), 1u);
  // Only the second pour's own 2 s may be booked. Time carried over from the first dispense, which
  // ran for more than 6 s, would fall far outside the 150 ms tolerance.
  EXPECT_NEAR(times[0], 2000, 150) << Body(b.Dispenses()[1]);
}

struct refusecase {
  const char* pszName;
  int iSoldOutValve;  // -1 none
  std::function<bool()> start;
};

TEST(Pour, RefusedStartsSendNothingAndPostNothing) {
  pourportion portion = {300.0f, 0.0f, 0.0f};
  pourportion none = {0.0f, 0.0f, 0.0f};
  // One unavailable valve refuses the whole pour: mask 3 asks for F1 and F2, and F2 alone being
  // sold out is enough. B1 is likewise refused when W1, the water it draws, is sold out.
  const refusecase cases[] = {
      {"SoldOutBrand", B1, [&] { return pour::StartBrandPour(BTN_B1, 0, nullptr, 0); }},
      {"SoldOutAdditive", F2, [&] { return pour::StartBrandPour(BTN_B1, 3, &portion, 0); }},
      {"SoldOutWater", W1, [&] { return pour::StartBrandPour(BTN_B1, 0, nullptr, 0); }},
      {"NoSuchBrandButton", -1, [&] { return pour::StartBrandPour(7, 0, nullptr, 0); }},
      {"NoSuchWaterButton", -1, [&] { return pour::StartWaterPour(2, 0, nullptr, 0); }},
      {"PortionOfZero", -1, [&] { return pour::StartBrandPour(BTN_B1, 0, &none, 0); }},
      {"NoWaterValveOfThatKind", -1, [&] { return pour::StartBrandPour(BTN_B2, 0, nullptr, 0, 1, 2); }},
      // A premix QZR brand has no flow rate: a timed portion cannot be measured.
      {"TimedPortionWithoutFlowRate", -1, [&] { return pour::StartBrandPour(BTN_B4, 0, &portion, 0); }},
  };
  for (const refusecase& c : cases) {
    SCOPED_TRACE(c.pszName);
    pourbench b;
    if (c.iSoldOutValve >= 0) {
      vCfgSetting.GetValve(static_cast<uint32_t>(c.iSoldOutValve)).SetManagerSO(cfgvalve::SO_OUT);
      so::UpdateSoldOut();
    }
    EXPECT_FALSE(c.start());
    EXPECT_TRUE(pour::IsIdle());
    // Gives a start, an event or a document that was merely delayed the time to appear. The caller
    // learns of a refusal from the return value alone.
    b.Run(500);
    EXPECT_EQ(b.Starts().size(), 0u);
    EXPECT_TRUE(b.Results().empty());
    EXPECT_TRUE(b.Dispenses().empty());
  }
}

TEST(Pour, PurgeOfASoldOutValveRunsUntilReleased) {
  pourbench b;
  vCfgSetting.GetValve(B1).SetManagerSO(cfgvalve::SO_OUT);
  so::UpdateSoldOut();
  ASSERT_TRUE(pour::StartBrandPurge(BTN_B1));
  b.Run(1500);
  EXPECT_FALSE(pour::IsIdle());
  pour::Release();
  ASSERT_TRUE(b.UntilIdle(2000));
  // A purge opens the brand valve without water, and unlike a normal pour it is accepted while
  // that valve is sold out.
  EXPECT_EQ(Modules(b.h.sim.Slot(0)), (std::vector<int>{-1, B1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(b.Results(), (std::vector<uint32_t>{POURRESULT::OK}));
  ASSERT_TRUE(b.UntilDispense(1000));
  EXPECT_NE(Body(b.Dispenses()[0]).find("<type>purge</type><size>0</size>"), std::string::npos);
}

TEST(Pour, PremixBrandPoursWithoutWaterAndAllAdditivesFillFivePositions) {
  pourbench b;
  // All eight mask bits are set although a start has room for only five additives, so this also
  // exercises bits without a button behind them.
  ASSERT_TRUE(pour::StartBrandPour(BTN_B3, 0xFF, nullptr, 0));
  b.Run(500);
  // Only two flavour buttons exist: the other bits find no valve.
  EXPECT_EQ(Modules(b.h.sim.Slot(0)), (std::vector<int>{-1, B3, F1, F2, -1, -1, -1}));
  pour::Release();
  ASSERT_TRUE(b.UntilDispense(2000));
  std::string sDoc = Body(b.Dispenses()[0]);
  EXPECT_EQ(sDoc.find("<role>water</role>"), std::string::npos) << sDoc;
  EXPECT_NE(sDoc.find("<index>6</index><role>additive</role>"), std::string::npos) << sDoc;
}

}  // namespace

namespace {

TEST(Pour, ValvePoursOfTheServicePagesAreUntracked) {
  struct row {
    int32_t iValve;
    // With bCheckOnly the call reports whether the valve could pour but sends nothing, as the B3
    // row shows. Without bHasTarget the 2.5 passed to every call is ignored and a target of 0 goes
    // out.
    bool bCheckOnly, bHasTarget;
    bool bResult;
    std::vector<int> modules;  // empty: nothing sent
    uint32_t uFlags;
    float fTarget, fRatio;
  };
  // Each valve brings its own water along: B1 gets W1, B2 gets W3 and F1 gets W2. An additive
  // poured alone leaves the brand position empty and stays in position 2.
  const row rows[] = {
      {W1, false, true, true, {W1, -1, -1, -1, -1, -1, -1}, 4, 2.5f, 1.0f},
      {B2, false, true, true, {W3, B2, -1, -1, -1, -1, -1}, 12, 2.5f, 5.0f},
      {B1, false, false, true, {W1, B1, -1, -1, -1, -1, -1}, 0, 0.0f, 5.0f},
      {F1, false, false, true, {W2, -1, F1, -1, -1, -1, -1}, 0, 0.0f, 20.0f},
      {B3, true, true, true, {}, 0, 0, 0},
      {9, false, true, false, {}, 0, 0, 0},  // a valve of function none
      {-1, false, true, false, {}, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.iValve);
    pourbench b;
    EXPECT_EQ(pour::StartValvePour(r.iValve, r.bCheckOnly, r.bHasTarget, 2.5f), r.bResult);
    b.Run(300);
    // The tracker stays idle even while the controller is dispensing, and no pour-finished event
    // follows.
    EXPECT_TRUE(pour::IsIdle());
    ASSERT_EQ(b.Starts().size(), r.modules.empty() ? 0u : 1u);
    if (r.modules.empty()) continue;
    const ctlsim::slotsim& s = b.h.sim.Slot(0);
    EXPECT_EQ(Modules(s), r.modules);
    // The mask keeps bits 4, 8 and 16, so the 12 expected for B2 means that 4 and 8 are set and 16
    // is clear.
    EXPECT_EQ(s.uFlags & 0x1Cu, r.uFlags);
    EXPECT_FLOAT_EQ(s.fTarget, r.fTarget);
    EXPECT_FLOAT_EQ(s.fRatio, r.fRatio);
    EXPECT_TRUE(b.Results().empty());
  }
}

// A brand package whose ratio is not a number, infinite or tiny, with no
// ratio in the settings: through the whole configuration load, the start
// the controller receives carries a ratio inside the model's limits (2 to
// 12 here), and the replacement is logged.
TEST(PourRatio, HostilePackageRatioReachesTheControllerInsideTheLimits) {
  struct row {
    const char* pszRatio;
    float fSent;
    const char* pszLog;
  };
  // 1e39 exceeds the largest float, about 3.4e38, so it is already infinite when the limits are
  // applied and is logged as inf.
  const row rows[] = {
      {"nan", 2.0f, "W: Ratio nan of valve B1 out of range, 2 used\n"},
      {"inf", 12.0f, "W: Ratio inf of valve B1 out of range, 12 used\n"},
      {"1e39", 12.0f, "W: Ratio inf of valve B1 out of range, 12 used\n"},
      {"0.001", 2.0f, "W: Ratio 0.001 of valve B1 out of range, 2 used\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszRatio);
    // The machine is assembled by hand instead of through pourbench, because each row needs its
    // own brand package on disk before the configuration is loaded.
    ctlharness h;
    tmproot root;
    ASSERT_TRUE(root.IsValid());
    ASSERT_TRUE(root.InstallFixture("pour/conf-pour.xml", "/etc/quorlo/conf.xml"));
    ASSERT_TRUE(root.WriteFile("/var/quorlo/settings.xml",
                               "<settings><valves><valve><physical>W1</physical><calibration><type>water</type>"
                               "<tech>FCV</tech><value>50</value></calibration></valve><valve><physical>B1</physical>"
                               "<brand>hostile</brand><water>carb</water></valve></valves></settings>"));
    ASSERT_TRUE(root.WriteFile("/var/quorlo/brands/hostile.brand",
                               MakeArchiveV1({std::string("<brandlist><brand><id>hostile</id><ratio>") + r.pszRatio +
                                              "</ratio><gfx>hostile.png</gfx></brand></brandlist>"})));
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    images::Init();
    so::Init();
    datalog::Init();
    // LOG_PERROR copies syslog messages to standard error, which is what makes the warning visible
    // to the capture started next.
    openlog("UI", LOG_PERROR, LOG_USER);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(cfg::LoadConfiguration());
    std::string sLog = testing::internal::GetCapturedStderr();
    closelog();
    EXPECT_NE(sLog.find(r.pszLog), std::string::npos) << sLog;
    pour::Init();
    ASSERT_TRUE(h.StartUp());
    h.Run(300);
    ASSERT_TRUE(pour::StartBrandPour(BTN_B1, 0, nullptr, 0));
    ASSERT_TRUE(h.RunUntil(
        [&] {
          // No rig drives the tracker in this test, so the condition itself has to tick it on
          // every step; otherwise the start would not progress.
          pour::Tick();
          return !h.FramesOf(5).empty();
        },
        1000));
    const std::vector<uint8_t> p = h.FramesOf(5)[0].payload;
    // Seven module bytes, one presence mask, then flags, ratio and target of four bytes each make
    // 20, which puts the ratio at offset 12.
    ASSERT_EQ(p.size(), 20u);
    float fRatio = 0;
    memcpy(&fRatio, p.data() + 12, 4);  // little-endian on every target here
    // An exact comparison works because the replacements 2 and 12 are represented exactly as
    // floats.
    EXPECT_EQ(fRatio, r.fSent);
    pour::Release();
    EXPECT_TRUE(h.RunUntil(
        [] {
          pour::Tick();
          return pour::IsIdle();
        },
        2000));
    // These modules keep their state outside the loop body, so each row takes them down again
    // before the next one loads a different package.
    datalog::Shutdown();
    cfgsyrupseam::Reset();
    images::Shutdown();
    cfg::UnloadConfiguration();
  }
}

}  // namespace
