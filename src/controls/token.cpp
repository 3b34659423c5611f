/*
 * Keeps one canvas per layer and a fifth for the finished composition. Setting a layer or
 * receiving an image notification goes through Rebuild, which copies the matching library images
 * afresh, tints layers 0 and 1 and then calls Compose. The tint setters skip the reload and
 * recolour the canvases already there. Compose also sets the token's size, and Draw adds the text
 * over the result.
 */
#include "controls/token.h"

#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "winman/notifycode.h"

namespace {

// Resizes the canvas to w x h unless its bounds are that already.
void Fit(gfxdc& dc, uint32_t w, uint32_t h) {
  const rect& b = dc.GetBounds();
  // The origin is compared too, because the blits here assume canvases that start at 0, 0.
  if (b.x != 0 || b.y != 0 || b.w != w || b.h != h) dc.Resize(static_cast<int32_t>(w), static_cast<int32_t>(h));
}

}  // namespace

token::token(control* pParent)
    : cmnctl::txtctl(pParent, vFontDefault),
      m_auSet{0, 0, 0, 0},
      m_aiIndex{0, 0, 0, 0},
      m_uTint0(0xFFFFFFFF),
      m_uTint1(0xFF808080),
      m_uTextColour(0xFF000000),
      m_iDx(0),
      m_iDy(0),
      m_uTextFlags(4) {}

token::~token() {}

void token::SetLayer0(uint32_t uSet, int32_t iIndex) {
  m_auSet[0] = uSet;
  m_aiIndex[0] = iIndex;
  Rebuild(uSet);
}

void token::SetLayer1(uint32_t uSet, int32_t iIndex) {
  m_auSet[1] = uSet;
  m_aiIndex[1] = iIndex;
  Rebuild(uSet);
}

void token::SetLayer2(uint32_t uSet, int32_t iIndex) {
  m_auSet[2] = uSet;
  m_aiIndex[2] = iIndex;
  Rebuild(uSet);
}

void token::SetLayer3(uint32_t uSet, int32_t iIndex, int32_t dx, int32_t dy) {
  m_auSet[3] = uSet;
  m_aiIndex[3] = iIndex;
  m_iDx = dx;
  m_iDy = dy;
  Rebuild(uSet);
}

void token::Tint(uint32_t uLayer, uint32_t uArgb) {
  gfxdc& dc = m_aCanvas[uLayer];
  // The fill takes its shape from the alpha already in the canvas, so a layer can be recoloured
  // without loading its image again.
  dc.SetBgColorOp(uArgb, GFXIN);
  rect r = {0, 0, dc.GetWidth(), dc.GetHeight()};
  dc.FillRect(r);
}

void token::Rebuild(uint32_t uMask) {
  bool bLoaded = false;
  for (uint32_t k = 0; k < LAYERS; ++k) {
    // Other layers whose set shares a bit are reloaded as well; each starts from a fresh copy, so
    // this does not build up.
    if (!(m_auSet[k] & uMask)) continue;
    const gfxdc& img = images::GetImage(m_auSet[k], static_cast<uint32_t>(m_aiIndex[k]));
    gfxdc& dc = m_aCanvas[k];
    Fit(dc, img.GetWidth(), img.GetHeight());
    rect rSrc = img.GetBounds();
    rect rDst = {0, 0, rSrc.w, rSrc.h};
    dc.Blit(GFXMOV, img, rSrc, rDst, 255);
    if (k == 0) Tint(0, m_uTint0);
    if (k == 1) Tint(1, m_uTint1);
    bLoaded = true;
  }
  // Composes once after the loop, when all matching layers are up to date.
  if (bLoaded) Compose();
}

void token::SetTint0(uint32_t uArgb) {
  m_uTint0 = uArgb;
  Tint(0, m_uTint0);
  Tint(1, m_uTint1);
  Compose();
}

void token::SetTint1(uint32_t uArgb) {
  m_uTint1 = uArgb;
  Tint(0, m_uTint0);
  Tint(1, m_uTint1);
  Compose();
}

// Can run repeatedly on the same canvases. The picture is drawn into the frame's own canvas, and
// the tint at the start of the next run paints over it while keeping the frame's alpha.
void token::Compose() {
  gfxdc& comp = m_aCanvas[COMPOSITE];
  const uint32_t w = m_aCanvas[0].GetWidth(), h = m_aCanvas[0].GetHeight();
  Fit(comp, w, h);
  // The frame in tint 0, the picture stretched into it where it is opaque.
  Tint(3, m_uTint0);
  gfxdc& frame = m_aCanvas[3];
  {
    rect rSrc = m_aCanvas[2].GetBounds();
    rect rDst = {0, 0, frame.GetWidth(), frame.GetHeight()};
    if (rDst.w && rDst.h) frame.Blit(GFXSTRETCH | GFXATOP, m_aCanvas[2], rSrc, rDst, 255);
  }
  if (w && h) {
    rect rSrc = m_aCanvas[0].GetBounds();
    rect rDst = {0, 0, w, h};
    // The plain copy wipes the previous composition. The frame and then layer 1 go atop it, so
    // they show only where layer 0 has alpha.
    comp.Blit(GFXMOV, m_aCanvas[0], rSrc, rDst, 255);
    rSrc = frame.GetBounds();
    rDst = rect{m_iDx, m_iDy, rSrc.w, rSrc.h};
    if (rSrc.w && rSrc.h) comp.Blit(GFXATOP, frame, rSrc, rDst, 255);
    rSrc = m_aCanvas[1].GetBounds();
    rDst = rect{0, 0, rSrc.w, rSrc.h};
    if (rSrc.w && rSrc.h) comp.Blit(GFXATOP, m_aCanvas[1], rSrc, rDst, 255);
  }
  // Keeps the position and takes layer 0's size, which is empty until that layer is loaded.
  SetRect(rect{m_rc.x, m_rc.y, w, h});
  Invalidate();
}

void token::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  const gfxdc& comp = m_aCanvas[COMPOSITE];
  if (comp.GetWidth() && comp.GetHeight()) {
    rect rSrc = comp.GetBounds();
    // Centres the composition if the token was given another size: 40 wide in 60 starts at 10. The
    // signed casts let a larger one start at a negative offset: 50 in 40 starts at -5.
    rect rDst = {(static_cast<int32_t>(m_rc.w) - static_cast<int32_t>(rSrc.w)) / 2,
                 (static_cast<int32_t>(m_rc.h) - static_cast<int32_t>(rSrc.h)) / 2, rSrc.w, rSrc.h};
    dc.Blit(GFXOVER, comp, rSrc, rDst, 255);
  }
  if (GetText().GetLength()) {
    dc.SetFgColor(m_uTextColour);
    DrawText(&dc, rect{0, 0, m_rc.w, m_rc.h}, cmnctl::txtmode::WRAPPED, m_uTextFlags | 0x21);
  }
}

int token::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (iCode == static_cast<int>(notifycode::IMAGES)) {
    Rebuild(static_cast<uint32_t>(iArg1));
    return 1;
  }
  if (iCode == static_cast<int>(notifycode::TEXT_CHANGED)) {
    // The text is not part of the composition, so a redraw is enough.
    Invalidate();
    return 1;
  }
  return cmnctl::txtctl::OnNotify(pSender, iCode, iArg1, iArg2);
}
