/*
 * Edits one colour through three channel bars, three number boxes, a hue and saturation field and
 * a value bar, and keeps them all in step. Setup stores the start colour and the callback in the
 * file-level vColorVisit, and the page reads them when it is shown. The controls report to
 * OnMessage, which works out a new colour and passes it to SetColour, the one place that updates
 * the controls, the new swatch and the light preview. Going back ends the preview and hands the
 * colour to the callback.
 */
#include "pages/colorpg.h"

#include "cmnctl/screenman.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "lighting.h"
#include "pages/navtrail.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 198;
// Border around the active area of a field: a press there still starts a drag, but no colour is
// drawn in it.
constexpr int32_t MARGIN = 20;
constexpr uint32_t FIELD = 512;

// The visit: set by the opener before the page is shown.
struct colorvisit {
  rgbcolor m_Initial;
  colorpgcallback m_pfnCallback = nullptr;
  uint32_t m_uArg = 0;
  uint8_t m_bLed = 0;
  // Set while SetColour moves the controls, so that what they report meanwhile is not taken for
  // user input.
  uint8_t m_bBusy = 0;
  uint8_t m_bPreview = 0;  // the ribbon shows the edited colour
};
colorvisit vColorVisit;

// A point of a field clamped into its active area, as 0 to 255.
uint32_t Scale(int32_t v, int32_t iStart, int32_t iLength) {
  if (v < iStart) v = iStart;
  if (v > iStart + iLength - 1) v = iStart + iLength - 1;
  return static_cast<uint32_t>(((v - iStart) << 8) / iLength);
}

// A press on a visible field (margin included) is taken for a drag; a drag
// reports the point in the active area.
int FieldGesture(control& c, gestureevent* pEvent, int32_t iInsetY, int* px, int* py) {
  int x = static_cast<int>(pEvent->m_fX), y = static_cast<int>(pEvent->m_fY);
  // The control's rect is relative to its parent, so the screen point is converted to the parent's
  // coordinates before the two are compared.
  if (c.GetParent()) c.GetParent()->ScreenToLocal(x, y);
  const rect& r = c.GetRect();
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      if (!c.IsVisible() || x < r.x || y < r.y || x >= r.x + static_cast<int32_t>(r.w) ||
          y >= r.y + static_cast<int32_t>(r.h))
        return 0;
      pEvent->m_pTarget = &c;
      pEvent->m_uFlags |= gestureflag::DRAG;
      return 1;
    // A drag is not tested against the rect: a finger that slides off the field goes on working
    // and is held at the edge by Scale.
    case gesturetype::DRAGSTART:
    case gesturetype::DRAG:
      *px = static_cast<int>(Scale(x, r.x + MARGIN, static_cast<int32_t>(r.w) - 2 * MARGIN));
      *py = static_cast<int>(Scale(y, r.y + iInsetY, static_cast<int32_t>(r.h) - 2 * iInsetY));
      return 2;
    default:
      return 1;
  }
}

}  // namespace

// The colour to paint on this screen for c. In LED mode the colour class supplies it; otherwise
// the channels are packed as they are, opaque: 255, 128, 0 gives 0xFFFF8000.
uint32_t ColorPageDisplay(const rgbcolor& c) {
  if (vColorVisit.m_bLed) return c.GetDisplayColor();
  return 0xFF000000u | (static_cast<uint32_t>(c.GetRed()) << 16) | (static_cast<uint32_t>(c.GetGreen()) << 8) |
         c.GetBlue();
}

// ---- fields ----

colorpgpicker::colorpgpicker(control* pParent, uint32_t uId)
    : control(pParent, true), m_uId(uId), m_pField(nullptr), m_iFieldLed(-1) {}

// The picker owns its cached bitmap.
colorpgpicker::~colorpgpicker() { delete m_pField; }

void colorpgpicker::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  const int32_t w = static_cast<int32_t>(m_rc.w) - 2 * MARGIN, h = static_cast<int32_t>(m_rc.h) - 2 * MARGIN;
  if (w <= 0 || h <= 0) return;
  // The field is computed pixel by pixel, 512 by 512 at the size the page gives it, so it is kept
  // and only redone when the size or the LED mode changes.
  if (!m_pField || m_iFieldLed != static_cast<int8_t>(vColorVisit.m_bLed) ||
      m_pField->GetWidth() != static_cast<uint32_t>(w) || m_pField->GetHeight() != static_cast<uint32_t>(h)) {
    delete m_pField;
    m_pField = new gfxdc(w, h);
    m_iFieldLed = static_cast<int8_t>(vColorVisit.m_bLed);
    for (int32_t y = 0; y < h; ++y) {
      // Hue runs down and saturation across, both at full value; the value bar's setting does not
      // change this picture, so the cache stays good while it moves.
      const uint8_t uHue = static_cast<uint8_t>((y * 255 / h) & 255);
      for (int32_t x = 0; x < w; ++x)
        m_pField->SetPixel(x, y, ColorPageDisplay(rgbcolor::FromHsv(uHue, static_cast<uint8_t>((x * 255 / w) & 255), 255)));
    }
  }
  rect rSrc = m_pField->GetBounds();
  rect rDst = {MARGIN, MARGIN, rSrc.w, rSrc.h};
  dc.Blit(GFXMOV, *m_pField, rSrc, rDst, 255);
}

