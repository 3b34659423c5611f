/*
 * Edits the drink prices in a list that runs from the right edge of the page to the left, with the
 * columns of a row spread down y. Edits write their values to vCfgSetting, while scrolling, focus
 * and client-area changes set m_bLayoutPending, which the next Tick turns into one Layout. Layout
 * measures the visible area, settles the scroll position, hands drinks to the row controls and
 * puts the edit back on the focused item. Two guard flags mark notifications that the list causes
 * itself, so they aren't taken for the user's.
 */
#include "pages/paymentpg.h"

#include "base/util.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "pages/navtrail.h"
#include "price.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 251;
constexpr uint32_t PHRASE_PRICES = 257, PHRASE_READER = 253;
constexpr uint32_t PHRASE_UNIT_PRICE = 252;  // "{1}{2}/{3}{4}"
constexpr uint32_t MODE_PHRASES[3] = {259, 258, 260};  // "Default", "Free", "Special"
constexpr uint32_t SETTING_PHRASES[PRICES_SETTINGS] = {261, 256, 254, 255};
const wchar_t* const CURRENCY = L"USD";

// Along the list: the setting rows, then the drinks.
constexpr int32_t SETTING_PITCH = 54;
// Four settings of 54 take 216 and the separator takes 1, so the drinks begin at 217.
constexpr int32_t DRINK_START = 217;
constexpr int32_t DRINK_PITCH = 73;
// No item to focus or to bring into view.
constexpr int32_t NO_ITEM = -5;

// Volumes a price refers to, in ml.
constexpr float PRICING_MIN_ML = 0.5f, PRICING_MAX_ML = 3000.0f;
// The largest price an edit takes: 9,999,999.99, in millionths.
constexpr int64_t PRICE_MAX = 9999999990000LL;

const cfgunitvol& Unit() { return vCfgUnitVol[vCfgSetting.GetVolumeUnit()]; }

// Edits work in millionths, while prices are kept to two decimals: 1.235, held as 1235000, becomes
// 1240000 on its way to the settings.
price Rounded(int64_t llCount) {
  price p(llCount);
  p.RoundHalfAway(-2);
  return p;
}

uint32_t DrinkCount() { return vCfgSetting.GetBrandCount() + vCfgSetting.GetWaterCount(); }

void MoveAway(control& c, int32_t y) { c.SetPos(0, y); }

}  // namespace

// ---- one drink ----

pricessubline::pricessubline(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, uint32_t uIndex)
    : control(pParent, false),
      m_Tag(pMan, uOrient, this),
      m_Separator(this, 0xFF606060),
      m_Mode(pMan, uOrient, this, PRICES_MODE_ID),
      m_Price(pMan, uOrient, this, PRICES_PRICE_ID),
      m_Unit(pMan, uOrient, this),
      m_uIndex(uIndex),
      m_iValve(-1) {
  m_Tag.SetRect({1, 0, 72, 172});
  m_Separator.SetRect({0, 172, 1, 526});
  m_Separator.SetZ(0);
  m_Mode.SetOptionCount(3);
  for (uint32_t o = 0; o < 3; ++o) m_Mode.SetOptionPhrase(o, MODE_PHRASES[o]);
  m_Mode.SetPos(11, 176);
  m_Price.SetRect({11, 329, 50, 135});
  m_Price.SetValueScale(6);
  m_Price.SetDisplayDecimals(2);
  m_Price.SetRange(0, PRICE_MAX);
  m_Unit.SetRect({1, 468, 72, 180});
  m_Unit.SetFont(vFontMedium);
  m_Unit.SetPhrase(PHRASE_UNIT_PRICE);
}

// A valve of -1 marks the row as unused. Refresh, EDIT_DONE and the mode click all test it, so a
// row without a drink writes nothing to the settings.
void pricessubline::Empty() {
  m_iValve = -1;
  m_Tag.SetSelection(0, 0);
  m_Separator.SetVisible(false);
  m_Mode.SetVisible(false);
  MoveAway(m_Mode, -300);
  m_Price.SetVisible(false);
  m_Price.SetDisabled(true);
  m_Unit.SetVisible(false);
}

