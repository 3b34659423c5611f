/*
 * Walks the control tree first to gather the area to repaint, then to draw the controls that meet
 * it. controlset::Render starts both walks at the root; a stack hands its entries back to the
 * renderer it was given, which passes them to its nested one. The levels are linked by m_pRegion:
 * while collecting, the deeper level adds its area there; while drawing, it is the clip the deeper
 * level stays within.
 */
#include "winman/controlrenderer.h"

#include "gfx/gfxrect.h"
#include "winman/control.h"
#include "winman/gesture.h"

// ---- controlrenderer ----

controlrenderer::controlrenderer() : m_pNested(nullptr), m_pCanvas(nullptr), m_uBuffer(0), m_pRegion(nullptr) {}

controlrenderer::~controlrenderer() { delete m_pNested; }

controlrenderer* controlrenderer::Nested() {
  if (!m_pNested) m_pNested = new controlrendereractual();
  return m_pNested;
}

void controlrenderer::CollectChildren(controlstack* pStack, const rect* pOldStackRect) {
  Nested()->Collect(m_pRegion, pStack, m_uBuffer, pOldStackRect);
}

void controlrenderer::DrawChildren(controlstack* pStack) {
  Nested()->Draw(m_pRegion, m_pCanvas, pStack, m_uBuffer);
}

// ---- controlrendereractual ----

controlrendereractual::controlrendereractual() { m_pRegion = &m_rgnClip; }

void controlrendereractual::Collect(rectrgn* pParentRgn, controlstack* pStack, uint32_t uBuffer,
                                    const rect* pOldStackRect) {
  m_uBuffer = uBuffer;
  m_pRegion = &m_rgnClip;
  const rect rNew = pStack->m_aDrawn[uBuffer].m_rc;
  // The area the stack uncovered or newly covers.
  rect rBoth = *pOldStackRect;
  m_rgnScratch.Clear();
  m_rgnScratch.AddRect(*pOldStackRect);
  m_rgnScratch.AddRect(rNew);
  // Taking out the overlap leaves just the strips at the edges. A stack 100 wide moving from x 0
  // to x 10 adds 0 to 10 and 100 to 110; inside the overlap the entries answer for themselves.
  if (gfx::IntersectRect(rBoth, rNew)) m_rgnScratch.SubtractRect(rBoth);
  pParentRgn->AddRegion(m_rgnScratch);
  // Entries are repainted only inside their stack.
  m_rgnClip.Clear();
  const bool bOwnZ = pStack->m_bTree != 0;
  for (int32_t i = 0; i < pStack->m_iCount; ++i)
    pStack->m_apChildren[i]->CollectDirty(m_rgnClip, uBuffer, this, bOwnZ, false);
  m_rgnClip.IntersectRect(rNew);
  pParentRgn->AddRegion(m_rgnClip);
}

void controlrendereractual::DrawEntry(rectrgn* pRgn, gfxdc* pCanvas, control* pEntry, uint32_t uBuffer) {
  const controldrawn& d = pEntry->m_aDrawn[uBuffer];
  if (!pEntry->m_bDraws || !d.m_bVisible) return;
  m_rgnClip = *pRgn;
  m_rgnClip.IntersectRect(d.m_rc);
  if (m_rgnClip.GetCount() == 0) return;
  // A fresh copy for each entry keeps one entry's clip and origin from reaching the next. Nested
  // levels get pCanvas itself, as the recorded rects are already screen positions.
  m_dc = *pCanvas;
  m_dc.SetClipRegion(m_rgnClip);
  m_dc.SetOrigin(d.m_rc.x, d.m_rc.y);
  pEntry->Draw(m_dc, d.m_rc, this);
}

void controlrendereractual::DrawTree(rectrgn* pRgn, gfxdc* pCanvas, controlstack* pStack, control* pParent,
                                     uint32_t uBuffer) {
  for (int32_t i = 0; i < pStack->m_iCount; ++i) {
    control* pEntry = pStack->m_apOrder[i];
    // Each level of the recursion picks one parent's dependants out of the flat drawing order, so
    // they are painted right after that parent.
    if (pEntry->m_pParent != pParent) continue;
    DrawEntry(pRgn, pCanvas, pEntry, uBuffer);
    DrawTree(pRgn, pCanvas, pStack, pEntry, uBuffer);
  }
}

void controlrendereractual::Draw(rectrgn* pRgn, gfxdc* pCanvas, controlstack* pStack, uint32_t uBuffer) {
  m_pCanvas = pCanvas;
  m_uBuffer = uBuffer;
  m_pRegion = &m_rgnClip;
  if (!pCanvas || !pRgn || pRgn->GetCount() == 0) return;
  if (pStack->m_bTree) {
    DrawTree(pRgn, pCanvas, pStack, pStack, uBuffer);
    return;
  }
  for (int32_t i = 0; i < pStack->m_iCount; ++i) DrawEntry(pRgn, pCanvas, pStack->m_apOrder[i], uBuffer);
}

// ---- controlset ----

controlset::controlset() : m_pRoot(nullptr) { m_pRegion = &m_rgnDirty; }

controlset::~controlset() { m_pRoot = nullptr; }

void controlset::Render(gfxdc* pCanvas, const rectrgn* pExtra) {
  m_pCanvas = pCanvas;
  m_uBuffer = (m_uBuffer + 1) % 3;
  m_pRegion = &m_rgnDirty;
  if (pExtra)
    m_rgnDirty = *pExtra;
  else
    m_rgnDirty.Clear();
  if (m_pRoot) {
    m_pRoot->Tick();
    // A tick may have destroyed the root.
    if (m_pRoot) {
      m_pRoot->CollectDirty(m_rgnDirty, m_uBuffer, this, false, false);
      const rect rRoot = m_pRoot->GetRect();
      if (pCanvas) m_pRoot->Draw(*pCanvas, rRoot, this);
    }
  }
  m_rgnLast = m_rgnDirty;
  m_rgnDirty.Clear();
}

void controlset::SetRoot(control* pRoot) {
  m_pRoot = pRoot;
  if (!pRoot) return;
  if (controlstack* pStack = pRoot->GetContainer(true)) pStack->ResetIdle();
  // The mark spreads down through the parents' records during collection, reaching entries that
  // have not changed themselves.
  pRoot->Invalidate();
}

int controlset::DeliverGesture(gestureevent* pEvent) {
  if (pEvent->m_iType == gesturetype::PRESS) {
    if (!m_pRoot) return 0;
    pEvent->m_pTarget = m_pRoot;
    // When an entry takes the press, it has replaced the root as the event's target, and later
    // events can go to it directly.
    return m_pRoot->OnGesture(pEvent);
  }
  return pEvent->m_pTarget ? pEvent->m_pTarget->OnGesture(pEvent) : 0;
}

void controlset::ForgetControl(const control* pCtl) {
  if (m_pRoot == pCtl) m_pRoot = nullptr;
}
