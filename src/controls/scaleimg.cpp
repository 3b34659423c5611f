/*
 * Draws a library image or a caller's canvas at a scale, and turns gestures on it into
 * notifications. Place stores an anchor and a scale, from which Replace derives the rect; it runs
 * again whenever the image changes, since the size may differ. Setting the rect or position
 * directly ends that link. The button half accepts a press by the alpha of the pixel under the
 * finger, then reports taps and holds according to its mode.
 */
#include "controls/scaleimg.h"

#include "gfx/blend.h"
#include "gfx/gfxdc.h"
#include "gfx/gfxrect.h"
#include "images.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

// ---- scaleimg ----

scaleimg::scaleimg(control* pParent, bool bDraws)
    : control(pParent, bDraws),
      m_bPlaced(0),
      m_uAlpha(255),
      m_iAnchor(0),
      m_iAnchorX(0),
      m_iAnchorY(0),
      m_fScale(1.0f),
      m_pImage(nullptr),
      m_iIndex(0),
      m_uSet(0) {}

void scaleimg::SetImage(uint32_t uSet, int32_t iIndex) {
  m_uSet = uSet;
  m_iIndex = iIndex;
  m_pImage = &images::GetImage(uSet, static_cast<uint32_t>(iIndex));
  Invalidate();
  Replace();
}

void scaleimg::SetCanvas(gfxdc* pImage) {
  // Set 0 shares no bit with a reload mask, so OnNotify never replaces the canvas. Only the
  // pointer is kept: the canvas must outlive its use here.
  m_uSet = 0;
  m_pImage = pImage;
  Invalidate();
  Replace();
}

void scaleimg::Place(int32_t iAnchor, int32_t x, int32_t y, float fScale) {
  m_iAnchor = iAnchor;
  m_iAnchorX = x;
  m_iAnchorY = y;
  m_fScale = fScale;
  m_bPlaced = 1;
  Replace();
}

void scaleimg::SetAlpha(uint8_t uAlpha) {
  if (uAlpha == m_uAlpha) return;
  m_uAlpha = uAlpha;
  Invalidate();
}

void scaleimg::SetRect(const rect& r) {
  // Cleared so that a later image change does not overwrite this rect. Replace calls the base
  // class directly and so keeps the flag.
  m_bPlaced = 0;
  control::SetRect(r);
}

void scaleimg::SetPos(int32_t x, int32_t y) {
  m_bPlaced = 0;
  control::SetPos(x, y);
}

void scaleimg::Replace() {
  if (!m_bPlaced || !m_pImage) return;
  // Whatever scale the caller or a document asks for (the flexible button
  // multiplies its own by its part's), the image is not enlarged beyond the
  // screen: a part thousands of times its picture would be stretched over
  // an area far beyond the screen at every repaint.
  float fScale = m_fScale;
  // The stricter side wins: a 512 x 256 image allows factors 2 and 4, so a scale of 10 becomes 2.
  for (const uint32_t uExtent : {m_pImage->GetWidth(), m_pImage->GetHeight()}) {
    if (uExtent == 0) continue;
    const float fMost =
        uExtent >= SCALEIMG_MAX_EXTENT ? 1.0f : static_cast<float>(SCALEIMG_MAX_EXTENT) / static_cast<float>(uExtent);
    // Written as a negation so that a NaN scale is replaced too; a plain greater-than would let it
    // through.
    if (!(fScale <= fMost)) fScale = fMost;
  }
  const int32_t w = static_cast<int32_t>(static_cast<float>(m_pImage->GetWidth()) * fScale);
  const int32_t h = static_cast<int32_t>(static_cast<float>(m_pImage->GetHeight()) * fScale);
  rect r = {m_pImage->GetBounds().x, m_pImage->GetBounds().y, static_cast<uint32_t>(w < 0 ? 0 : w),
            static_cast<uint32_t>(h < 0 ? 0 : h)};
  if (m_iAnchor >= 0 && m_iAnchor <= 8) {
    // Anchor 5 is column 2, row 1: a 100 x 40 image anchored at (200, 100) gets its top left
    // corner at (100, 80). Numbers outside 0 to 8 keep the image's own origin.
    const int32_t iCol = m_iAnchor % 3, iRow = m_iAnchor / 3;
    r.x = iCol == 2 ? m_iAnchorX - w : iCol == 1 ? m_iAnchorX - w / 2 : m_iAnchorX;
    r.y = iRow == 2 ? m_iAnchorY - h : iRow == 1 ? m_iAnchorY - h / 2 : m_iAnchorY;
  }
  control::SetRect(r);
}