// Brands are numbered first, then the water buttons: with 5 brands, drink 6 is water button 1. A
// drink without a valve, a valve number outside the model's count and a number past the last drink
// all end in Empty.
void pricessubline::SetDrink(uint32_t d) {
  const uint32_t uBrands = vCfgSetting.GetBrandCount();
  int32_t iValve = -1;
  if (d < uBrands) {
    m_Tag.SetSelection(syruptag::BRAND_BUTTON, static_cast<int32_t>(d));
    iValve = vCfgSetting.GetBrandValve(d);
  } else if (d < DrinkCount()) {
    m_Tag.SetSelection(syruptag::WATER_BUTTON, static_cast<int32_t>(d - uBrands));
    iValve = vCfgSetting.GetWaterValve(d - uBrands);
  }
  if (iValve < 0 || static_cast<uint32_t>(iValve) >= vCfgModel.GetValveCount()) {
    Empty();
    return;
  }
  m_iValve = iValve;
  m_Separator.SetVisible(true);
  m_Mode.SetVisible(true);
  // Empty moved this control to y -300, so a row that is used again has to put it back.
  m_Mode.SetPos(11, 176);
  const int32_t iMode = vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetDrinkPriceMode();
  if (iMode >= 0 && iMode < 3) m_Mode.Select(static_cast<uint32_t>(iMode));
  Refresh();
}

// Shows the valve's price as the settings hold it. A free drink hides price and unit; otherwise
// the price is shown, but only PRICE_INDEPENDENT leaves it open to typing.
void pricessubline::Refresh() {
  if (m_iValve < 0) return;
  const cfgvalve& v = vCfgSetting.GetValve(static_cast<uint32_t>(m_iValve));
  if (v.GetDrinkPriceMode() == cfgvalve::PRICE_FREE) {
    m_Price.SetVisible(false);
    m_Price.SetDisabled(true);
    m_Unit.SetVisible(false);
    return;
  }
  m_Price.SetVisible(true);
  m_Price.SetDisplayDecimals(2);
  m_Price.SetValue(v.GetDrinkPrice().GetCount());
  m_Price.SetDisabled(v.GetDrinkPriceMode() != cfgvalve::PRICE_INDEPENDENT);
  const cfgunitvol& u = Unit();
  m_Unit.SetParamText(0, widestr());
  m_Unit.SetParamText(1, CURRENCY);
  m_Unit.SetParamText(2, util::FloatToText(static_cast<int>(u.m_uUs + 1), vCfgSetting.GetDrinkUnit() * u.m_fPerMl));
  m_Unit.SetParamPhrase(3, u.m_uShortText);
  m_Unit.SetVisible(true);
}

// Stores what concerns this drink, then passes the notification up with iArg1 replaced by the
// row's index. The list tells the senders apart by that number: 0 to 11 is a row, 100 to 103 a
// setting.
int pricessubline::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::EDIT_DONE:
      if (m_iValve >= 0) vCfgSetting.GetValve(static_cast<uint32_t>(m_iValve)).SetDrinkPrice(Rounded(m_Price.GetValue()));
      if (m_pParent) Notify(m_pParent, notifydir::UP, this, iCode, static_cast<int>(m_uIndex), iArg2);
      return 1;
    case notifycode::EDIT_START:
      if (m_pParent) Notify(m_pParent, notifydir::UP, this, iCode, static_cast<int>(m_uIndex), iArg2);
      return 1;
    case notifycode::CLICK:
      if (iArg1 == PRICES_MODE_ID && m_iValve >= 0) {
        cfgvalve& v = vCfgSetting.GetValve(static_cast<uint32_t>(m_iValve));
        v.SetDrinkPriceMode(iArg2);
        const int32_t iMode = v.GetDrinkPriceMode();
        if (iMode >= 0 && iMode < 3) m_Mode.Select(static_cast<uint32_t>(iMode));
        Refresh();
      }
      if (m_pParent) Notify(m_pParent, notifydir::UP, this, iCode, static_cast<int>(m_uIndex), iArg2);
      return 1;
    default:
      return 0;
  }
}

