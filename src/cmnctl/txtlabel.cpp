/*
 * Turns a label's style into the rect, wrap mode and flags that txtctl::DrawText takes.
 * MeasureText and Draw get these from the same InnerRect and DrawFlags, so measured and drawn text
 * stay in step when a helper changes. Setters leave early on an unchanged value, otherwise store
 * it and invalidate. None of them resizes the label; the owner fits it to MeasureText.
 */
#include "cmnctl/txtlabel.h"

#include "base/dbg.h"
#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "winman/notifycode.h"

namespace cmnctl {

txtlabel::txtlabel(screenman* pMan, uint32_t uOrient, control* pParent)
    : txtctl(pParent, pMan->GetDefaultFont()),
      m_uOrient(uOrient),
      m_iHAlign(0),
      m_uVAlign(BMPFONT_DRAW_MIDDLE),
      m_uTextColour(0xFF000000),
      m_uBackColour(0),
      m_bBack(0),
      m_bWrap(1),
      m_iPadV(0),
      m_iPadH(0) {}

void txtlabel::SetOrientation(uint32_t uOrient) {
  if (uOrient == m_uOrient) return;
  m_uOrient = uOrient;
  Invalidate();
}

void txtlabel::SetRotation(uint32_t uFlags) { SetOrientation(geom::RotationAnchor(uFlags)); }

void txtlabel::SetHAlign(int32_t iAlign) {
  if (iAlign == m_iHAlign) return;
  m_iHAlign = iAlign;
  Invalidate();
}

void txtlabel::SetVAlign(uint32_t uAnchor) {
  // Masked before the comparison, so other bits neither cause a repaint nor reach DrawFlags, where
  // the anchor is or-ed with rotation and alignment.
  uAnchor &= BMPFONT_DRAW_VMASK;
  if (uAnchor == m_uVAlign) return;
  m_uVAlign = uAnchor;
  Invalidate();
}

void txtlabel::SetAlign(int32_t iAlign, uint32_t uAnchor) {
  SetHAlign(iAlign);
  SetVAlign(uAnchor);
}

void txtlabel::SetTextColour(uint32_t uArgb) {
  if (uArgb == m_uTextColour) return;
  m_uTextColour = uArgb;
  Invalidate();
}

void txtlabel::SetBackColour(uint32_t uArgb) {
  // The colour alone does not decide: ClearBackColour leaves the old one stored, and setting it
  // again must still turn the fill on.
  if (m_bBack && uArgb == m_uBackColour) return;
  m_uBackColour = uArgb;
  m_bBack = 1;
  Invalidate();
}

void txtlabel::ClearBackColour() {
  if (!m_bBack) return;
  m_bBack = 0;
  Invalidate();
}

void txtlabel::SetWrap(bool bWrap) {
  if ((m_bWrap != 0) == bWrap) return;
  m_bWrap = bWrap ? 1 : 0;
  Invalidate();
}

void txtlabel::SetPadV(int32_t iPad) {
  if (iPad == m_iPadV) return;
  m_iPadV = iPad;
  Invalidate();
}

void txtlabel::SetPadH(int32_t iPad) {
  if (iPad == m_iPadH) return;
  m_iPadH = iPad;
  Invalidate();
}

rect txtlabel::InnerRect() const {
  rect r = {0, 0, m_rc.w, m_rc.h};
  geom::GrowY(&r, m_uOrient, &r, 1, -2 * m_iPadV);
  geom::GrowX(&r, m_uOrient, &r, 1, -2 * m_iPadH);
  return r;
}

uint32_t txtlabel::DrawFlags() const { return RotationFlags(m_uOrient) | m_uVAlign | AlignFlags(m_uOrient, m_iHAlign); }

rect txtlabel::MeasureText() const {
  rect rIn = InnerRect();
  // Pads larger than the label can leave a negative size, which the unsigned field holds as a huge
  // one; measure with 0 instead.
  if (static_cast<int32_t>(rIn.w) < 0) rIn.w = 0;
  if (static_cast<int32_t>(rIn.h) < 0) rIn.h = 0;
  rect m = DrawText(nullptr, rIn, m_bWrap ? txtmode::WRAPPED : txtmode::LINES, DrawFlags());
  const bmpfont* f = m_pFont;
  const int32_t iLine = f->m_uLineHeight;
  const int32_t iAscent = static_cast<int32_t>(f->m_uAscent);
  const int32_t iCap = static_cast<int32_t>(f->m_uCapHeight);
  // a and b are the blank space the font already leaves at the two ends of the text; it counts
  // towards the pad, so only the remainder is added. With line height 26, ascent 18 and cap height
  // 14, CAPTOP gives a = 2 and b = 4; a pad of 3 then adds 1 and 0. MIDDLE takes the larger for
  // both ends, 4 and 4.
  int32_t a = 0;
  int32_t b = 0;
  switch (m_uVAlign) {
    case BMPFONT_DRAW_TOP:
    case BMPFONT_DRAW_BOTTOM: break;
    case BMPFONT_DRAW_CAPTOP:
    case BMPFONT_DRAW_BASE:
      a = (iAscent - iCap) / 2;
      b = (iLine - iAscent) / 2;
      break;
    case BMPFONT_DRAW_MIDDLE:
      a = b = (iLine - iAscent > iAscent - iCap ? iLine - iAscent : iAscent - iCap) / 2;
      break;
    default: DBG_ASSERT(0);
  }
  geom::GrowX(&m, m_uOrient, &m, 1, 2 * m_iPadH);
  geom::GrowY(&m, m_uOrient, &m, 0, m_iPadV - a > 0 ? m_iPadV - a : 0);
  geom::GrowY(&m, m_uOrient, &m, 2, m_iPadV - b > 0 ? m_iPadV - b : 0);
  m.x = 0;
  m.y = 0;
  return m;
}

void txtlabel::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  rect r = {0, 0, m_rc.w, m_rc.h};
  if (m_bBack) {
    dc.SetBgColor(m_uBackColour);
    rect rFill = r;
    dc.FillRect(rFill);
  }
  dc.SetFgColor(m_uTextColour);
  DrawText(&dc, InnerRect(), m_bWrap ? txtmode::WRAPPED : txtmode::LINES, DrawFlags());
}

int txtlabel::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  // Handled here without the base class; other codes, LANGUAGE among them, must reach txtctl to
  // have the text resolved again.
  if (iCode == static_cast<int>(notifycode::TEXT_CHANGED)) {
    Invalidate();
    return 1;
  }
  return txtctl::OnNotify(pSender, iCode, iArg1, iArg2);
}

}  // namespace cmnctl
