// The label strip service pages put beside a valve, a button or a sold-out
// input: a small picture of what is assigned, the valve's name and the
// assigned name, on a coloured ground. SetSelection fills it from the
// configuration for one of six kinds of selection.
#pragma once

#include <stdint.h>

#include "cmnctl/txtlabel.h"
#include "controls/scaleimg.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

namespace cmnctl {
class screenman;
}

class syruptag : public control {
 public:
  // Kinds of SetSelection.
  enum : int32_t {
    VALVE = 1,        // a valve index 0 to 31
    BRAND_BUTTON = 2,
    WATER_BUTTON = 3,
    FLAVOR_BUTTON = 4,
    SO_TARGET = 5,    // -1 the CO2 supply, else a valve
    SO_SENSOR = 6,    // sensor 0 to 9
  };

  // 72 x 172 at 0, 0, laid out in the orientation's logical axes.
  syruptag(cmnctl::screenman* pStyle, uint32_t uOrient, control* pParent);

  void SetRect(const rect& r) override;
  // One label instead of two.
  void SetCompact(bool bCompact);
  // Shows or hides the picture, which takes part in the layout only while
  // shown.
  void Layout(bool bShowImage);
  void SetColours(uint32_t uTextColour, uint32_t uFillColour);
  void ResetColours();
  void SetSelection(int32_t iKind, int32_t iIndex);

  cmnctl::txtlabel& GetLabel1() { return m_Label1; }
  cmnctl::txtlabel& GetLabel2() { return m_Label2; }
  scaleimg& GetImage() { return m_Image; }
  controlfill& GetFill() { return m_Fill; }

 private:
  void DoLayout();
  void HideAll();
  // Places a logical w x h rect at (dx, dy) from the tag's logical top-left.
  void PlacePart(control& ctl, int32_t dx, int32_t dy, int32_t w, int32_t h);

  uint32_t m_uOrient;
  controlfill m_Fill;
  cmnctl::txtlabel m_Label1;
  cmnctl::txtlabel m_Label2;
  scaleimg m_Image;
  uint8_t m_bShowImage;
  uint8_t m_bCompact;
};