// ---- the list ----

pricessubpg::pricessubpg(cmnctl::screenman* pMan, control* pParent, const rect& r)
    : controlstack(pParent, false, r),
      m_pScreenMan(pMan),
      m_View(this, false, rect{0, 0, r.w, r.h}),
      m_Content(&m_View),
      m_Scroll(pMan, pMan->GetOrientation(), this, PRICES_SCROLL_ID),
      m_Background(&m_View, PRICES_BACKGROUND_ID),
      m_aTitle0(pMan, pMan->GetOrientation(), &m_Content),
      m_aTitle1(pMan, pMan->GetOrientation(), &m_Content),
      m_aTitle2(pMan, pMan->GetOrientation(), &m_Content),
      m_aTitle3(pMan, pMan->GetOrientation(), &m_Content),
      m_FeeEdit(pMan, pMan->GetOrientation(), &m_Content, PRICES_FEE_ID),
      m_PerEdit(pMan, pMan->GetOrientation(), &m_Content, PRICES_FEE_ID + 1),
      m_TickEdit(pMan, pMan->GetOrientation(), &m_Content, PRICES_FEE_ID + 2),
      m_DefaultEdit(pMan, pMan->GetOrientation(), &m_Content, PRICES_FEE_ID + 3),
      m_aUnit0(pMan, pMan->GetOrientation(), &m_Content),
      m_aUnit1(pMan, pMan->GetOrientation(), &m_Content),
      m_aUnit2(pMan, pMan->GetOrientation(), &m_Content),
      m_aUnit3(pMan, pMan->GetOrientation(), &m_Content),
      m_Separator(&m_Content, 0xFF606060),
      m_ParkEdit(pMan, pMan->GetOrientation(), &m_View, PRICES_PARK_ID),
      m_iScrollPos(0),
      m_uFirstLine(0),
      m_iFocus(NO_ITEM),
      m_iEnsure(NO_ITEM),
      m_bSettingScroll(0),
      m_bSettingFocus(0),
      m_bLayoutPending(0) {
  m_Scroll.SetZ(1);
  m_Background.SetRect({0, 0, r.w, r.h});
  m_Background.SetZ(-1);
  m_Background.SetMode(1);
  cmnctl::txtlabel* apTitle[PRICES_SETTINGS] = {&m_aTitle0, &m_aTitle1, &m_aTitle2, &m_aTitle3};
  control* apEdit[PRICES_SETTINGS] = {&m_FeeEdit, &m_PerEdit, &m_TickEdit, &m_DefaultEdit};
  cmnctl::txtlabel* apUnit[PRICES_SETTINGS] = {&m_aUnit0, &m_aUnit1, &m_aUnit2, &m_aUnit3};
  for (uint32_t j = 0; j < PRICES_SETTINGS; ++j) {
    // The content's origin is the start of the list and rows extend to negative x: setting 2 lies
    // at -50 - 108 = -158. Moving the content right therefore carries the first rows out past the
    // right edge.
    const int32_t x = -50 - SETTING_PITCH * static_cast<int32_t>(j);
    apTitle[j]->SetRect({x, 0, 50, 325});
    apTitle[j]->SetPhrase(SETTING_PHRASES[j]);
    apEdit[j]->SetRect({x, 329, 50, 135});
    apUnit[j]->SetRect({x, 468, 50, 180});
    apUnit[j]->SetFont(vFontMedium);
  }
  for (numfixededit* p : {&m_FeeEdit, &m_DefaultEdit}) {
    p->SetValueScale(6);
    p->SetDisplayDecimals(2);
    p->SetRange(0, PRICE_MAX);
  }
  m_aUnit0.SetText(CURRENCY);
  m_aUnit3.SetPhrase(PHRASE_UNIT_PRICE);
  m_Separator.SetRect({-217, 172, 1, 526});
  m_Separator.SetZ(0);
  // This edit holds the keypad while the focused field can't, for example when its row is scrolled
  // out of view. It hangs from the view, not the content, so scrolling doesn't move it.
  m_ParkEdit.SetPos(-300, -300);
  m_ParkEdit.SetVisible(false);
  for (uint32_t k = 0; k < PRICES_LINES; ++k) {
    m_apLine[k] = new pricessubline(pMan, pMan->GetOrientation(), &m_Content, k);
    m_apLine[k]->SetRect({-290 - DRINK_PITCH * static_cast<int32_t>(k), 0, 73, 698});
    m_apLine[k]->Empty();
  }
}

