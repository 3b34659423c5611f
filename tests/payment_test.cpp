#include "payment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "pages.h"
#include "support/pagesrec.h"
#include "support/tmproot.h"
#include "winman/notifycode.h"

namespace {

using strings = std::vector<std::string>;

const int32_t VALVE = 3;

price Money(int64_t llCents) { return price(llCents * 10000); }

// The simulated card reader, with its End calls recorded.
class reader : public paymentprocessorsim {
 public:
  reader(bool bEnabled, int64_t llCents) : paymentprocessorsim(bEnabled, Money(llCents)) {}
  void End(uint32_t uArg1, uint32_t uArg2) override {
    m_ends.push_back(std::to_string(uArg1) + "," + std::to_string(uArg2));
    paymentprocessorsim::End(uArg1, uArg2);
  }
  strings m_ends;
};

class Payment : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    ASSERT_TRUE(m_root.InstallFixture("config/conf-fcv.xml", "/etc/quorlo/conf.xml"));  // six valves
    ASSERT_TRUE(vCfgModel.Load());
    ASSERT_TRUE(vCfgSetting.Load());
    // 1.50 per 100 ml, priced in 10 ml ticks: 0.15 a tick.
    vCfgSetting.SetDrinkUnit(100);
    vCfgSetting.SetPricingTick(10);
    vCfgSetting.GetValve(VALVE).SetDrinkPrice(Money(150));
    payment::ResetSession();
    pagesrec::Clear();
  }
  // The payment events posted since the last call: "start", "pour",
  // "end 4"; every one to all pages with a second argument of 0.
  static strings Events() {
    strings out;
    for (const pagesrec::call& c : pagesrec::Calls()) {
      if (c.bSetMainPage || c.uCode < notifycode::PAY_POUR || c.uCode > notifycode::PAY_END) continue;
      EXPECT_EQ(c.iPage, -1);
      EXPECT_EQ(c.uArg2, 0u);
      if (c.uCode == notifycode::PAY_START) out.push_back("start");
      if (c.uCode == notifycode::PAY_POUR) out.push_back("pour");
      if (c.uCode == notifycode::PAY_END) out.push_back("end " + std::to_string(c.uArg1));
    }
    pagesrec::Clear();
    return out;
  }
  static void Pour(uint32_t uKind, float fMl, int32_t iValve = VALVE) { payment::OnPour({uKind, iValve, fMl}); }
  static int64_t Cents(const price& p) { return p.GetCount() / 10000; }

  tmproot m_root;
};

TEST_F(Payment, SessionStartsOnlyWhenTheProcessorAgrees) {
  reader off(false, 100);
  payment::StartSession(&off, 0, 0);
  EXPECT_EQ(Events(), strings{});
  EXPECT_EQ(Cents(payment::GetRemainingCredit()), 0);
  Pour(PAYPOUR_START, 50);
  EXPECT_EQ(Events(), strings{});  // no session: the pour is not priced

  reader on(true, 100);
  const time_t tBefore = time(nullptr);
  payment::StartSession(&on, 0, 0);
  EXPECT_EQ(Events(), strings{"start"});
  EXPECT_EQ(std::string(payment::GetTransactionId().c_str()), "00000000-0000-0000-0000-000000000000");
  EXPECT_GE(payment::GetStartTime(), tBefore);
  EXPECT_LE(payment::GetStartTime(), time(nullptr));
  EXPECT_EQ(Cents(payment::GetRemainingCredit()), 100);

  // Another session ends this one first: its End with the arguments, then
  // the end event with reason 0.
  reader next(true, 50);
  payment::StartSession(&next, 7, 9);
  EXPECT_EQ(on.m_ends, strings{"7,9"});
  EXPECT_EQ(Events(), (strings{"end 0", "start"}));
  EXPECT_EQ(Cents(payment::GetRemainingCredit()), 50);

  payment::EndSession(&on, 2);  // not the active one: nothing
  EXPECT_EQ(Events(), strings{});
  payment::EndSession(&next, 2);
  EXPECT_EQ(Events(), strings{"end 2"});
  EXPECT_TRUE(next.m_ends.empty());  // EndSession does not end the processor
  EXPECT_EQ(Cents(payment::GetRemainingCredit()), 0);
}