int colorpgpicker::OnGesture(gestureevent* pEvent) {
  int sx = 0, sy = 0;
  const int iResult = FieldGesture(*this, pEvent, MARGIN, &sx, &sy);
  if (iResult != 2) return iResult;
  // Both coordinates travel in one argument, saturation in the low byte and hue above it: 128 and
  // 64 become 16512. OnMessage takes them apart the same way.
  Notify(this, notifydir::UP, this, notifycode::CLICK, static_cast<int>(m_uId), sx | (sy << 8));
  return 1;
}

colorpgval::colorpgval(control* pParent, uint32_t uId) : control(pParent, true), m_uId(uId) {}

// One vertical line per pixel, from black to nearly white. The lines use the full height, which
// matches the zero vertical inset in OnGesture.
void colorpgval::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  const int32_t w = static_cast<int32_t>(m_rc.w) - 2 * MARGIN;
  for (int32_t x = 0; x < w; ++x) {
    const uint8_t v = static_cast<uint8_t>((x * 255 / w) & 255);
    dc.SetFgColorOp(ColorPageDisplay(rgbcolor::FromRgb(v, v, v)), GFXMOV);
    dc.Line(MARGIN + x, 0, MARGIN + x, static_cast<int32_t>(m_rc.h) - 1);
  }
}

int colorpgval::OnGesture(gestureevent* pEvent) {
  int sx = 0, sy = 0;
  const int iResult = FieldGesture(*this, pEvent, 0, &sx, &sy);
  if (iResult != 2) return iResult;
  Notify(this, notifydir::UP, this, notifycode::CLICK, static_cast<int>(m_uId), sx);
  return 1;
}

// ---- page ----

namespace {

void SetupLabel(cmnctl::txtlabel& l, uint32_t uPhrase, const rect& r) {
  l.SetPhrase(uPhrase);
  l.SetPadV(10);
  l.SetVAlign(BMPFONT_DRAW_BASE);
  l.SetFont(vFontMedium);
  l.SetRect(r);
}

void SetupScroll(cmnctl::scrollbar& s, const rect& r) {
  s.SetRect(r);
  // 287 less 32 is 255, the largest value of a channel and the same limit the number boxes have.
  s.SetRange(287, 32, true);
}

void SetupEdit(cmnctl::numedit& e, const rect& r) {
  e.SetRect(r);
  e.SetRange(0.0f, 255.0f);
  e.SetDecimals(0);
}

void SetupCursor(token& t) {
  t.SetLayer0(IMGCAT_MENU, 7);
  t.SetLayer1(IMGCAT_MENU, 8);
  t.SetTint0(0xFFD4D4D4);
  t.SetTint1(0xFFB0B0B0);
}

}  // namespace