pricessubpg::~pricessubpg() {
  for (pricessubline* p : m_apLine) delete p;
}

control& pricessubpg::GetSettingEdit(uint32_t j) {
  control* apEdit[PRICES_SETTINGS] = {&m_FeeEdit, &m_PerEdit, &m_TickEdit, &m_DefaultEdit};
  return *apEdit[j < PRICES_SETTINGS ? j : 0];
}

void pricessubpg::FillUnitLabel(cmnctl::txtlabel& label) {
  const cfgunitvol& u = Unit();
  label.SetParamText(0, widestr());
  label.SetParamText(1, CURRENCY);
  label.SetParamText(2, util::FloatToText(static_cast<int>(u.m_uUs + 1), vCfgSetting.GetDrinkUnit() * u.m_fPerMl));
  label.SetParamPhrase(3, u.m_uShortText);
}

// The flag covers just the call that moves the bar: a SCROLL arriving meanwhile is ignored, as it
// would otherwise schedule another Layout.
void pricessubpg::SetScrollPos(int32_t iPos) {
  m_iScrollPos = iPos;
  m_bSettingScroll = 1;
  m_Scroll.SetPos(static_cast<uint32_t>(iPos < 0 ? 0 : iPos));
  m_bSettingScroll = 0;
}

// Several requests between two ticks lead to one Layout. The flag is cleared first so that a
// request raised during Layout survives to the next tick.
void pricessubpg::Tick() {
  if (m_bLayoutPending) {
    m_bLayoutPending = 0;
    Layout();
  }
  controlstack::Tick();
}

