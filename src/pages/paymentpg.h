// The payment page: the machine's drink prices. The "Prices" tab holds a
// scrolling list: the transaction fee, the volume the default price is for,
// the volume step of a total and the default price, then one row per brand
// and water button with its price mode (default, free or its own price).
// Twelve row controls serve every drink, re-assigned as the list scrolls;
// the list keeps the field being typed visible above the keypad. Every
// value is written to the settings when it is committed.
#pragma once

#include <stdint.h>

#include "cmnctl/dropradio.h"
#include "cmnctl/numedit.h"
#include "cmnctl/numfixededit.h"
#include "cmnctl/radio.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "controls/smallcontrols.h"
#include "controls/syruptag.h"
#include "pages/page.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

namespace cmnctl {
class screenman;
}

constexpr uint32_t PRICES_LINES = 12;
constexpr uint32_t PRICES_SETTINGS = 4;
constexpr int32_t PRICES_FEE_ID = 100;  // then 101 "Priced per", 102 "Total every", 103 default price
constexpr int32_t PRICES_PARK_ID = 200;
constexpr int32_t PRICES_SCROLL_ID = 201;
constexpr int32_t PRICES_BACKGROUND_ID = 202;
constexpr int32_t PRICES_MODE_ID = 300;
constexpr int32_t PRICES_PRICE_ID = 301;
constexpr int32_t PAYMENT_TABS_ID = 0xF000;

// One drink of the list: its tag, price mode and price.
class pricessubline : public control {
 public:
  pricessubline(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, uint32_t uIndex);

  void SetDrink(uint32_t uDrink);
  void Empty();
  void Refresh();
  int32_t GetValve() const { return m_iValve; }
  cmnctl::dropradio& GetMode() { return m_Mode; }
  numfixededit& GetPrice() { return m_Price; }

  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

 private:
  syruptag m_Tag;
  controlfill m_Separator;
  cmnctl::dropradio m_Mode;
  numfixededit m_Price;
  cmnctl::txtlabel m_Unit;
  uint32_t m_uIndex;
  int32_t m_iValve;
};

class pricessubpg : public controlstack {
 public:
  pricessubpg(cmnctl::screenman* pMan, control* pParent, const rect& r);
  ~pricessubpg() override;

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  pricessubline& GetLine(uint32_t k) { return *m_apLine[k]; }
  uint32_t GetFirstLine() const { return m_uFirstLine; }
  int32_t GetScrollPos() const { return m_iScrollPos; }
  cmnctl::scrollbar& GetScroll() { return m_Scroll; }
  control& GetSettingEdit(uint32_t j);
  const controlstack& GetView() const { return m_View; }

 private:
  void Layout();
  void SetScrollPos(int32_t iPos);
  void FillUnitLabel(cmnctl::txtlabel& label);

  cmnctl::screenman* m_pScreenMan;
  controlstack m_View;
  controlgroup m_Content;
  cmnctl::scrollbar m_Scroll;
  clicknet m_Background;
  cmnctl::txtlabel m_aTitle0, m_aTitle1, m_aTitle2, m_aTitle3;
  numfixededit m_FeeEdit;
  cmnctl::numedit m_PerEdit;
  cmnctl::numedit m_TickEdit;
  numfixededit m_DefaultEdit;
  cmnctl::txtlabel m_aUnit0, m_aUnit1, m_aUnit2, m_aUnit3;
  controlfill m_Separator;
  cmnctl::numedit m_ParkEdit;
  pricessubline* m_apLine[PRICES_LINES];
  int32_t m_iScrollPos;
  uint32_t m_uFirstLine;
  int32_t m_iFocus;
  int32_t m_iEnsure;
  uint8_t m_bSettingScroll;
  uint8_t m_bSettingFocus;
  uint8_t m_bLayoutPending;
};

class paymentpg : public page {
 public:
  explicit paymentpg(cmnctl::screenman* pMan);

  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_Stack; }
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;

  pricessubpg& GetPrices() { return m_Prices; }
  cmnctl::radio& GetTabs() { return m_Tabs; }

 private:
  cmnctl::screenman* m_pScreenMan;
  pagestack m_Stack;
  cmnctl::radio m_Tabs;
  pricessubpg m_Prices;
  uint32_t m_uTab;
};
