/*
 * Turns a selection into visible parts and places them along the tag's logical axes. SetSelection
 * starts from everything hidden, shows and fills what the kind calls for, and on every path ends
 * in DoLayout. DoLayout reads the picture's current visibility to divide the length, so visibility
 * has to be settled before it runs. Size, compact mode and picture changes go through the same
 * DoLayout, which leaves texts and colours alone.
 */
#include "controls/syruptag.h"

#include <string>

#include "base/phrasetable.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cfgvalve.h"
#include "gfx/bmpfont.h"
#include "images.h"

namespace {

constexpr uint32_t FILL = 0xFF606060;
constexpr uint32_t TEXT = 0xFFFFFFFF;
constexpr int32_t LINE1 = 16;  // the name line's logical height

// Long texts and built-in pictures of the water kinds 0 to 3.
const uint32_t WATER_TEXT[4] = {22, 23, 119, 159};
// Kinds 0 and 3 share picture 21, so only the text tells them apart.
const int32_t WATER_IMAGE[4] = {21, 20, 22, 21};

void StyleLabel(cmnctl::txtlabel& l, const bmpfont* pFont) {
  l.SetTextColour(TEXT);
  l.SetFont(pFont);
  l.SetPadH(1);
  l.SetPadV(2);
}

}  // namespace

syruptag::syruptag(cmnctl::screenman* pStyle, uint32_t uOrient, control* pParent)
    : control(pParent, false),
      m_uOrient(uOrient),
      m_Fill(this, FILL),
      m_Label1(pStyle, uOrient, this),
      m_Label2(pStyle, uOrient, this),
      m_Image(this, true),
      m_bShowImage(1),
      m_bCompact(0) {
  m_Fill.SetZ(0);
  StyleLabel(m_Label1, vFontSmall);
  StyleLabel(m_Label2, vFontTiny);
  // Comes last because it lays out the fill, labels and picture, which must exist by then.
  SetRect(rect{0, 0, 72, 172});
}

void syruptag::SetRect(const rect& r) {
  control::SetRect(r);
  DoLayout();
}

void syruptag::SetCompact(bool bCompact) {
  if ((m_bCompact != 0) == bCompact) return;
  m_bCompact = bCompact ? 1 : 0;
  DoLayout();
}

// The flag keeps the caller's wish apart from the picture's own visibility, which HideAll clears;
// SetSelection restores the picture from the flag.
void syruptag::Layout(bool bShowImage) {
  m_bShowImage = bShowImage ? 1 : 0;
  m_Image.SetVisible(bShowImage);
  DoLayout();
}

void syruptag::SetColours(uint32_t uTextColour, uint32_t uFillColour) {
  m_Fill.SetColour(uFillColour, 0);
  m_Label1.SetTextColour(uTextColour);
  m_Label2.SetTextColour(uTextColour);
}

void syruptag::ResetColours() { SetColours(TEXT, FILL); }

void syruptag::PlacePart(control& ctl, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  // Starts at 0, 0 rather than at m_rc's position, since the parts are placed relative to the tag.
  const rect rTag = {0, 0, m_rc.w, m_rc.h};
  point p;
  geom::AnchorPoint(&p, m_uOrient, &rTag, anchor::TOPLEFT);
  geom::OffsetPoint(&p, &p, m_uOrient, dx, dy);
  rect r;
  geom::RectAtPoint(&r, m_uOrient, &p, anchor::TOPLEFT, w, h);
  ctl.SetRect(r);
}

void syruptag::DoLayout() {
  const bool bSwap = (m_uOrient & orient::SWAP) != 0;
  // L is the length along the text and T the thickness across it. With SWAP, the initial 72 x 172
  // gives L = 172 and T = 72.
  const int32_t L = static_cast<int32_t>(bSwap ? m_rc.h : m_rc.w);
  const int32_t T = static_cast<int32_t>(bSwap ? m_rc.w : m_rc.h);
  m_Fill.SetRect(rect{0, 0, m_rc.w, m_rc.h});
  const bool bImage = m_Image.IsVisible();
  // A visible picture takes a T x T square off the end of the line: 172 - 72 leaves 100 for the
  // text. A tag thicker than it is long leaves 0, not a negative width.
  const int32_t iText = bImage ? (L - T > 0 ? L - T : 0) : L;
  if (m_bCompact) {
    PlacePart(m_Label1, 0, 0, iText, T);
    // Emptied rather than hidden, so leaving compact mode brings the second label back without a
    // new selection.
    m_Label2.SetRect(rect{0, 0, 0, 0});
  } else {
    PlacePart(m_Label1, 0, 0, iText, LINE1);
    PlacePart(m_Label2, 0, LINE1, iText, T - LINE1 > 0 ? T - LINE1 : 0);
  }
  if (bImage) {
    const rect rTag = {0, 0, m_rc.w, m_rc.h};
    point p;
    geom::AnchorPoint(&p, m_uOrient, &rTag, anchor::TOPRIGHT);
    rect r;
    geom::RectAtPoint(&r, m_uOrient, &p, anchor::TOPRIGHT, T, T);
    // The margin is shared by both sides: T = 72 gives a 64 x 64 picture inset by 4. Below 8 the
    // margin shrinks to T, so the unsigned subtraction ends at 0 instead of wrapping.
    const int32_t s = T > 8 ? 8 : T;
    m_Image.SetRect(rect{r.x + s / 2, r.y + s / 2, r.w - static_cast<uint32_t>(s), r.h - static_cast<uint32_t>(s)});
  }
}