void scaleimg::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (!m_pImage || !m_pImage->GetWidth() || !m_pImage->GetHeight()) return;
  rect rSrc = m_pImage->GetBounds();
  if (m_rc.w == rSrc.w && m_rc.h == rSrc.h) {
    rect rDst = {0, 0, rSrc.w, rSrc.h};
    dc.Blit(GFXOVEROPQ, *m_pImage, rSrc, rDst, m_uAlpha);
  } else {
    rect rDst = {0, 0, m_rc.w, m_rc.h};
    dc.Blit(GFXSTRETCH | GFXOVEROPQ, *m_pImage, rSrc, rDst, m_uAlpha);
  }
}

int scaleimg::OnNotify(control*, int iCode, int iArg1, int) {
  if (iCode != static_cast<int>(notifycode::IMAGES)) return 0;
  if (static_cast<uint32_t>(iArg1) & m_uSet) {
    m_pImage = &images::GetImage(m_uSet, static_cast<uint32_t>(m_iIndex));
    Invalidate();
    Replace();
  }
  return 1;
}

// ---- scalebtn ----

scalebtn::scalebtn(control* pParent, int32_t iMode, int32_t iId, bool bDraws)
    : scaleimg(pParent, bDraws), m_iId(iId), m_iMode(iMode) {}

int scalebtn::OnGesture(gestureevent* pEvent) {
  // A hidden button ignores releases too, so an owner that hides it during a hold must end the
  // hold itself, as flexibtn does.
  if (!IsVisible() || !m_pImage) return 0;
  switch (pEvent->m_iType) {
    case gesturetype::PRESS: {
      int lx = static_cast<int>(pEvent->m_fX), ly = static_cast<int>(pEvent->m_fY);
      ScreenToLocal(lx, ly);
      if (!m_rc.w || !m_rc.h) return 0;
      // The image pixel under the finger, with the control stretched over
      // the image; 64-bit so that huge images cannot overflow.
      const int64_t iw = m_pImage->GetWidth(), ih = m_pImage->GetHeight();
      const int64_t cw = m_rc.w, ch = m_rc.h;
      // Rounded to the nearest pixel: in a 200-wide control over a 100-wide image, x = 51 reads
      // column 26. A point outside the image keeps alpha 0 and is refused.
      const int64_t ix = (lx * iw + cw / 2) / cw, iy = (ly * ih + ch / 2) / ch;
      uint32_t uPixel = 0;
      if (ix >= 0 && iy >= 0 && ix < iw && iy < ih)
        uPixel = m_pImage->GetPixel(m_pImage->GetBounds().x + static_cast<int32_t>(ix),
                                    m_pImage->GetBounds().y + static_cast<int32_t>(iy));
      if ((uPixel >> 24) < PRESS_ALPHA) return 0;
      // The flags request the gestures wanted: mode 1 leaves TAP out, which is why its taps send
      // nothing.
      if (m_iMode == 0 || m_iMode == 2)
        pEvent->m_uFlags |= gestureflag::TAP | gestureflag::DRAG;
      else if (m_iMode == 1)
        pEvent->m_uFlags |= gestureflag::DRAG;
      return 1;
    }
    case gesturetype::TAP:
      Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0);
      return 0;
    case gesturetype::DRAGSTART:
      // HOLD goes out before the click, so the receiver knows of the hold when the click arrives.
      if (m_iMode != 0) Notify(this, notifydir::UP, this, notifycode::HOLD, m_iId, 0);
      Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 1);
      return 1;
    case gesturetype::RELEASE:
      // Mode 0 sent no HOLD, so it sends no RELEASE either.
      if ((pEvent->m_uFlags & gestureflag::DRAG) && m_iMode != 0)
        Notify(this, notifydir::UP, this, notifycode::RELEASE, m_iId, 0);
      return 1;
    case gesturetype::DRAG: {
      int x = static_cast<int>(pEvent->m_fX), y = static_cast<int>(pEvent->m_fY);
      // The rect is in the parent's coordinates, so the point is converted by the parent. Only the
      // rect counts here; alpha mattered at the press.
      if (m_pParent) m_pParent->ScreenToLocal(x, y);
      return gfx::PtInRect(m_rc, x, y) ? 1 : 0;
    }
    default:
      return 1;
  }
}
