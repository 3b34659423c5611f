// The payment page's price list: what each edit stores, the price modes,
// the keypad kept on the edited field while the list re-assigns its rows,
// the tabs.
#include "pages/paymentpg.h"

#include <gtest/gtest.h>

#include <string>

#include "cfgsetting.h"
#include "cfgvalve.h"
#include "cmnctl/screenman.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"

namespace {

paymentpg& Page() { return *static_cast<paymentpg*>(pages::GetPage(pageid::PAYMENT)); }
pricessubpg& List() { return Page().GetPrices(); }

// The menu never offers the page: it is reached by a page switch.
void Open(pageharness& m) {
  m.LogIn(pageuser::TECHNICIAN);
  navtrail::GoTo(pageid::PAYMENT);
  m.Frame(2);
}

// The line showing drink d, null when none does.
pricessubline* LineOf(uint32_t d) {
  const int32_t k = static_cast<int32_t>(d) - static_cast<int32_t>(List().GetFirstLine());
  return k >= 0 && k < static_cast<int32_t>(PRICES_LINES) ? &List().GetLine(static_cast<uint32_t>(k)) : nullptr;
}

// Prices are stored as whole hundredths, rounded half away from zero, and
// no higher than 9,999,999.99; volumes within 0.5 to 3000 ml.
TEST(PaymentPage, EditsStoreWhatTheyShow) {
  struct editcase {
    uint32_t uRow;  // setting row 0 fee, 1 priced per, 2 total every, 3 default price
    const char* pszKeys;
    const char* pszPrice;  // a price row's stored price
    float fMl;             // a volume row's stored volume
  } const CASES[] = {
      {0, "#0.125=", "0.13", 0},
      {3, "#1.005=", "1.01", 0},
      {3, "#99999999999=", "9999999.99", 0},
      {1, "#5000=", nullptr, 3000},
      {2, "#0.1=", nullptr, 0.5f},
  };
  for (const editcase& c : CASES) {
    pageharness m;
    Open(m);
    m.Tap(&List().GetSettingEdit(c.uRow));
    m.Type(c.pszKeys);
    m.Frame(2);
    if (c.pszPrice) {
      const price p = c.uRow == 0 ? vCfgSetting.GetTransFee() : vCfgSetting.GetDrinkGlobalPrice();
      EXPECT_STREQ(p.Format().ToUtf8().c_str(), c.pszPrice) << c.pszKeys;
    } else {
      EXPECT_FLOAT_EQ(c.uRow == 1 ? vCfgSetting.GetDrinkUnit() : vCfgSetting.GetPricingTick(), c.fMl) << c.pszKeys;
    }
  }
}

// "Free" hides the price; "Special" shows the kept price and lets it be
// typed; "Default" shows it but takes no typing.
TEST(PaymentPage, PriceModes) {
  pageharness m;
  cfgvalve& v = vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(0)));
  v.SetDrinkPriceMode(cfgvalve::PRICE_INDEPENDENT);
  v.SetDrinkPrice(price(2500000));
  Open(m);
  pricessubline& line = *LineOf(0);
  EXPECT_TRUE(line.GetPrice().IsVisible());
  EXPECT_EQ(line.GetPrice().GetValue(), 2500000);
  struct modecase {
    uint32_t uMode;
    bool bShown, bTyped;
  } const CASES[] = {{1, false, false}, {2, true, true}, {0, true, false}};
  for (const modecase& c : CASES) {
    m.Tap(&line.GetMode());
    m.Tap(line.GetMode().GetRadio().GetOption(c.uMode));
    m.Frame();
    EXPECT_EQ(v.GetDrinkPriceMode(), static_cast<int32_t>(c.uMode));
    EXPECT_EQ(line.GetPrice().IsVisible(), c.bShown) << c.uMode;
    EXPECT_EQ(line.GetPrice().GetState() != cmnctl::EDIT_DISABLED, c.bTyped) << c.uMode;
    if (c.bShown) {
      EXPECT_EQ(line.GetPrice().GetValue(), 2500000) << c.uMode;
    }
  }
}

// The keypad on the last drink's price scrolls the whole row into the part
// left above the keypad and stays on that drink's price although another
// row control now shows it; the Reader tab hides the list, Prices shows it
// again as it was.
TEST(PaymentPage, TheEditedPriceStaysInView) {
  pageharness m;
  const uint32_t uLast = vCfgSetting.GetBrandCount() + vCfgSetting.GetWaterCount() - 1;
  cfgvalve& v = vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetWaterValve(uLast - vCfgSetting.GetBrandCount())));
  v.SetDrinkPriceMode(cfgvalve::PRICE_INDEPENDENT);
  Open(m);
  EXPECT_FALSE(List().GetScroll().IsVisible());  // 801 pixels of list in 884
  m.Tap(&LineOf(uLast)->GetPrice());
  m.Frame(3);
  pricessubline* pLine = LineOf(uLast);
  ASSERT_NE(pLine, nullptr);
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), &pLine->GetPrice());
  const rect rView = List().GetView().GetRect();
  const int32_t V = static_cast<int32_t>(rView.w);
  EXPECT_LT(V, 801);
  EXPECT_EQ(List().GetScrollPos(), 217 + 73 * static_cast<int32_t>(uLast + 1) - V);
  EXPECT_TRUE(List().GetScroll().IsVisible());
  m.Type("#1.5=");
  m.Frame(2);
  EXPECT_EQ(v.GetDrinkPrice().GetCount(), 1500000);
  m.Type("|");  // closed, it stays closed
  m.Frame(2);
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), nullptr);
  m.Tap(Page().GetTabs().GetOption(1));
  m.Frame(2);
  EXPECT_EQ(m.ScreenMan().GetEditTarget(), nullptr);
  EXPECT_FALSE(List().IsVisible());
  EXPECT_TRUE(m.Shows("pages/payment-reader"));
  m.Tap(Page().GetTabs().GetOption(0));
  m.Frame(2);
  EXPECT_TRUE(List().IsVisible());
  EXPECT_EQ(LineOf(uLast)->GetPrice().GetValue(), 1500000);
}

}  // namespace
