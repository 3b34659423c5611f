/*
 * Turns state, alpha and touches into a painted face and messages to the parent. UpdateColours
 * derives both colours from state and alpha; the text colour also tints the button's own copy of
 * its image, so SetState recolours first and then refreshes that copy. Draw shows the copy when
 * there is one and the text otherwise. In hold mode m_bHolding is set by the press and cleared by
 * the release, and links the two through whatever state changes come between.
 */
#include "cmnctl/menubtn.h"

#include "cmnctl/screenman.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "gfx/gfxrect.h"
#include "images.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace cmnctl {

menubtn::menubtn(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : txtctl(pParent, pMan->GetDefaultFont()),
      m_pOwnImage(nullptr),
      m_uLibSet(0),
      m_uLibIndex(0),
      m_pSource(nullptr),
      m_uState(BTN_NORMAL),
      m_uOrient(uOrient),
      m_iAlign(1),
      m_iMargin(static_cast<int32_t>(pMan->GetStyle(txtstyle::DEFAULT).m_uMarginH)),
      m_iId(iId),
      m_bHold(0),
      m_uAlpha(255),
      m_bHolding(0),
      m_uTextColour(0xFF000000),
      m_uFaceColour(0xFFD4D4D4) {
  const scrndesc& d = pMan->GetDesc();
  m_rc = (uOrient & orient::SWAP) ? rect{0, 0, d.m_uCellW, 3 * d.m_uCellH} : rect{0, 0, 3 * d.m_uCellW, d.m_uCellH};
}

menubtn::~menubtn() { delete m_pOwnImage; }

void menubtn::UpdateColours() {
  const uint32_t a = m_uAlpha;
  switch (m_uState) {
    case BTN_NORMAL:
    case BTN_DISABLED: {
      // Each channel is scaled by the alpha as well: at alpha 128 the grey is 128 * 212 / 255 =
      // 106, giving 0x806A6A6A. At 255 it is the 0xFFD4D4D4 the constructor starts with.
      const uint32_t g = a * 212 / 255;
      m_uTextColour = m_uState == BTN_NORMAL ? 0xFF000000 : 0xFF808080;
      m_uFaceColour = (a << 24) | (g << 16) | (g << 8) | g;
      break;
    }
    case BTN_HIGHLIGHT:
      m_uTextColour = 0xFF000000;
      m_uFaceColour = (a << 24) | (a << 16) | (a << 8) | (a * 192 / 255);
      break;
    default: break;  // hidden keeps its colours
  }
}

void menubtn::SetState(uint32_t uState) {
  if (uState == m_uState) return;
  m_uState = uState;
  UpdateColours();
  if (m_pOwnImage) RefreshImage();
  SetVisible(uState != BTN_HIDDEN);
  Invalidate();
}

void menubtn::SetAlpha(uint8_t uAlpha) {
  if (uAlpha == m_uAlpha) return;
  m_uAlpha = uAlpha;
  // The image is left alone, as its tint does not depend on the alpha. While hidden, the new alpha
  // is only stored, and the next change of state applies it.
  UpdateColours();
  Invalidate();
}

void menubtn::SetOrientation(uint32_t uOrient) {
  if (uOrient == m_uOrient) return;
  m_uOrient = uOrient;
  Invalidate();
}

void menubtn::SetRotation(uint32_t uFlags) { SetOrientation(geom::RotationAnchor(uFlags)); }

void menubtn::SetHAlign(int32_t iAlign) {
  if (iAlign == m_iAlign) return;
  m_iAlign = iAlign;
  Invalidate();
}

void menubtn::SetHoldMode(bool bHold) { m_bHold = bHold ? 1 : 0; }

void menubtn::SetImage(gfxdc* pSource) {
  // The pointer is kept and read again at each refresh, also by SetState, so the source has to
  // outlive its use here. Passing the same canvas again does nothing; call RefreshImage after
  // redrawing it.
  if (!pSource || pSource == m_pSource) return;
  m_pSource = pSource;
  m_uLibSet = 0;
  m_uLibIndex = 0;
  if (!m_pOwnImage) m_pOwnImage = new gfxdc();
  RefreshImage();
}

void menubtn::SetLibraryImage(uint32_t uSet, uint32_t uIndex) {
  if (!m_pSource && uSet == m_uLibSet && uIndex == m_uLibIndex) return;
  m_pSource = nullptr;
  m_uLibSet = uSet;
  m_uLibIndex = uIndex;
  if (uSet) {
    if (!m_pOwnImage) m_pOwnImage = new gfxdc();
    RefreshImage();
  } else {
    delete m_pOwnImage;
    m_pOwnImage = nullptr;
    Invalidate();
  }
}

void menubtn::RefreshImage() {
  if (!m_pOwnImage) return;
  gfxdc& src = m_pSource ? *m_pSource : images::GetImage(m_uLibSet, m_uLibIndex);
  const uint32_t w = src.GetWidth();
  const uint32_t h = src.GetHeight();
  if (m_pOwnImage->GetWidth() != w || m_pOwnImage->GetHeight() != h || !m_pOwnImage->GetPixels())
    m_pOwnImage->TryResize(static_cast<int32_t>(w), static_cast<int32_t>(h));
  // Nothing to copy into when the canvas could not be had: the button then
  // shows an empty image, like a missing library image.
  if (m_pOwnImage->GetWidth() == w && m_pOwnImage->GetHeight() == h && w && h) {
    rect rSrc = src.GetBounds();
    rect rDst = {0, 0, w, h};
    // The source stays untinted and is copied afresh each time, so a new colour does not build on
    // the old one. The fill then replaces the copy's colour within its shape.
    m_pOwnImage->Blit(GFXMOV, src, rSrc, rDst, 255);
    m_pOwnImage->SetBgColorOp(m_uTextColour, GFXIN);
    rect rFill = {0, 0, w, h};
    m_pOwnImage->FillRect(rFill);
  }
  Invalidate();
}

void menubtn::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  rect r = {1, 1, m_rc.w - 2, m_rc.h - 2};
  // One pixel stays free all round; content set to a side also keeps m_iMargin from it, while
  // centred content needs no margin.
  if (m_iAlign != 1) geom::GrowX(&r, m_uOrient, &r, m_iAlign, -m_iMargin);
  dc.SetFgColor(m_uTextColour);
  dc.SetBgColor(m_uFaceColour);
  rect rFace = {0, 0, m_rc.w, m_rc.h};
  dc.FillRect(rFace);
  if (m_pOwnImage) {
    const int iAnchor = m_iAlign + 3;
    point q;
    geom::AnchorPoint(&q, m_uOrient, &r, iAnchor);
    // The canvas is in screen pixels: its size is given back in logical
    // terms so the placement keeps it.
    rect rSize;
    geom::SizeRect(&rSize, m_uOrient, static_cast<int>(m_pOwnImage->GetWidth()), static_cast<int>(m_pOwnImage->GetHeight()));
    rect rDst;
    geom::RectAtPointSized(&rDst, m_uOrient, &q, iAnchor, &rSize);
    rect rSrc = m_pOwnImage->GetBounds();
    dc.Blit(GFXOVEROPQ, *m_pOwnImage, rSrc, rDst, 255);
    return;
  }
  if (m_wsDisplay.GetLength() == 0) return;
  DrawText(&dc, r, txtmode::WRAPPED, RotationFlags(m_uOrient) | BMPFONT_DRAW_MIDDLE | AlignFlags(m_uOrient, m_iAlign));
}