// The ids carry meaning: bars 1 to 3 and boxes 4 to 6 stand in the order red, green, blue, and
// OnMessage gets the channel by subtracting 1 or 4.
colorpg::colorpg(cmnctl::screenman* pMan)
    : m_pScreenMan(pMan),
      m_Stack(this, 1, false, PAGE_RECT),
      m_RedLabel(pMan, pMan->GetOrientation(), &m_Stack),
      m_GreenLabel(pMan, pMan->GetOrientation(), &m_Stack),
      m_BlueLabel(pMan, pMan->GetOrientation(), &m_Stack),
      m_RedScroll(pMan, pMan->GetOrientation(), &m_Stack, 1),
      m_GreenScroll(pMan, pMan->GetOrientation(), &m_Stack, 2),
      m_BlueScroll(pMan, pMan->GetOrientation(), &m_Stack, 3),
      m_RedEdit(pMan, pMan->GetOrientation(), &m_Stack, 4),
      m_GreenEdit(pMan, pMan->GetOrientation(), &m_Stack, 5),
      m_BlueEdit(pMan, pMan->GetOrientation(), &m_Stack, 6),
      m_OldSwatch(&m_Stack),
      m_NewSwatch(&m_Stack),
      m_UndoBtn(pMan, pMan->GetOrientation(), &m_Stack, COLOR_UNDO_ID),
      m_Picker(&m_Stack, COLOR_PICKER_ID),
      m_ValueBar(&m_Stack, COLOR_VALUE_ID),
      m_PickerCursor(&m_Stack),
      m_ValueCursor(&m_Stack),
      m_Arrow(&m_Stack),
      m_uHue(0),
      m_uSat(0),
      m_uVal(0),
      m_bNumEdit(0) {
  SetupLabel(m_RedLabel, 195, {927, 190, 35, 448});
  SetupLabel(m_GreenLabel, 196, {821, 190, 35, 448});
  SetupLabel(m_BlueLabel, 197, {715, 190, 35, 448});
  SetupScroll(m_RedScroll, {876, 190, 49, 438});
  SetupScroll(m_GreenScroll, {770, 190, 49, 438});
  SetupScroll(m_BlueScroll, {664, 190, 49, 438});
  SetupEdit(m_RedEdit, {875, 638, 51, 60});
  SetupEdit(m_GreenEdit, {769, 638, 51, 60});
  SetupEdit(m_BlueEdit, {663, 638, 51, 60});
  m_OldSwatch.SetRect({856, 70, 100, 100});
  m_OldSwatch.SetBorderColour(0xFF000000);
  m_NewSwatch.SetRect({723, 70, 100, 100});
  m_NewSwatch.SetBorderColour(0xFF000000);
  m_UndoBtn.SetRect({664, 70, 49, 100});
  m_UndoBtn.SetLibraryImage(IMGCAT_MENU, 23);
  m_Picker.SetRect({91, 70, 552, 552});
  m_ValueBar.SetRect({91, 628, 552, 50});
  SetupCursor(m_PickerCursor);
  SetupCursor(m_ValueCursor);
  m_PickerCursor.SetZ(1);
  m_ValueCursor.SetZ(1);
  m_Arrow.SetLayer0(IMGCAT_MENU, 24);
  m_Arrow.SetTint0(0xFF000000);
  m_Arrow.SetPos(824, 106);
}

colorpg::~colorpg() = default;

// To be called before the page is shown. It only fills vColorVisit; the controls take the colour
// over when the SHOWN message arrives.
void colorpg::Setup(const rgbcolor& colour, colorpgcallback pfnCallback, uint32_t uArg, bool bLed) {
  vColorVisit.m_Initial = colour;
  vColorVisit.m_pfnCallback = pfnCallback;
  vColorVisit.m_uArg = uArg;
  vColorVisit.m_bLed = bLed ? 1 : 0;
}

cmnctl::scrollbar& colorpg::GetScroll(uint32_t uChannel) {
  return uChannel == 0 ? m_RedScroll : uChannel == 1 ? m_GreenScroll : m_BlueScroll;
}

cmnctl::numedit& colorpg::GetEdit(uint32_t uChannel) {
  return uChannel == 0 ? m_RedEdit : uChannel == 1 ? m_GreenEdit : m_BlueEdit;
}

// Two pixels per step, as 256 values cover 512 pixels. The active area of the picker starts at
// 111, 90, and a cursor for 0, 0 stands at 83, 62, which is 28 less on both axes. The numbers
// follow the rects set in the constructor and have to move with them.
void colorpg::PlaceCursors() {
  m_PickerCursor.SetPos(83 + 2 * m_uSat, 2 * (m_uHue + 31));
  m_ValueCursor.SetPos(83 + 2 * m_uVal, 625);
}

// With bFromPicker the caller has already set hue, saturation and value and placed the cursors.
// They are not worked out again from the colour, because that loses them: with the value at 0
// every hue is black, and the picker cursor would jump away from where the user left it.
void colorpg::SetColour(const rgbcolor& c, bool bFromPicker) {
  if (vColorVisit.m_bBusy) return;
  vColorVisit.m_bBusy = 1;
  const uint8_t au[3] = {c.GetRed(), c.GetGreen(), c.GetBlue()};
  for (uint32_t k = 0; k < 3; ++k) {
    GetScroll(k).SetPos(au[k]);
    GetEdit(k).SetValue(au[k]);
  }
  if (!bFromPicker) {
    m_uHue = c.GetHue();
    m_uSat = c.GetSaturation();
    m_uVal = c.GetValue();
    PlaceCursors();
  }
  m_NewSwatch.SetFillColour(ColorPageDisplay(c));
  m_Colour = c;
  if (vColorVisit.m_bLed) {
    // The preview gets the plain channel values, not the display colour used for the swatch. The
    // flag makes OnLeave end a preview only if one was started.
    lighting::PreviewColor((static_cast<uint32_t>(au[0]) << 16) | (static_cast<uint32_t>(au[1]) << 8) | au[2]);
    vColorVisit.m_bPreview = 1;
  }
  vColorVisit.m_bBusy = 0;
}

void colorpg::SetFieldsVisible(bool bVisible) {
  m_Picker.SetVisible(bVisible);
  m_ValueBar.SetVisible(bVisible);
  m_PickerCursor.SetVisible(bVisible);
  m_ValueCursor.SetVisible(bVisible);
}

