// The plain label: a txtctl drawn in its rect with an orientation, a
// horizontal alignment and vertical anchor, colours, an optional
// background, word wrap and pads. MeasureText tells the size the text
// needs, so a page can fit the label to it.
//
//   cmnctl::txtlabel m_name(pMan, uOrient, this);
//   m_name.SetPhrase(217);
//   m_name.SetAlign(1, BMPFONT_DRAW_MIDDLE);
//   m_name.SetRect({914, 50, 50, 668});
#pragma once

#include <stdint.h>

#include "cmnctl/txtctl.h"

namespace cmnctl {

class screenman;

class txtlabel : public txtctl {
 public:
  // The screen description's default font, left, middle, black, wrapping.
  txtlabel(screenman* pMan, uint32_t uOrient, control* pParent);

  void SetOrientation(uint32_t uOrient);
  // Text rotation flags; the orientation follows (geom::RotationAnchor).
  void SetRotation(uint32_t uFlags);
  // 0 left, 1 centre, 2 right (before mirroring).
  void SetHAlign(int32_t iAlign);
  // A vertical anchor (BMPFONT_DRAW_TOP ... _BOTTOM); other bits dropped.
  void SetVAlign(uint32_t uAnchor);
  void SetAlign(int32_t iAlign, uint32_t uAnchor);
  void SetTextColour(uint32_t uArgb);
  // Fills the label with the colour under the text.
  void SetBackColour(uint32_t uArgb);
  void ClearBackColour();
  void SetWrap(bool bWrap);
  // Pads on each side along the logical vertical / horizontal axis.
  void SetPadV(int32_t iPad);
  void SetPadH(int32_t iPad);

  // {0, 0, w, h}: what the current text needs with the pads and anchor.
  rect MeasureText() const;

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  uint32_t GetOrientation() const { return m_uOrient; }
  uint32_t GetTextColour() const { return m_uTextColour; }
  int32_t GetHAlign() const { return m_iHAlign; }
  uint32_t GetVAlign() const { return m_uVAlign; }

 private:
  rect InnerRect() const;
  uint32_t DrawFlags() const;

  uint32_t m_uOrient;
  int32_t m_iHAlign;
  uint32_t m_uVAlign;
  uint32_t m_uTextColour;
  uint32_t m_uBackColour;
  uint8_t m_bBack;
  uint8_t m_bWrap;
  int32_t m_iPadV;
  int32_t m_iPadH;
};

}  // namespace cmnctl
