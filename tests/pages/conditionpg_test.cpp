// The conditioning page against the simulated controller on the fake
// clock: batches, their timing, the progress shown, and the way on to the
// calibration page.
#include "pages/conditionpg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctlsim/controller.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"

namespace {

// Valves of tests/fixtures/pages/machine-mixed; the QZK ones are W3, B2,
// B5, W4 and B6.
enum { W1, W2, W3, B1, B2, B3, F1, B4, X1, B5, F2, W4, B6 };

conditionpg& Cond() {
  return *static_cast<conditionpg*>(static_cast<pagedefault*>(pages::GetPage(pageid::CONDITION))->GetScreen());
}

std::string Text(const cmnctl::txtctl& l) { return l.GetText().ToUtf8().c_str(); }

struct conditioning {
  pageharness m{pagemachine{nullptr, "pages/machine-mixed", true}};
  explicit conditioning(int iValve = B2) {
    m.LogIn(pageuser::TECHNICIAN);
    navtrail::GoTo(pageid::SERVICE);
    pages::SetCurrentValve(iValve);
    navtrail::GoTo(pageid::CONDITION);
    m.Frame();
  }
  // The module lists of the dispenses started, each once.
  std::vector<std::vector<int>> Batches() {
    std::vector<std::vector<int>> v;
    for (const ctlsim::rxframe& f : m.Ctl().Received()) {
      if (f.nCmd != 5) continue;
      std::vector<int> mods;
      for (int k = 0; k < 7; ++k)
        if ((f.payload[7] >> k) & 1) mods.push_back(f.payload[k]);
      if (v.empty() || v.back() != mods) v.push_back(mods);
    }
    return v;
  }
  uint32_t BarHeight() { return Cond().GetBar().GetRect().h; }
};

TEST(ConditioningPage, OneValvePoursTwelveCyclesIn96Seconds) {
  conditioning c;
  EXPECT_EQ(vNavTrail.GetTopPanel()->GetTitle().GetText(), L"Conditioning");
  EXPECT_EQ(Text(Cond().GetButton(0)), "Condition B2");
  EXPECT_FALSE(Cond().GetBar().IsVisible());
  c.m.Tap(CONDITION_ONE_ID);
  c.m.Frame(3);
  EXPECT_EQ(Cond().GetTotal(), 96000u);
  EXPECT_EQ(Text(Cond().GetTime()), "1:36");
  EXPECT_EQ(Text(Cond().GetButton(2)), "Stop Conditioning");
  EXPECT_EQ(Cond().GetButton(0).GetState(), BTN_HIGHLIGHT);
  EXPECT_EQ(Cond().GetButton(1).GetState(), BTN_DISABLED);
  c.m.Wait(3000);
  EXPECT_TRUE(c.m.Ctl().Slot(0).bBusy);
  EXPECT_TRUE(c.m.Shows("pages/conditioning"));
  // Halfway the bar is half full; it fills linearly.
  c.m.Wait(45000);
  EXPECT_NEAR(c.BarHeight(), 250u, 2u);
  EXPECT_EQ(Text(Cond().GetTime()), "0:48");
  c.m.Wait(48500);
  EXPECT_EQ(c.Batches(), (std::vector<std::vector<int>>{{B2}}));
  EXPECT_EQ(c.m.Ctl().CountCommand(5), 12u);
  EXPECT_EQ(c.m.Current(), pages::GetPage(pageid::CAL));
  EXPECT_EQ(vNavTrail.GetDepth(), 2u);
}

// The first QZK water valve and the current valve pour in the last batch.
TEST(ConditioningPage, AllValvesPourInBatchesOfFour) {
  conditioning c;
  c.m.Tap(CONDITION_ALL_ID);
  c.m.Frame(3);
  EXPECT_EQ(Cond().GetTotal(), 192000u);
  EXPECT_EQ(Text(Cond().GetTime()), "3:12");
  c.m.Wait(193000);
  EXPECT_EQ(c.Batches(), (std::vector<std::vector<int>>{{B5, W4, B6}, {W3, B2}}));
  EXPECT_EQ(c.m.Ctl().CountCommand(5), 24u);
  EXPECT_EQ(c.m.Current(), pages::GetPage(pageid::CAL));
}

TEST(ConditioningPage, SkipGoesOnAndStopReturnsToIdle) {
  {
    conditioning c;
    c.m.Tap(CONDITION_SKIP_ID);
    EXPECT_EQ(c.m.Current(), pages::GetPage(pageid::CAL));
    EXPECT_EQ(vNavTrail.GetDepth(), 2u);
  }
  conditioning c;
  c.m.Tap(CONDITION_ONE_ID);
  c.m.Wait(1000);
  c.m.Tap(CONDITION_SKIP_ID);
  c.m.Wait(300);
  EXPECT_EQ(Cond().GetState(), conditionpg::IDLE);
  EXPECT_FALSE(c.m.Ctl().Slot(0).bBusy);
  EXPECT_FALSE(Cond().GetBar().IsVisible());
  EXPECT_EQ(Text(Cond().GetButton(2)), "Skip Conditioning");
  EXPECT_EQ(c.m.Current(), pages::GetPage(pageid::CONDITION));
}

// A tick that comes late (the clock jumped) shows the end of the range,
// never a wrapped time or an overfull bar.
TEST(ConditioningPage, TimeAndProgressStayInRange) {
  conditioning c;
  c.m.Tap(CONDITION_ONE_ID);
  c.m.Wait(100);
  c.m.Ui().Clock().Advance(500000);
  c.m.Ui().Frame();
  EXPECT_EQ(Text(Cond().GetTime()), "0:00");
  EXPECT_EQ(c.BarHeight(), 500u);
}

}  // namespace
