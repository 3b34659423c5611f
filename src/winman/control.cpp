/*
 * Keeps the tree of controls and works out which screen area each change costs. Setters store new
 * values, CollectDirty compares them with the record for the buffer at hand, and a stack then
 * re-sorts its entries for drawing. A stack holds the same entries in two arrays, one in insertion
 * order and one in drawing order, with removal marks indexed by the first. Collection depends on a
 * parent standing before its dependants in insertion order, since they read its fresh record.
 * Presses run back through the drawing order, so what was drawn last is asked first.
 */
#include "winman/control.h"

#include <stdlib.h>
#include <string.h>

#include "base/dbg.h"
#include "gfx/gfxrect.h"
#include "winman/controlrenderer.h"
#include "winman/gesture.h"
#include "winman/refresh.h"

namespace {

constexpr uint32_t STACK_INITIAL_CAPACITY = 10;
const rect EMPTY_RECT = {0, 0, 0, 0};

// Absolute z sums the parent chain without signed overflow, so a fill at
// the lowest z under a parent of negative z stays at the bottom.
int32_t AddZ(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  if (s > INT32_MAX) return INT32_MAX;
  if (s < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(s);
}

// Positions add modulo 2^32: nothing here may stop the process on a
// nonsense rect.
int32_t AddPos(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool SameRect(const rect& a, const rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

template <typename T>
T* AllocArray(uint32_t n) {
  T* p = static_cast<T*>(malloc(sizeof(T) * n));
  DBG_ASSERT(p);
  return p;
}

}  // namespace

// ---- control ----

control::control(control* pParent, bool bDraws) : m_pParent(pParent) {
  // The parent is told before the fields below are set, so the dirty mark that a stack's AddChild
  // leaves is cleared again a few lines later.
  if (pParent) pParent->AddChild(this);
  m_rc = EMPTY_RECT;
  m_bVisible = 1;
  m_bDirty = 0;
  m_bDropping = 0;
  m_iZ = 0;
  m_bDraws = bDraws ? 1 : 0;
  m_bReorder = 0;
  for (controldrawn& d : m_aDrawn) d = controldrawn{1, 0, 0, EMPTY_RECT};
}

control::~control() {
  if (m_pParent) m_pParent->RemoveChild(this);
  winman::ForgetControl(this);
}

void control::SetRect(const rect& r) { m_rc = r; }

void control::SetPos(int32_t x, int32_t y) {
  m_rc.x = x;
  m_rc.y = y;
}

void control::SetZ(int32_t iZ) { m_iZ = iZ; }

void control::SetVisible(bool bVisible) { m_bVisible = bVisible ? 1 : 0; }

void control::Tick() {}

void control::Draw(gfxdc&, const rect&, controlrenderer*) {}

int control::OnGesture(gestureevent*) { return 0; }

int control::OnNotify(control*, int, int, int) { return 0; }

// The parent's record for this buffer must already be current, because visibility, dirtiness and
// position are derived from it, not from the parent's live fields. A parent recorded at x 100 and
// a child at x 20 give a child record at x 120.
void control::CollectDirty(rectrgn& rgn, uint32_t uBuffer, controlrenderer*, bool bOwnZ, bool bRecordOnly) {
  controldrawn& old = m_aDrawn[uBuffer];
  controldrawn now = {m_bVisible, m_bDirty, m_iZ, m_rc};
  const control* pParent = m_pParent;
  // In tree mode a control carries its dependants along when its z changes, though their own z
  // stays equal; the inherited flag gets them repainted as well.
  if (pParent && pParent->m_bReorder)
    m_bReorder = 1;
  else
    m_bReorder = bOwnZ && old.m_iZ != m_iZ ? 1 : 0;
  if (pParent) {
    const controldrawn& p = pParent->m_aDrawn[uBuffer];
    if (!p.m_bVisible) now.m_bVisible = 0;
    if (p.m_bDirty) now.m_bDirty = 1;
    if (!bOwnZ) now.m_iZ = AddZ(now.m_iZ, p.m_iZ);
    now.m_rc.x = AddPos(now.m_rc.x, p.m_rc.x);
    now.m_rc.y = AddPos(now.m_rc.y, p.m_rc.y);
  }
  if (!bRecordOnly && m_bDraws) {
    if (old.m_bVisible && !now.m_bVisible) {
      rgn.AddRect(old.m_rc);
    } else if (old.m_bVisible && now.m_bVisible) {
      if (!SameRect(old.m_rc, now.m_rc) || old.m_iZ != now.m_iZ || m_bReorder) {
        rgn.AddRect(old.m_rc);
        // The record keeps the dirty bit so that one Invalidate lasts three frames. If buffer 1 is
        // drawn dirty, the frame for buffer 2 finds it at (2 + 2) % 3 = 1 and the frame for buffer
        // 0 at (0 + 1) % 3 = 1. The next frame for buffer 1 looks only at 2 and 0, and stops.
        rgn.AddRect(now.m_rc);
      } else if (now.m_bDirty || m_aDrawn[(uBuffer + 1) % 3].m_bDirty || m_aDrawn[(uBuffer + 2) % 3].m_bDirty) {
        rgn.AddRect(now.m_rc);
      }
    } else if (now.m_bVisible) {
      rgn.AddRect(now.m_rc);
    }
  }
  old = now;
  m_bDirty = 0;
}

void control::AddChild(control* pChild) {
  if (m_pParent)
    m_pParent->AddChild(pChild);
  else
    pChild->m_pParent = nullptr;
}

void control::RemoveChild(control* pChild) {
  if (m_pParent) m_pParent->RemoveChild(pChild);
}

void control::MoveChild(control* pChild, controlstack* pTo) {
  if (m_pParent) m_pParent->MoveChild(pChild, pTo);
}

void control::AddDrawnArea(rect arcOut[3]) {
  for (uint32_t b = 0; b < 3; ++b)
    if (m_aDrawn[b].m_bVisible) gfx::UnionRect(arcOut[b], m_aDrawn[b].m_rc);
}

controlstack* control::GetContainer(bool bSelfOnly) {
  if (bSelfOnly || !m_pParent) return nullptr;
  return m_pParent->GetContainer(false);
}

void control::SetParent(control* pNewParent) {
  controlstack* pOld = m_pParent ? m_pParent->GetContainer(false) : nullptr;
  controlstack* pNew = pNewParent ? pNewParent->GetContainer(false) : nullptr;
  if (pNew && !pOld) {
    m_pParent = pNewParent;
    pNewParent->AddChild(this);
  } else if (!pNew && pOld) {
    // RemoveChild cuts the parent links of the dependants too, so they end up detached singly, no
    // longer hanging from this control.
    m_pParent->RemoveChild(this);
    m_pParent = nullptr;
  } else if (!m_pParent && !pNewParent) {
    return;
  } else {
    if (m_pParent && pNew) m_pParent->MoveChild(this, pNew);
    m_pParent = pNewParent;
  }
}

void control::Notify(control* pTarget, int iDir, control* pSender, int iCode, int iArg1, int iArg2) {
  if (!pTarget) return;
  int iResult = pTarget->OnNotify(pSender, iCode, iArg1, iArg2);
  if (iDir == notifydir::DOWN) {
    controlstack* pStack = pTarget->GetContainer(true);
    if (!pStack) return;
    // The bound is read again at each step: a handler may remove entries.
    for (int32_t i = 0; i < pStack->GetCount(); ++i)
      Notify(pStack->GetChild(i), notifydir::DOWN, pSender, iCode, iArg1, iArg2);
  } else if (iDir == notifydir::UP) {
    control* pHandler = pTarget;
    while (!iResult && pHandler->m_pParent) {
      pHandler = pHandler->m_pParent;
      iResult = pHandler->OnNotify(pSender, iCode, iArg1, iArg2);
    }
  }
}

void control::ScreenToLocal(int& x, int& y) const {
  for (const control* p = this; p; p = p->m_pParent) {
    x -= p->m_rc.x;
    y -= p->m_rc.y;
  }
}

void control::LocalToScreen(int& x, int& y) const {
  for (const control* p = this; p; p = p->m_pParent) {
    x += p->m_rc.x;
    y += p->m_rc.y;
  }
}

void control::LocalToScreenRect(rect* pOut, const control* pCtl, const rect* pIn) {
  rect r = *pIn;
  for (const control* p = pCtl; p; p = p->m_pParent) {
    r.x = AddPos(r.x, p->m_rc.x);
    r.y = AddPos(r.y, p->m_rc.y);
  }
  *pOut = r;
}

void control::ScreenToLocalRect(rect* pOut, const control* pCtl, const rect* pIn) {
  rect r = *pIn;
  for (const control* p = pCtl; p; p = p->m_pParent) {
    r.x = AddPos(r.x, -p->m_rc.x);
    r.y = AddPos(r.y, -p->m_rc.y);
  }
  *pOut = r;
}

rect control::GetScreenRect() const {
  rect r;
  LocalToScreenRect(&r, m_pParent, &m_rc);
  return r;
}

// ---- controlstack ----

controlstack::controlstack(control* pParent, bool bTree, const rect& r) : control(pParent, true) {
  m_iCount = 0;
  m_uCapacity = STACK_INITIAL_CAPACITY;
  m_apChildren = AllocArray<control*>(m_uCapacity);
  m_apOrder = AllocArray<control*>(m_uCapacity);
  m_aiScratch = AllocArray<int32_t>(m_uCapacity);
  m_iIdle = 0;
  m_bTree = bTree ? 1 : 0;
  m_rc = r;
  for (rect& d : m_arcDirty) d = EMPTY_RECT;
}

controlstack::~controlstack() {
  // Dependants of plain children are entries too and are detached with the rest; a link left
  // behind would lead their destructors into the freed arrays.
  for (int32_t i = 0; i < m_iCount; ++i) m_apChildren[i]->m_pParent = nullptr;
  m_iCount = 0;
  free(m_apChildren);
  free(m_apOrder);
  free(m_aiScratch);
  m_apChildren = m_apOrder = nullptr;
  m_aiScratch = nullptr;
}

void controlstack::Tick() {
  for (int32_t i = 0; i < m_iCount; ++i) m_apChildren[i]->Tick();
}

void controlstack::Draw(gfxdc&, const rect&, controlrenderer* pRenderer) {
  if (m_iIdle > 3 || !pRenderer) return;
  pRenderer->DrawChildren(this);
}

void controlstack::CollectDirty(rectrgn& rgn, uint32_t uBuffer, controlrenderer* pRenderer, bool bOwnZ,
                                bool) {
  // Saved first, since the base call overwrites the record that holds the previous rect.
  const rect rOld = m_aDrawn[uBuffer].m_rc;
  control::CollectDirty(rgn, uBuffer, pRenderer, bOwnZ, true);
  rgn.AddRect(m_arcDirty[uBuffer]);
  m_arcDirty[uBuffer] = EMPTY_RECT;
  ++m_iIdle;
  if (m_aDrawn[uBuffer].m_bVisible) m_iIdle = 0;
  // A hidden stack is still collected at counts 1, 2 and 3, which lets its entries' records turn
  // hidden in each of the three buffers. At 4 the walk stops and the counter is held there.
  if (!m_aDrawn[uBuffer].m_bVisible && m_iIdle > 3) {
    m_iIdle = 4;
    return;
  }
  pRenderer->CollectChildren(this, &rOld);
  SortByZ(uBuffer);
}

// Insertion sort, cheap on the nearly sorted order left by the last frame. It reads the z values
// just recorded for this buffer, so it must follow the collection. The strict comparison keeps
// entries of equal z in their present order: z 0, 5, 0 becomes the first 0, the second 0, then 5.
void controlstack::SortByZ(uint32_t uBuffer) {
  for (int32_t i = 1; i < m_iCount; ++i) {
    control* pEntry = m_apOrder[i];
    const int32_t iZ = pEntry->m_aDrawn[uBuffer].m_iZ;
    int32_t j = i - 1;
    while (j >= 0 && m_apOrder[j]->m_aDrawn[uBuffer].m_iZ > iZ) {
      m_apOrder[j + 1] = m_apOrder[j];
      --j;
    }
    m_apOrder[j + 1] = pEntry;
  }
}

void controlstack::Grow() {
  const uint32_t uNew = m_uCapacity * 2;
  control** apChildren = AllocArray<control*>(uNew);
  control** apOrder = AllocArray<control*>(uNew);
  int32_t* aiScratch = AllocArray<int32_t>(uNew);
  memcpy(apChildren, m_apChildren, sizeof(control*) * m_uCapacity);
  memcpy(apOrder, m_apOrder, sizeof(control*) * m_uCapacity);
  memcpy(aiScratch, m_aiScratch, sizeof(int32_t) * m_uCapacity);
  free(m_apChildren);
  free(m_apOrder);
  free(m_aiScratch);
  m_apChildren = apChildren;
  m_apOrder = apOrder;
  m_aiScratch = aiScratch;
  m_uCapacity = uNew;
}

void controlstack::AddChild(control* pChild) {
  if (controlstack* pStack = pChild->GetContainer(true)) pStack->ResetIdle();
  if (static_cast<uint32_t>(m_iCount) == m_uCapacity) Grow();
  // A control moved between stacks may keep its screen rect and z, which the record comparison
  // would take for no change.
  pChild->m_bDirty = 1;
  m_apChildren[m_iCount] = pChild;
  m_apOrder[m_iCount] = pChild;
  // MoveChild may append to the very stack it is scanning; a clear mark keeps DropMarked from
  // dropping the new entry.
  m_aiScratch[m_iCount] = 0;
  ++m_iCount;
}

void controlstack::ClearMarks() {
  for (int32_t i = 0; i < m_iCount; ++i) m_aiScratch[i] = 0;
}

// Dependants are found by their parent links, so marking must finish before links are cut. A child
// that is not present leaves no mark, and the callers then drop nothing.
void controlstack::MarkRemoval(control* pChild, int iFrom) {
  int32_t i = iFrom < 0 ? 0 : iFrom;
  while (i < m_iCount && m_apChildren[i] != pChild) ++i;
  if (i >= m_iCount) return;
  m_aiScratch[i] = 1;
  for (int32_t j = i + 1; j < m_iCount; ++j)
    if (m_apChildren[j]->m_pParent == pChild) MarkRemoval(m_apChildren[j], j);
}

void controlstack::DropMarked(int32_t iOld) {
  // The drawing order only loses the dropped entries: entries of equal z
  // stay in the order the last frames drew them, and entries a move to this
  // same stack appended (beyond iOld) stay last.
  for (int32_t i = 0; i < iOld; ++i)
    if (m_aiScratch[i]) m_apChildren[i]->m_bDropping = 1;
  // The marks are indexed by insertion order while m_apOrder has an order of its own, so
  // m_bDropping carries them over on the control itself.
  int32_t n = 0;
  for (int32_t j = 0; j < iOld; ++j)
    if (!m_apOrder[j]->m_bDropping) m_apOrder[n++] = m_apOrder[j];
  // Copied without a test, because after a move within this stack the appended entry is the same
  // control that carries the dropping flag. Moving A in A, B, C gives A, B, C, A with iOld 3, and
  // ends as B, C, A.
  for (int32_t j = iOld; j < m_iCount; ++j) m_apOrder[n++] = m_apOrder[j];
  for (int32_t i = 0; i < iOld; ++i)
    if (m_aiScratch[i]) m_apChildren[i]->m_bDropping = 0;
  n = 0;
  for (int32_t i = 0; i < m_iCount; ++i) {
    if (m_aiScratch[i]) continue;
    m_apChildren[n] = m_apChildren[i];
    m_aiScratch[n] = 0;
    ++n;
  }
  m_iCount = n;
}

void controlstack::RemoveChild(control* pChild) {
  ClearMarks();
  MarkRemoval(pChild, 0);
  for (int32_t i = 0; i < m_iCount; ++i) {
    if (!m_aiScratch[i]) continue;
    m_apChildren[i]->AddDrawnArea(m_arcDirty);
    m_apChildren[i]->m_pParent = nullptr;
  }
  DropMarked(m_iCount);
  for (uint32_t b = 0; b < 3; ++b) gfx::IntersectRect(m_arcDirty[b], m_aDrawn[b].m_rc);
}

void controlstack::MoveChild(control* pChild, controlstack* pTo) {
  if (!pTo) return;
  ClearMarks();
  MarkRemoval(pChild, 0);
  const int32_t iOldCount = m_iCount;
  for (int32_t i = 0; i < iOldCount; ++i)
    if (m_aiScratch[i]) pTo->AddChild(m_apChildren[i]);
  // Collection in the new stack is clipped to that stack, so the place the entries leave has to be
  // repainted through this one. Within the same stack the ordinary comparison covers it.
  if (pTo != this) {
    for (int32_t i = 0; i < m_iCount; ++i)
      if (m_aiScratch[i]) m_apChildren[i]->AddDrawnArea(m_arcDirty);
  }
  DropMarked(iOldCount);
}

void controlstack::AddDrawnArea(rect arcOut[3]) {
  for (uint32_t b = 0; b < 3; ++b) {
    if (m_aDrawn[b].m_bVisible) gfx::UnionRect(arcOut[b], m_arcDirty[b]);
    rect rEntries = EMPTY_RECT;
    for (int32_t i = 0; i < m_iCount; ++i) {
      const controldrawn& d = m_apChildren[i]->m_aDrawn[b];
      if (d.m_bVisible) gfx::UnionRect(rEntries, d.m_rc);
    }
    if (gfx::IntersectRect(rEntries, m_aDrawn[b].m_rc)) gfx::UnionRect(arcOut[b], rEntries);
  }
}

controlstack* controlstack::GetContainer(bool) { return this; }

void controlstack::NotifyChildren(int iDir, control* pSender, int iCode, int iArg1, int iArg2) {
  for (int32_t i = 0; i < m_iCount; ++i) Notify(m_apChildren[i], iDir, pSender, iCode, iArg1, iArg2);
}

void controlstack::ResetIdle() {
  m_iIdle = 0;
  for (int32_t i = 0; i < m_iCount; ++i)
    if (controlstack* pStack = m_apChildren[i]->GetContainer(true)) pStack->ResetIdle();
}

// ---- gesture routing ----

namespace {

int32_t TruncToInt(float f) {
  if (!(f > -2147483648.0f)) return INT32_MIN;  // also NaN
  if (!(f < 2147483648.0f)) return INT32_MAX;
  return static_cast<int32_t>(f);
}

}  // namespace

// A flat stack lists dependants beside their parents, so a visible entry may still hang from a
// hidden plain control.
bool controlstack::HitTestable(const control* pEntry) const {
  for (const control* p = pEntry; p && p != this; p = p->m_pParent)
    if (!p->m_bVisible) return false;
  return true;
}

int controlstack::OfferPress(gestureevent* pEvent, control* pEntry) {
  rect r;
  LocalToScreenRect(&r, pEntry->m_pParent, &pEntry->m_rc);
  if (!gfx::PtInRect(r, TruncToInt(pEvent->m_fX), TruncToInt(pEvent->m_fY))) return 0;
  // The handler works on a copy: a refusal leaves the caller's event as it was, while acceptance
  // passes back the flags and the target. With nested stacks, the innermost taker's target is the
  // one that travels outward.
  gestureevent copy = *pEvent;
  copy.m_pTarget = pEntry;
  const int iTaken = pEntry->OnGesture(&copy);
  if (iTaken) *pEvent = copy;
  return iTaken;
}

int controlstack::OnGesture(gestureevent* pEvent) {
  if (pEvent->m_iType != gesturetype::PRESS || !m_bVisible) return 0;
  rect r;
  LocalToScreenRect(&r, m_pParent, &m_rc);
  if (!gfx::PtInRect(r, TruncToInt(pEvent->m_fX), TruncToInt(pEvent->m_fY))) return 0;
  if (m_bTree) return RouteGesture(pEvent, this);
  for (int32_t i = m_iCount - 1; i >= 0; --i) {
    if (i >= m_iCount) continue;  // a handler removed entries
    control* pEntry = m_apOrder[i];
    if (!HitTestable(pEntry)) continue;
    if (const int iTaken = OfferPress(pEvent, pEntry)) return iTaken;
  }
  return 0;
}

int controlstack::RouteGesture(gestureevent* pEvent, control* pParent) {
  for (int32_t i = m_iCount - 1; i >= 0; --i) {
    if (i >= m_iCount) continue;
    control* pEntry = m_apOrder[i];
    if (pEntry->m_pParent != pParent || !pEntry->m_bVisible) continue;
    // Descends without testing the parent's rect, so a dependant that reaches outside its parent
    // can still take the press. A hidden parent shuts out its whole branch.
    if (RouteGesture(pEvent, pEntry)) return 1;
    if (OfferPress(pEvent, pEntry)) return 1;
  }
  return 0;
}
