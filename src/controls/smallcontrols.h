// Small machine-specific controls: a bordered rectangle, an invisible touch
// area, the touch cursor, the stuck-touch marker, a region fill, a picture
// toggle button and the screen's rounded-corner frame.
#pragma once

#include <stdint.h>

#include "gfx/gfxdc.h"
#include "gfx/rectrgn.h"
#include "winman/control.h"

class controlsprite;

// An outline in the border colour around a fill; both replace the pixels.
class borderrect : public control {
 public:
  explicit borderrect(control* pParent);
  void SetFillColour(uint32_t uArgb);
  void SetBorderColour(uint32_t uArgb);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

 private:
  uint32_t m_uFill;
  uint32_t m_uBorder;
};

// An undrawn area that turns touches into CLICK (id, 0). Mode 1: every
// press clicks and is left to the control below; 2: a tap clicks; 3: a tap
// or the start of a drag clicks and the drag is refused. Other modes take
// nothing.
class clicknet : public control {
 public:
  clicknet(control* pParent, int32_t iId);
  void SetMode(int32_t iMode) { m_iMode = iMode; }
  int OnGesture(gestureevent* pEvent) override;

 private:
  int32_t m_iMode;
  int32_t m_iId;
};

// A 41 x 41 marker over everything that follows the finger on screen 0 (it
// draws nothing of its own).
class cursor : public control {
 public:
  explicit cursor(control* pParent);
  // The marker's centre on (x, y).
  void SetPos(int32_t x, int32_t y) override;
  void Tick() override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  void SetPressed(bool bPressed);
  bool IsPressed() const { return m_bPressed != 0; }

 protected:
  // Reads the touch of screen 0 and follows it; true when pressed changed.
  bool Follow();

  uint8_t m_bPressed;
};

// The stuck-touch marker: a cross that follows the finger and shows only
// while the screen has reported a touch most of the time for thousands of
// frames (a stuck or noisy panel), red while pressed, else green.
class errcursor : public cursor {
 public:
  explicit errcursor(control* pParent);
  void Tick() override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  // Pressed until the next tick.
  void SetError() { m_bPressed = 1; }
  bool IsShown() const { return m_bShown != 0; }
  uint32_t GetAverage() const { return m_uAverage; }

  static constexpr uint32_t SHOW_ABOVE = 0x50000000;
  static constexpr uint32_t HIDE_BELOW = 0x30000000;

 private:
  uint8_t m_bShown;
  uint32_t m_uAverage;
};

// A colour filled into a region given in screen coordinates.
class fillrgn : public control {
 public:
  explicit fillrgn(control* pParent);
  void SetColour(uint32_t uArgb, uint16_t uOp);
  void SetRegion(const rectrgn& rgn);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

  const rectrgn& GetRegion() const { return m_rgn; }

 private:
  uint32_t m_uColour;
  uint16_t m_uOp;
  rectrgn m_rgn;
};

class flagbtn;
using flagbtncallback = void (*)(flagbtn* pBtn, int iCode, int iId);

// A picture toggle: state 0 off (with a shadow), 1 on (with a green halo),
// 2 disabled look, 3 hidden (initial). Modes as the scale button: 0 tap,
// 1 hold, 2 tap or hold. Reports through the callback, by default the code
// sent up with arg1 = id.
class flagbtn : public control {
 public:
  flagbtn(control* pParent, int32_t iMode, int32_t iId, flagbtncallback pfnCallback = nullptr);
  ~flagbtn() override;

  void SetImage(uint32_t uSet, int32_t iIndex);
  // The picture's centre on (x, y) of the parent.
  void SetCentre(int32_t x, int32_t y);
  void SetState(int32_t iState);
  static void PostCode(flagbtn* pBtn, int iCode, int iId);

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  int32_t GetState() const { return m_iState; }
  int32_t GetId() const { return m_iId; }
  controlsprite* GetSprite(int32_t i) const { return m_vpSprites[i]; }
  const gfxdc& GetHalo() const { return m_Halo; }
  const gfxdc& GetShadow() const { return m_Shadow; }

 private:
  uint32_t m_uSet;
  int32_t m_iIndex;
  gfxdc* m_pPicture;
  int32_t m_iCentreX;
  int32_t m_iCentreY;
  gfxdc m_Halo;
  gfxdc m_Shadow;
  controlsprite* m_vpSprites[2];
  flagbtncallback m_pfnCallback;
  int32_t m_iState;
  int32_t m_iId;
  int32_t m_iMode;
  uint8_t m_bHeld;
};

// The 1024 x 768 overlay that blackens the screen's corners so the picture
// shows with rounded corners.
class vframe : public control {
 public:
  explicit vframe(control* pParent);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

  // The four 95 x 95 corner pieces: top-left, top-right, bottom-left,
  // bottom-right (built on first use).
  static const gfxdc& GetCorner(int32_t i);
  static constexpr int32_t CORNER = 95;
};