int menubtn::OnGesture(gestureevent* pEvent) {
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      // Refused when disabled or hidden. The flag chosen below fixes what the touch can become,
      // and m_bHolding keeps that choice if SetHoldMode is called before it ends.
      if (!TakesTouches()) return 0;
      if (m_bHold) {
        pEvent->m_uFlags |= gestureflag::DRAG;
        m_bHolding = 1;
      } else {
        pEvent->m_uFlags |= gestureflag::TAP;
        m_bHolding = 0;
      }
      return 1;
    case gesturetype::MOVE:
      // Kept: refusing a move would end the touch without its release.
      return 1;
    case gesturetype::TAP:
      if (!m_bHolding && TakesTouches()) Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0);
      return 1;
    case gesturetype::DRAGSTART:
      if (m_bHolding && TakesTouches()) Notify(this, notifydir::UP, this, notifycode::HOLD, m_iId, 0);
      return 1;
    case gesturetype::DRAG: {
      if (!m_bHolding) return 0;
      int x = static_cast<int>(pEvent->m_fX);
      int y = static_cast<int>(pEvent->m_fY);
      // m_rc is in the parent's coordinates, so the point is converted by the parent and not by
      // the button.
      if (m_pParent) m_pParent->ScreenToLocal(x, y);
      // Sliding off ends the hold: the recogniser then sends RELEASE.
      return gfx::PtInRect(m_rc, x, y) ? 1 : 0;
    }
    case gesturetype::RELEASE:
      if (m_bHolding) {
        // Cleared before the parent is told, so a handler that causes another release cannot get
        // it twice. The state is not asked: RELEASE goes out even when HOLD was held back.
        m_bHolding = 0;
        Notify(this, notifydir::UP, this, notifycode::RELEASE, m_iId, 0);
      }
      return 1;
    default: return 0;
  }
}

int menubtn::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (iCode == static_cast<int>(notifycode::IMAGES)) {
    // iArg1 is a mask of image sets. A button with a text or a caller's canvas has set 0, which
    // matches no mask.
    if (m_uLibSet & static_cast<uint32_t>(iArg1)) RefreshImage();
    return 1;
  }
  if (iCode == static_cast<int>(notifycode::TEXT_CHANGED)) {
    Invalidate();
    if (m_pParent) Notify(m_pParent, notifydir::UP, this, notifycode::TEXT_CHANGED, m_iId, 0);
    return 1;
  }
  return txtctl::OnNotify(pSender, iCode, iArg1, iArg2);
}

void PlaceButtons(std::initializer_list<menubtnplace> places, const bmpfont* pFont) {
  for (const menubtnplace& b : places) {
    // Each entry must have a button, as the pointer is used directly.
    b.pBtn->SetRect(b.r);
    b.pBtn->SetFont(pFont);
    b.pBtn->SetPhrase(b.uPhrase);
  }
}

}  // namespace cmnctl
