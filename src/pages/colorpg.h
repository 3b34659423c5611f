// The colour page: one colour edited for another page, chosen on a hue and
// saturation field with a value bar, on three red, green and blue scroll
// bars or typed in three number edits, all kept in step. The colour the
// page was opened with stays in view and undo returns to it. A light-ribbon
// colour is drawn as the LED shows it and previewed live on the ribbon;
// leaving hands the edited colour back to the opener once.
#pragma once

#include <stdint.h>

#include "base/rgbcolor.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/numedit.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "controls/smallcontrols.h"
#include "controls/token.h"
#include "pages/page.h"
#include "winman/control.h"

namespace cmnctl {
class screenman;
}

using colorpgcallback = void (*)(const rgbcolor& colour, uint32_t uArg);

constexpr int32_t COLOR_UNDO_ID = 7;
constexpr int32_t COLOR_PICKER_ID = 8;
constexpr int32_t COLOR_VALUE_ID = 9;

// The hue (along y) and saturation (along x) field inside a 20-pixel margin.
class colorpgpicker : public control {
 public:
  colorpgpicker(control* pParent, uint32_t uId);
  ~colorpgpicker() override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;

 private:
  uint32_t m_uId;
  // The field as last drawn, made again only when the colour form changes.
  gfxdc* m_pField;
  int8_t m_iFieldLed;
};

// The value bar: greys from black to white along x.
class colorpgval : public control {
 public:
  colorpgval(control* pParent, uint32_t uId);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;

 private:
  uint32_t m_uId;
};

class colorpg : public page {
 public:
  explicit colorpg(cmnctl::screenman* pMan);
  ~colorpg() override;

  // The visit to come: the colour, whom to hand the result to, and whether
  // it is a light-ribbon colour. Called just before the page is shown.
  static void Setup(const rgbcolor& colour, colorpgcallback pfnCallback, uint32_t uArg, bool bLed);

  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_Stack; }
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  // However the page is left, the ribbon shows its own light again.
  void OnLeave() override;

  const rgbcolor& GetColour() const { return m_Colour; }
  colorpgpicker& GetPicker() { return m_Picker; }
  colorpgval& GetValueBar() { return m_ValueBar; }
  cmnctl::scrollbar& GetScroll(uint32_t uChannel);
  cmnctl::numedit& GetEdit(uint32_t uChannel);
  const token& GetPickerCursor() const { return m_PickerCursor; }
  const borderrect& GetNewSwatch() const { return m_NewSwatch; }

 private:
  void SetColour(const rgbcolor& c, bool bFromPicker);
  void SetFieldsVisible(bool bVisible);
  void CloseKeypad();
  void PlaceCursors();
  rgbcolor WithChannel(uint32_t uChannel, uint8_t uValue) const;

  cmnctl::screenman* m_pScreenMan;
  pagestack m_Stack;
  cmnctl::txtlabel m_RedLabel, m_GreenLabel, m_BlueLabel;
  cmnctl::scrollbar m_RedScroll, m_GreenScroll, m_BlueScroll;
  cmnctl::numedit m_RedEdit, m_GreenEdit, m_BlueEdit;
  borderrect m_OldSwatch, m_NewSwatch;
  cmnctl::menubtn m_UndoBtn;
  colorpgpicker m_Picker;
  colorpgval m_ValueBar;
  token m_PickerCursor, m_ValueCursor;
  token m_Arrow;
  rgbcolor m_Colour;
  uint8_t m_uHue, m_uSat, m_uVal;
  uint8_t m_bNumEdit;
};

// The screen colour of a value on the page in use: the LED's look for a
// ribbon colour, else its bytes, opaque.
uint32_t ColorPageDisplay(const rgbcolor& c);
