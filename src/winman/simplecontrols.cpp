/*
 * The setters store a value and call Invalidate; nothing is painted until Draw runs and reads the
 * stored state. Draw works in coordinates whose origin is the control's own top-left. Text takes
 * one path for layout and painting: FitToText calls Measure without a canvas to get a size, and
 * Draw calls it with the canvas.
 */
#include "winman/simplecontrols.h"

#include "base/dbg.h"
#include "gfx/blend.h"
#include "gfx/gfxdc.h"

// ---- controlfill ----

controlfill::controlfill(control* pParent, uint32_t uArgb) : control(pParent, true), m_uColour(uArgb), m_uOp(0) {
  m_iZ = INT32_MIN;
  m_rc = rect{0, 0, 10000, 10000};
}

void controlfill::SetColour(uint32_t uArgb, uint16_t uOp) {
  m_uColour = uArgb;
  m_uOp = uOp;
  Invalidate();
}

void controlfill::Draw(gfxdc& dc, const rect& rScreen, controlrenderer*) {
  dc.SetBgColorOp(m_uColour, m_uOp);
  // The control's own area: the clip limits the fill to its dirty part.
  rect r = {0, 0, rScreen.w, rScreen.h};
  dc.FillRect(r);
}

// ---- controlimg, controlsprite ----

controlimg::controlimg(control* pParent, gfxdc* pImage) : control(pParent, true), m_pImage(pImage) {}

void controlimg::SetImage(gfxdc* pImage) {
  m_pImage = pImage;
  Invalidate();
}

void controlimg::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (!m_pImage) return;
  rect rSrc = m_pImage->GetBounds();
  rect rDst = {0, 0, rSrc.w, rSrc.h};
  dc.Blit(GFXMOV, *m_pImage, rSrc, rDst, 255);
}

controlsprite::controlsprite(control* pParent, gfxdc* pImage) : controlimg(pParent, pImage) {}

void controlsprite::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (!m_pImage) return;
  rect rSrc = m_pImage->GetBounds();
  rect rDst = {0, 0, rSrc.w, rSrc.h};
  dc.Blit(GFXOVER, *m_pImage, rSrc, rDst, 255);
}

// ---- controltext ----

controltext::controltext(control* pParent, const wchar_t* pszText)
    : control(pParent, true),
      m_pszText(pszText),
      m_bWrap(0),
      m_iJust(BMPFONT_DRAW_L),
      m_uColour(0xFF000000),
      m_pFont(vFontDefault) {
  // Only here does a text size the control by itself: after SetText, SetFont or SetWrap the old
  // rect stays until FitToText is called.
  if (pszText) FitToText();
}

void controltext::SetJustification(int iJust) {
  DBG_ASSERT((iJust==BMPFONT_DRAW_L)||(iJust==BMPFONT_DRAW_C)||(iJust==BMPFONT_DRAW_R));
  m_iJust = iJust;
  Invalidate();
}

void controltext::SetText(const wchar_t* pszText) {
  m_pszText = pszText;
  Invalidate();
}

void controltext::SetFont(const bmpfont* pFont) {
  m_pFont = pFont ? pFont : vFontDefault;
  Invalidate();
}

void controltext::SetColour(uint32_t uArgb) {
  m_uColour = uArgb;
  Invalidate();
}

void controltext::SetWrap(bool bWrap) {
  m_bWrap = bWrap ? 1 : 0;
  Invalidate();
}

rect controltext::Measure(gfxdc* pCanvas) const {
  const int32_t iWidth = static_cast<int32_t>(m_rc.w);
  if (m_bWrap) return bmpfont::DrawTextWrapped(pCanvas, 0, 0, iWidth, static_cast<uint32_t>(m_iJust), m_pszText, m_pFont);
  // The anchor is a pixel inside the control: for a width of 101, left gives 0, centre 50 and
  // right 100.
  const int32_t x = m_iJust == BMPFONT_DRAW_C ? (iWidth - 1) / 2 : m_iJust == BMPFONT_DRAW_R ? iWidth - 1 : 0;
  return bmpfont::DrawText(pCanvas, x, 0, static_cast<uint32_t>(m_iJust), m_pszText, m_pFont);
}

void controltext::FitToText() {
  rect r = m_rc;
  if (!m_pszText) {
    if (!m_bWrap) r.w = 0;
    r.h = 0;
  } else if (m_bWrap) {
    r.h = Measure(nullptr).h;
  } else {
    const rect rText = Measure(nullptr);
    // The measured rect is relative to the control, so its offset is added to the position. A
    // right-justified text measured at x 70, width 30, in a control at x 20 moves it to x 90.
    r = rect{m_rc.x + rText.x, m_rc.y + rText.y, rText.w, rText.h};
  }
  SetRect(r);
}

void controltext::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  dc.SetFgColor(m_uColour);
  if (!m_pszText) return;
  // The returned rect is not needed here; the call is made for the painting.
  Measure(&dc);
}

// ---- controlgroup ----

controlgroup::controlgroup(control* pParent) : control(pParent, false) {}
