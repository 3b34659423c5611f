// The five small controls of the window manager: a colour fill (page
// backgrounds, shades behind dialogs), an opaque image, a blended image
// (sprite), a one-font text and a group that draws nothing and only hosts
// dependants. None takes gestures or notifications.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "gfx/bmpfont.h"
#include "winman/control.h"

class gfxdc;

// Drawn below everything in its stack (the lowest z) and, by default, over
// any screen (10000 x 10000 at 0, 0): a fill added without a rect paints its
// page's whole visible area.
class controlfill : public control {
 public:
  explicit controlfill(control* pParent, uint32_t uArgb = 0xFF000000);
  // The colour and the canvas blend op of the fill (0 copy).
  void SetColour(uint32_t uArgb, uint16_t uOp = 0);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

  uint32_t GetColour() const { return m_uColour; }

 private:
  uint32_t m_uColour;
  uint16_t m_uOp;
};

// The whole image copied at the control's top-left, at its own size; the
// image is not owned and must outlive its use. No image draws nothing.
class controlimg : public control {
 public:
  explicit controlimg(control* pParent, gfxdc* pImage = nullptr);
  void SetImage(gfxdc* pImage);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

  gfxdc* GetImage() const { return m_pImage; }

 protected:
  gfxdc* m_pImage;
};

// As controlimg, blended source-over: transparent pixels show what is below.
class controlsprite : public controlimg {
 public:
  explicit controlsprite(control* pParent, gfxdc* pImage = nullptr);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
};

// One text in one font (the default font, black, left, one line). The text
// is not owned. Given a text, the control takes its measured size.
class controltext : public control {
 public:
  controltext(control* pParent, const wchar_t* pszText);
  // BMPFONT_DRAW_L, _C or _R; anything else ends the process.
  void SetJustification(int iJust);
  void SetText(const wchar_t* pszText);
  void SetFont(const bmpfont* pFont);
  void SetColour(uint32_t uArgb);
  void SetWrap(bool bWrap);
  // Resizes the control to its text: one line takes the measured rect at
  // the control's position; wrapped text keeps x, y and width and takes the
  // measured height.
  void FitToText();
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

 private:
  rect Measure(gfxdc* pCanvas) const;

  const wchar_t* m_pszText;
  uint8_t m_bWrap;
  int32_t m_iJust;
  uint32_t m_uColour;
  const bmpfont* m_pFont;
};

// Draws nothing: only a parent for dependants, which follow its position
// and visibility.
class controlgroup : public control {
 public:
  explicit controlgroup(control* pParent);
};
