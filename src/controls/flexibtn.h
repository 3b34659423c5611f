// The button of the customer screen (brand, flavour, water, size and pour
// buttons). It draws nothing itself: up to five part controls placed around
// one anchor point (the button graphic, an undrawn touch area, the keyboard
// cursor and two decorations) whose images, offsets, scales, z, alpha and
// visibility follow the button state (0 to 7) by a style record. Presses on
// the pressable part reach the parent with the button's id, filtered by the
// state; a forwarded HOLD is always ended by exactly one RELEASE, whatever
// state changes, restyling or hiding happen meanwhile.
//
// Calling order: construct (hidden, state 7); SetStyle (a copy of
// GetDefaultStyle overwritten from the UI definition); Place; SetImage for
// the versions used; then SetState as the button's condition changes and
// SetHighlight for the cursor.
#pragma once

#include <stdint.h>

#include "gfx/gfxdc.h"
#include "winman/control.h"

class scaleimg;

// Part locations: the index into the parts and into a state's records.
enum : int32_t {
  FLEXILOCMAIN = 0,
  FLEXILOCTOUCH = 1,
  FLEXILOCCURSOR = 2,
  FLEXILOCDEC1 = 3,
  FLEXILOCDEC2 = 4,
  FLEXILOC_COUNT = 5,
};

// Image versions of the main part.
namespace flexistate {
enum : uint32_t {
  GFX = 0,
  PRESSGFX = 1,
  OUTGFX = 2,
  GRAY = 3,  // made from version 0
};
}  // namespace flexistate

// Button states; 7 hides every part.
namespace flexibtnstate {
enum : int32_t {
  READY = 0,
  NOTREADY = 1,
  ACTIVE = 2,
  INACTIVE = 3,
  SOLDOUT = 4,
  SOLDOUTNOTREADY = 5,
  SOLDOUTINACTIVE = 6,
  HIDDEN = 7,
  STYLED_COUNT = 7,
};
}  // namespace flexibtnstate

// A part's record in a state, or the whole button's placement (x, y, z its
// position and z, scale and alpha multiplying every part's, anchor the main
// part's anchor; hidden unused there).
struct flexiplace {
  int32_t x;
  int32_t y;
  int32_t z;
  float scale;
  uint8_t alpha;
  uint8_t hidden;
  uint32_t anchor;
};

struct flexistatestyle {
  uint32_t uVersion;  // flexistate of the main part
  flexiplace aPlace[FLEXILOC_COUNT];
};

struct flexistyle {
  uint32_t uTouchSet;  // 0: no touch part
  uint32_t uTouchIndex;
  uint32_t uCursorSet;  // 0: the cursor is never shown
  uint32_t uCursorIndex;
  uint32_t uDec1Set;
  uint32_t uDec2Set;
  uint32_t uDec1Index;
  uint32_t uDec2Index;
  flexistatestyle aState[flexibtnstate::STYLED_COUNT];
};

class flexibtn : public control {
 public:
  // Kind 0, 1, 2: the press mode of the pressable part (tap, hold, tap or
  // hold); 3: decoration only.
  flexibtn(control* pParent, int32_t iKind, int32_t iId);
  ~flexibtn() override;

  static void GetDefaultStyle(flexistyle* pOut);
  // Null: the built-in default. The record must outlive its use.
  void SetStyle(const flexistyle* pStyle);
  void SetState(int32_t iState, bool bForce = false);
  // Version 0 to 2.
  void SetImage(uint32_t uVersion, uint32_t uSet, int32_t iIndex);
  void Place(flexiplace p);
  void SetHighlight(bool bOn);

  // Hiding the button while a hold is forwarded ends the hold first.
  void SetVisible(bool bVisible) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  int32_t GetState() const { return m_iState; }
  bool IsHeld() const { return m_bHeld != 0; }
  scaleimg* GetPart(int32_t iLoc) const { return m_vpCtls[iLoc]; }
  const gfxdc& GetGray() const { return m_Gray; }
  const flexiplace& GetPlace() const { return m_Place; }

 private:
  bool Forwards() const;
  // One RELEASE for the hold in progress, through the button's own filter.
  void EndHold();
  void PlacePart(int32_t iLoc, int32_t iState, const flexiplace& p);
  void BuildGray();
  void CreatePressParts(bool bTouch);

  uint8_t m_bHeld;
  uint8_t m_bHighlight;
  uint8_t m_bGrayValid;
  int32_t m_iKind;
  uint32_t m_auSet[3];
  int32_t m_auIndex[3];
  gfxdc m_Gray;
  scaleimg* m_vpCtls[FLEXILOC_COUNT];
  flexiplace m_Place;
  const flexistyle* m_pStyle;
  int32_t m_iState;
  int32_t m_iId;
};