// Each started 10 ml tick is priced once; the finished pour is booked on
// its valve.
TEST_F(Payment, PoursArePricedAndBooked) {
  reader card(true, 100);
  payment::StartSession(&card, 0, 0);
  Events();
  struct row {
    uint32_t uKind;
    float fMl;
    strings events;
  };
  const row rows[] = {
      {PAYPOUR_START, 0, {}},
      {PAYPOUR_FLOW, 5, {"pour"}},  // the first tick: 0.15
      {PAYPOUR_FLOW, 9.5f, {}},     // still the first tick
      {PAYPOUR_FLOW, 25, {"pour"}}, // the third tick: 0.45
      {PAYPOUR_END, 30, {}},
  };
  for (const row& r : rows) {
    Pour(r.uKind, r.fMl);
    EXPECT_EQ(Events(), r.events) << r.fMl;
  }
  EXPECT_EQ(Cents(payment::GetSpent()), 45);
  ASSERT_EQ(payment::GetSpendingMap().size(), 1u);
  EXPECT_EQ(Cents(payment::GetSpendingMap().at(VALVE)), 45);
  EXPECT_FLOAT_EQ(payment::GetLargestVolume(), 30);

  // A second pour on the same valve adds to it.
  Pour(PAYPOUR_START, 0);
  Pour(PAYPOUR_END, 12);
  EXPECT_EQ(Events(), strings{"pour"});
  EXPECT_EQ(Cents(payment::GetSpendingMap().at(VALVE)), 75);
  EXPECT_EQ(Cents(payment::GetSpent()), 75);
  EXPECT_TRUE(card.m_ends.empty());

  // A record naming no valve of the machine is refused.
  Pour(PAYPOUR_START, 10, 6);
  Pour(PAYPOUR_START, 10, -1);
  EXPECT_EQ(Events(), strings{});
  EXPECT_EQ(Cents(payment::GetSpent()), 75);
}

// The credit runs out during a pour: the pour stops with what was priced
// booked, the processor's session and the payment session end.
TEST_F(Payment, CreditRunsOutDuringAPour) {
  struct row {
    int64_t llCredit;
    uint32_t uReason;
    int64_t llSpent;
  };
  const row rows[] = {
      {30, 1, 30},  // two ticks use the credit exactly: the third finds nothing left
      {20, 4, 15},  // the second tick is more than the processor can pay
      {10, 4, 0},   // not even the first
  };
  for (const row& r : rows) {
    reader card(true, r.llCredit);
    payment::StartSession(&card, 0, 0);
    Events();
    Pour(PAYPOUR_START, 0);
    for (float f = 5; f < 50; f += 10) Pour(PAYPOUR_FLOW, f);
    Pour(PAYPOUR_END, 50);
    strings expected(static_cast<size_t>(r.llSpent / 15), "pour");
    expected.push_back("end " + std::to_string(r.uReason));
    EXPECT_EQ(Events(), expected) << r.llCredit;
    EXPECT_EQ(card.m_ends, strings{"0,0"}) << r.llCredit;
    EXPECT_EQ(Cents(payment::GetSpent()), r.llSpent) << r.llCredit;
    EXPECT_EQ(Cents(payment::GetRemainingCredit()), 0) << r.llCredit;  // no session
    payment::ResetSession();
  }
}

TEST_F(Payment, SwitchCarriesTheSpendingOver) {
  reader first(true, 100);
  payment::SwitchProcessor(&first);  // no session yet: starts one
  EXPECT_EQ(Events(), strings{"start"});
  Pour(PAYPOUR_START, 0);
  Pour(PAYPOUR_END, 25);
  Events();

  // 0.45 spent on the first card; the second pays only what follows.
  reader second(true, 30);
  payment::SwitchProcessor(&second);
  EXPECT_EQ(first.m_ends, strings{"0,0"});
  EXPECT_EQ(Events(), strings{});
  EXPECT_EQ(Cents(payment::GetRemainingCredit()), 75);
  Pour(PAYPOUR_START, 0);
  for (float f = 5; f < 50; f += 10) Pour(PAYPOUR_FLOW, f);
  EXPECT_EQ(Events(), (strings{"pour", "pour", "end 1"}));
  EXPECT_EQ(Cents(payment::GetSpent()), 75);
  EXPECT_EQ(Cents(payment::GetSpendingMap().at(VALVE)), 75);

  // A processor that refuses the switch ends the session with reason 4.
  reader third(true, 100);
  payment::StartSession(&third, 0, 0);
  Events();
  reader refusing(false, 100);
  payment::SwitchProcessor(&refusing);
  EXPECT_EQ(third.m_ends, strings{"0,0"});
  EXPECT_EQ(Events(), strings{"end 4"});
  EXPECT_EQ(Cents(payment::GetRemainingCredit()), 0);

  payment::ResetSession();
  EXPECT_EQ(Cents(payment::GetSpent()), 0);
  EXPECT_TRUE(payment::GetSpendingMap().empty());
}

}  // namespace