void colorpg::CloseKeypad() {
  m_pScreenMan->SwitchEdit(nullptr);
  m_bNumEdit = 0;
  SetFieldsVisible(true);
}

// The current colour with one channel replaced; uChannel has to be 0 to 2, as it indexes the array
// directly.
rgbcolor colorpg::WithChannel(uint32_t uChannel, uint8_t uValue) const {
  uint8_t au[3] = {m_Colour.GetRed(), m_Colour.GetGreen(), m_Colour.GetBlue()};
  au[uChannel] = uValue;
  return rgbcolor::FromRgb(au[0], au[1], au[2]);
}

// May be called more than once: the flag is cleared first, so a second call does nothing.
void colorpg::OnLeave() {
  if (!vColorVisit.m_bPreview) return;
  vColorVisit.m_bPreview = 0;
  lighting::EndColorPreview();
}

int colorpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    if (iCode != static_cast<int>(notifycode::SHOWN)) return 0;
    navtrail::SetTitleId(PHRASE_TITLE);
    m_OldSwatch.SetFillColour(ColorPageDisplay(vColorVisit.m_Initial));
    SetColour(vColorVisit.m_Initial, false);
    m_bNumEdit = 0;
    SetFieldsVisible(true);
    // The LED mode may differ from the last visit, and the fields depend on it, so both are drawn
    // again.
    m_Picker.Invalidate();
    m_ValueBar.Invalidate();
    return 1;
  }
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 == COLOR_PICKER_ID) {
        m_uHue = static_cast<uint8_t>(iArg2 >> 8);
        m_uSat = static_cast<uint8_t>(iArg2 & 0xFF);
        PlaceCursors();
        // The hue and saturation just picked are combined with the value kept from before, so a
        // dark colour stays dark while the hue changes.
        SetColour(rgbcolor::FromHsv(m_uHue, m_uSat, m_uVal), true);
      } else if (iArg1 == COLOR_VALUE_ID) {
        m_uVal = static_cast<uint8_t>(iArg2 & 0xFF);
        PlaceCursors();
        SetColour(rgbcolor::FromHsv(m_uHue, m_uSat, m_uVal), true);
      } else if (iArg1 == COLOR_UNDO_ID) {
        SetColour(vColorVisit.m_Initial, false);
      }
      return 1;
    case notifycode::SCROLL:
    case notifycode::SCROLL_DRAG:
      // This test has to come before CloseKeypad: a typed number also moves its bar, and a report
      // of that move would otherwise close the keypad in the middle of the entry.
      if (vColorVisit.m_bBusy) return 1;
      if (m_bNumEdit) CloseKeypad();
      if (iArg1 >= 1 && iArg1 <= 3)
        SetColour(WithChannel(static_cast<uint32_t>(iArg1 - 1), static_cast<uint8_t>(iArg2 & 0xFF)), false);
      return 1;
    case notifycode::SCROLL_BEGIN:
      if (m_bNumEdit) CloseKeypad();
      return 1;
    case notifycode::EDIT_START:
      m_bNumEdit = 1;
      // Hidden fields also refuse presses, since FieldGesture checks visibility.
      SetFieldsVisible(false);
      return 1;
    case notifycode::EDIT_DONE: {
      if (iArg1 < 4 || iArg1 > 6) {
        if (!iArg2) CloseKeypad();
        return 1;
      }
      const uint32_t k = static_cast<uint32_t>(iArg1 - 4);
      const float f = GetEdit(k).GetValue();
      // A negative entry counts as 0, and the fraction is cut off. 200 from box 5 gives channel 1,
      // so green becomes 200 while red and blue stay.
      SetColour(WithChannel(k, static_cast<uint8_t>(static_cast<uint32_t>(f >= 0 ? f : 0) & 0xFF)), false);
      // A nonzero iArg2 takes the number over and leaves the keypad where it is. With zero the
      // entry moves on from red to green to blue, and closes after blue.
      if (iArg2) return 1;
      if (k < 2) {
        m_pScreenMan->BeginEdit(&GetEdit(k + 1));
        m_bNumEdit = 1;
        SetFieldsVisible(false);
      } else {
        CloseKeypad();
      }
      return 1;
    }
    case notifycode::BACK: {
      // The preview ends before the callback runs, so anything the callback does to the lights is
      // not undone by it.
      OnLeave();
      colorpgcallback pfn = vColorVisit.m_pfnCallback;
      // Cleared before the call, so one Setup gives at most one callback, and a new one set from
      // inside the callback is not wiped out.
      vColorVisit.m_pfnCallback = nullptr;
      if (pfn) pfn(m_Colour, vColorVisit.m_uArg);
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    }
    default:
      return 0;
  }
}