// The order of steps is fixed: the keypad has to be up before the visible part is measured, the
// scroll limits need that size, and the rows need the final position. L is the length of the list
// and V its visible part, both along x.
void pricessubpg::Layout() {
  const uint32_t n = DrinkCount();
  const int32_t L = DRINK_START + DRINK_PITCH * static_cast<int32_t>(n);
  // With a focused item but no edit open, the parked edit is begun now so that the client area is
  // measured with an edit active. m_bSettingFocus keeps the resulting notifications from changing
  // the focus or asking for another layout.
  if (m_iFocus != NO_ITEM && !m_pScreenMan->GetEditTarget()) {
    m_bSettingFocus = 1;
    m_pScreenMan->BeginEdit(&m_ParkEdit);
    m_bSettingFocus = 0;
  }
  // The part of the sub-page the keypad leaves visible, in its own terms.
  rect rClient;
  m_pScreenMan->GetClientRect(&rClient);
  // Intersects the sub-page with the client area, then subtracts the sub-page's origin. For a
  // sub-page at x 70 to 954 and a client area of 0 to 600, the view gets x 0 and width 530.
  // Without an overlap the size is 0, not a wrapped unsigned number.
  const int32_t x0 = m_rc.x > rClient.x ? m_rc.x : rClient.x;
  const int32_t y0 = m_rc.y > rClient.y ? m_rc.y : rClient.y;
  const int32_t x1a = m_rc.x + static_cast<int32_t>(m_rc.w), x1b = rClient.x + static_cast<int32_t>(rClient.w);
  const int32_t y1a = m_rc.y + static_cast<int32_t>(m_rc.h), y1b = rClient.y + static_cast<int32_t>(rClient.h);
  const int32_t x1 = x1a < x1b ? x1a : x1b, y1 = y1a < y1b ? y1a : y1b;
  const rect rView = {x0 - m_rc.x, y0 - m_rc.y, static_cast<uint32_t>(x1 > x0 ? x1 - x0 : 0),
                      static_cast<uint32_t>(y1 > y0 ? y1 - y0 : 0)};
  m_View.SetRect(rView);
  m_Background.SetRect({0, 0, rView.w, rView.h});
  const int32_t V = static_cast<int32_t>(rView.w);
  m_Scroll.SetRange(static_cast<uint32_t>(L), static_cast<uint32_t>(V > 0 ? V : 0), false);
  int32_t iPos = m_iScrollPos;
  if (L <= V) {
    iPos = 0;
    m_Scroll.SetVisible(false);
  } else {
    if (iPos > L - V) iPos = L - V;
    if (iPos < 0) iPos = 0;
    m_Scroll.SetVisible(true);
    const uint32_t uOrient = m_pScreenMan->GetOrientation();
    point a, b;
    geom::AnchorPoint(&a, uOrient, &rView, anchor::TOPRIGHT);
    geom::AnchorPoint(&b, uOrient, &rView, anchor::BOTTOMRIGHT);
    m_Scroll.SetSpan(a, b, true);
  }
  // Scrolls by the least amount that shows the item, then drops the request so that the user can
  // scroll away again. Settings count from -4 to -1, drinks from 0. Drink 3 covers 436 to 509, so
  // with V = 400 and position 0 the position becomes 109.
  if (m_iEnsure != NO_ITEM) {
    const int32_t iStart = m_iEnsure < 0 ? SETTING_PITCH * (m_iEnsure + 4) : DRINK_START + DRINK_PITCH * m_iEnsure;
    const int32_t iEnd = iStart + (m_iEnsure < 0 ? SETTING_PITCH : DRINK_PITCH);
    if (iStart < iPos) iPos = iStart;
    if (iEnd > iPos + V) iPos = iEnd - V;
    m_iEnsure = NO_ITEM;
  }
  if (iPos != m_iScrollPos || static_cast<int32_t>(m_Scroll.GetPos()) != iPos) SetScrollPos(iPos);
  uint32_t uFirst = 0;
  int32_t iRows = 0;
  // Up to here the rows keep the first drinks and the content slides by the whole position.
  // Position 0 with V = 884 gives 667 / 73 + 1 = 10 rows.
  if (iPos <= DRINK_START - 1) {
    m_Content.SetPos(V + iPos, 0);
    iRows = (iPos - DRINK_START + V) / DRINK_PITCH + 1;
  } else {
    // From here the content moves by the remainder alone and the rows change drinks instead. At
    // position 400, 183 / 73 makes drink 2 the first, and the remainder 37 is how far row 0 sticks
    // out past the right edge.
    uFirst = static_cast<uint32_t>((iPos - DRINK_START) / DRINK_PITCH);
    m_Content.SetPos(V + DRINK_START + (iPos - DRINK_START) % DRINK_PITCH, 0);
    iRows = V / DRINK_PITCH + 2;
  }
  if (iRows > static_cast<int32_t>(PRICES_LINES)) iRows = PRICES_LINES;
  if (iRows < 0) iRows = 0;
  // A row commits to the valve it holds at that moment, so the edit leaves the rows before they
  // change drinks. Left open, it could write the typed price to another drink.
  if (m_iFocus != NO_ITEM) {
    m_bSettingFocus = 1;
    m_pScreenMan->BeginEdit(&m_ParkEdit);
    m_bSettingFocus = 0;
  }
  for (uint32_t k = 0; k < PRICES_LINES; ++k) {
    if (static_cast<int32_t>(k) < iRows && uFirst + k < n)
      m_apLine[k]->SetDrink(uFirst + k);
    else
      m_apLine[k]->Empty();
  }
  m_uFirstLine = uFirst;
  if (m_iFocus == NO_ITEM) return;
  m_bSettingFocus = 1;
  if (m_iFocus >= 0) {
    const int32_t k = m_iFocus - static_cast<int32_t>(uFirst);
    // The focused drink may have moved to another row, so the row is worked out afresh. If the
    // drink has none, the parked edit keeps its place.
    if (k >= 0 && k < iRows) m_pScreenMan->BeginEdit(&m_apLine[k]->GetPrice());
  } else {
    const int32_t j = m_iFocus + 4;
    // At position 120 the quotient is 2: settings 0 and 1 are out of view and stay parked, while
    // setting 2, at 108 to 162, is edited again.
    if (j >= iPos / SETTING_PITCH) m_pScreenMan->BeginEdit(&GetSettingEdit(static_cast<uint32_t>(j)));
  }
  m_bSettingFocus = 0;
}