void syruptag::HideAll() {
  m_Fill.SetVisible(false);
  m_Label1.SetVisible(false);
  m_Label2.SetVisible(false);
  m_Image.SetVisible(false);
}

void syruptag::SetSelection(int32_t iKind, int32_t iIndex) {
  HideAll();
  if (iKind == SO_TARGET) {
    const widestr wsName = vCfgSetting.GetSOTargetName(iIndex);
    // Without a name nothing is shown, not even the fill.
    if (wsName.GetLength()) {
      m_Label1.SetText(wsName);
      m_Fill.SetVisible(true);
      m_Label1.SetVisible(true);
    }
    DoLayout();
    return;
  }
  if (iKind == SO_SENSOR) {
    m_Label1.SetPhrase(52);
    // Sensors are numbered from one on screen: index 0 reads 1.
    m_Label1.SetParamText(0, widestr::FromUtf8(std::to_string(iIndex + 1).c_str()));
    m_Fill.SetVisible(true);
    m_Label1.SetVisible(true);
    DoLayout();
    return;
  }
  // Stays -1 for a negative index or an unknown kind, which leaves the tag hidden.
  int32_t iValve = -1;
  if (iIndex >= 0) {
    const uint32_t u = static_cast<uint32_t>(iIndex);
    switch (iKind) {
      case VALVE: iValve = u < MAX_VALVES ? iIndex : -1; break;
      case BRAND_BUTTON: iValve = vCfgSetting.GetBrandValve(u); break;
      case WATER_BUTTON: iValve = vCfgSetting.GetWaterValve(u); break;
      case FLAVOR_BUTTON: iValve = vCfgSetting.GetFlavorValve(u); break;
      default: break;
    }
  }
  // Checks the configuration's answers as well as the caller's index, so GetValve below gets an
  // index under MAX_VALVES.
  if (iValve < 0 || static_cast<uint32_t>(iValve) >= MAX_VALVES) {
    DoLayout();
    return;
  }
  m_Fill.SetVisible(true);
  m_Label1.SetVisible(true);
  m_Label2.SetVisible(true);
  m_Image.SetVisible(m_bShowImage != 0);
  m_Label1.SetText(vCfgModel.GetValve(static_cast<uint32_t>(iValve)).m_wsPhysical);
  const cfgvalve& v = vCfgSetting.GetValve(static_cast<uint32_t>(iValve));
  const int32_t iFunction = v.GetFunction();
  const int32_t iWater = v.GetWater();
  // A water kind outside 0 to 3 falls back to 0 to stay inside the tables.
  const uint32_t uWater = iWater >= 0 && iWater < 4 ? static_cast<uint32_t>(iWater) : 0;
  // For a button the kind alone decides what is shown; for a valve its configured function does.
  if (iKind == WATER_BUTTON) {
    m_Label2.SetPhrase(WATER_TEXT[uWater]);
    m_Image.SetImage(IMGCAT_MENU, vCfgSetting.IsSodaButton(static_cast<uint32_t>(iIndex)) ? 32 : 33);
  } else if (iKind == BRAND_BUTTON || (iKind == VALVE && iFunction == cfgvalve::BRAND)) {
    const int32_t iSyrup = v.GetSyrup();
    m_Label2.SetText(iSyrup >= 0 ? vBrandDb.GetName(iSyrup) : widestr());
    // A negative syrup means none is assigned: the name is blank and the image is set to 0, 0.
    m_Image.SetImage(iSyrup >= 0 ? IMGCAT_BRAND_MENUGFX : 0, iSyrup >= 0 ? iSyrup : 0);
  } else if (iKind == FLAVOR_BUTTON || (iKind == VALVE && iFunction == cfgvalve::FLAVOR)) {
    const int32_t iSyrup = v.GetSyrup();
    m_Label2.SetText(iSyrup >= 0 ? vFlavorDb.GetName(iSyrup) : widestr());
    m_Image.SetImage(iSyrup >= 0 ? IMGCAT_FLAVOR_MENUGFX : 0, iSyrup >= 0 ? iSyrup : 0);
  } else if (iKind == VALVE && iFunction == cfgvalve::WATER) {
    m_Label2.SetPhrase(WATER_TEXT[uWater]);
    m_Image.SetImage(IMGCAT_MENU, WATER_IMAGE[uWater]);
  } else {
    m_Label2.SetText(widestr());
    m_Image.SetImage(0, 0);
  }
  DoLayout();
}