int pricessubpg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::SHOWN: {
      SetScrollPos(0);
      m_Content.SetPos(static_cast<int32_t>(m_View.GetRect().w), 0);
      m_uFirstLine = 0;
      m_FeeEdit.SetValue(vCfgSetting.GetTransFee().GetCount());
      m_aUnit0.SetText(CURRENCY);
      const cfgunitvol& u = Unit();
      cmnctl::numedit* apVol[2] = {&m_PerEdit, &m_TickEdit};
      const float afVol[2] = {vCfgSetting.GetDrinkUnit(), vCfgSetting.GetPricingTick()};
      cmnctl::txtlabel* apUnit[2] = {&m_aUnit1, &m_aUnit2};
      for (uint32_t i = 0; i < 2; ++i) {
        // The settings keep ml, so limits and value are converted to the chosen unit here, and
        // EDIT_DONE converts back with m_fMlPer.
        apVol[i]->SetRange(PRICING_MIN_ML * u.m_fPerMl, PRICING_MAX_ML * u.m_fPerMl);
        apVol[i]->SetDecimals(u.m_uUs + 1);
        apVol[i]->SetValue(afVol[i] * u.m_fPerMl);
        apUnit[i]->SetPhrase(u.m_uShortText);
      }
      m_DefaultEdit.SetValue(vCfgSetting.GetDrinkGlobalPrice().GetCount());
      FillUnitLabel(m_aUnit3);
      Layout();
      return 0;
    }
    case notifycode::CLICK:
      if (iArg1 == PRICES_BACKGROUND_ID) {
        // The focus is dropped along with the edit, or the next Layout would begin an edit again.
        m_pScreenMan->SwitchEdit(nullptr);
        m_iFocus = m_iEnsure = NO_ITEM;
      }
      return 1;
    case notifycode::SCROLL:
      if (m_bSettingScroll) return 1;
      m_iScrollPos = iArg2;
      m_bLayoutPending = 1;
      return 1;
    case notifycode::SCROLL_DRAG:
      m_iScrollPos = iArg2;
      m_bLayoutPending = 1;
      return 1;
    case notifycode::SCROLL_BEGIN:
    case notifycode::SCROLL_END:
      return 1;
    case notifycode::BACK:
      m_pScreenMan->SwitchEdit(nullptr);
      m_iFocus = m_iEnsure = NO_ITEM;
      return 0;
    case notifycode::EDIT_START:
      if (m_bSettingFocus) return 1;
      if (iArg1 >= 0 && iArg1 < 100) {
        // A row index becomes a drink number, which stays right when the rows are re-assigned.
        // Below, 100 to 103 become -4 to -1, clear of the drinks and of NO_ITEM.
        m_iFocus = m_iEnsure = static_cast<int32_t>(m_uFirstLine) + iArg1;
      } else if (iArg1 >= PRICES_FEE_ID && iArg1 < PRICES_FEE_ID + 4) {
        m_iFocus = m_iEnsure = iArg1 - 104;
      } else {
        return 1;
      }
      m_bLayoutPending = 1;
      return 1;
    case notifycode::EDIT_DONE: {
      // The user closed the keypad: the list no longer brings it back.
      if (iArg2 == 1 && !m_bSettingFocus && iArg1 != PRICES_PARK_ID) m_iFocus = m_iEnsure = NO_ITEM;
      const float fMlPer = Unit().m_fMlPer;
      switch (iArg1) {
        case PRICES_FEE_ID:
          vCfgSetting.SetTransFee(Rounded(m_FeeEdit.GetValue()));
          break;
        case PRICES_FEE_ID + 1:
          vCfgSetting.SetDrinkUnit(m_PerEdit.GetValue() * fMlPer);
          FillUnitLabel(m_aUnit3);
          break;
        case PRICES_FEE_ID + 2:
          vCfgSetting.SetPricingTick(m_TickEdit.GetValue() * fMlPer);
          break;
        case PRICES_FEE_ID + 3:
          vCfgSetting.SetDrinkGlobalPrice(Rounded(m_DefaultEdit.GetValue()));
          break;
        default:
          return 1;
      }
      // Rows show the default price and the volume it is for, so they are filled again after a
      // change; the volume step appears in no row. Commits caused by Layout are left out, as they
      // would schedule Layout over and over.
      if (iArg1 != PRICES_FEE_ID + 2 && !m_bSettingFocus) m_bLayoutPending = 1;
      return 1;
    }
    case notifycode::CLIENT_RECT:
      m_bLayoutPending = 1;
      return 0;
    default:
      return 0;
  }
}

// ---- the page ----

paymentpg::paymentpg(cmnctl::screenman* pMan)
    : m_pScreenMan(pMan),
      m_Stack(this, 1, false, PAGE_RECT),
      m_Tabs(pMan, pMan->GetOrientation() ^ orient::SWAP, &m_Stack, PAYMENT_TABS_ID),
      m_Prices(pMan, &m_Stack, rect{70, 70, 884, 698}),
      m_uTab(0) {
  m_Tabs.SetFramed(false);
  m_Tabs.SetStacking(1);
  m_Tabs.SetOptionCount(2);
  m_Tabs.SetOptionPhrase(0, PHRASE_PRICES);
  m_Tabs.SetOptionPhrase(1, PHRASE_READER);
  m_Tabs.SetPos(362, 0);
  m_Tabs.Select(0);
}

int paymentpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    if (iCode == static_cast<int>(notifycode::SHOWN)) navtrail::SetTitleId(PHRASE_TITLE);
    return 0;
  }
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 == PAYMENT_TABS_ID && iArg2 >= 0 && static_cast<uint32_t>(iArg2) != m_uTab) {
        if (iArg2 == 1) {
          m_uTab = 1;
          // BACK makes the list end its edit and forget its focus, which a later Layout of the
          // hidden list would otherwise act on.
          control::Notify(&m_Prices, notifydir::SELF, nullptr, notifycode::BACK, 0, 0);
          m_Prices.SetVisible(false);
          m_pScreenMan->SwitchEdit(nullptr);
        } else if (iArg2 == 0) {
          m_uTab = 0;
          m_pScreenMan->SwitchEdit(nullptr);
          m_Prices.SetVisible(true);
        }
      }
      return 1;
    case notifycode::BACK:
      // Sent just on the first tab, as leaving that tab has already sent it.
      if (m_uTab == 0) control::Notify(&m_Prices, notifydir::SELF, nullptr, notifycode::BACK, iArg1, iArg2);
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}
