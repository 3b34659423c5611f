/*
 * Lets a control be dragged freely and, on release, settles it in one of a set of drop boxes. The
 * press stores the grab point in the event, each drag step moves the control by it and reports the
 * box under its corner, and the release picks the final box by the snap mode. m_iSelected is the
 * box last settled in, or -1.
 */
#include "controls/drag.h"

#include "base/dbg.h"
#include "gfx/gfxrect.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

drag::drag(control* pParent, int32_t iId)
    : controlstack(pParent, false, rect{0, 0, 0, 0}), m_iSelected(-1), m_iSnapMode(SNAP_NONE), m_iId(iId) {}

drag::~drag() { m_vpBoxes.DeleteAll(); }

void drag::SetBox(int32_t i, const rect& r, int32_t iSnapX, int32_t iSnapY) {
  if (i < 0) return;
  // Allocated here and owned by m_vpBoxes; the destructor frees what is left there.
  dropbox* vpBox = new dropbox{r, iSnapX, iSnapY};
  DBG_ASSERT(vpBox);
  m_vpBoxes.Replace(static_cast<uint32_t>(i), vpBox);
}

void drag::RemoveBox(int32_t i) {
  if (i >= 0) m_vpBoxes.Remove(static_cast<uint32_t>(i));
}

const dropbox* drag::Box(int32_t i) const {
  // Covers -1 as well, so callers can pass m_iSelected unchecked and just test for null.
  if (i < 0 || static_cast<uint32_t>(i) >= m_vpBoxes.Count()) return nullptr;
  return m_vpBoxes[static_cast<uint32_t>(i)];
}

void drag::MoveToBox(int32_t i) {
  const dropbox* p = Box(i);
  if (p) SetPos(p->iSnapX, p->iSnapY);
}

void drag::Select(int32_t iBox, bool bMove) {
  // An unknown box clears the selection and moves nothing, even with bMove.
  if (!Box(iBox)) {
    m_iSelected = -1;
    return;
  }
  m_iSelected = iBox;
  if (bMove) MoveToBox(iBox);
}

int32_t drag::BoxAt(int32_t x, int32_t y) const {
  if (m_pParent) m_pParent->ScreenToLocal(x, y);
  // The first box containing the point wins; empty slots are skipped.
  for (uint32_t i = 0; i < m_vpBoxes.Count(); ++i) {
    const dropbox* p = m_vpBoxes[i];
    if (p && gfx::PtInRect(p->rc, x, y)) return static_cast<int32_t>(i);
  }
  return -1;
}

int drag::OnGesture(gestureevent* pEvent) {
  switch (pEvent->m_iType) {
    case gesturetype::PRESS: {
      const int x = static_cast<int>(pEvent->m_fX), y = static_cast<int>(pEvent->m_fY);
      if (!IsVisible() || !gfx::PtInRect(GetScreenRect(), x, y)) return 0;
      pEvent->m_pTarget = this;
      // Assigned, not or-ed: flags set earlier on the event are dropped.
      pEvent->m_uFlags = gestureflag::DRAG;
      int lx = x, ly = y;
      ScreenToLocal(lx, ly);
      pEvent->m_fGrabX = static_cast<float>(lx);
      pEvent->m_fGrabY = static_cast<float>(ly);
      return 1;
    }
    case gesturetype::DRAGSTART:
    case gesturetype::DRAG: {
      // Subtracting the grab point keeps the same spot under the finger: finger at 130, grabbed at
      // 30, puts the left edge at 100.
      const int32_t x = static_cast<int32_t>(pEvent->m_fX - pEvent->m_fGrabX);
      const int32_t y = static_cast<int32_t>(pEvent->m_fY - pEvent->m_fGrabY);
      const int32_t b = BoxAt(x, y);
      SetPos(x, y);
      Notify(this, notifydir::UP, this,
             pEvent->m_iType == gesturetype::DRAGSTART ? notifycode::DRAG_START : notifycode::DRAG_MOVE, m_iId, b);
      return 1;
    }
    case gesturetype::RELEASE: {
      const int32_t b = BoxAt(m_rc.x, m_rc.y);
      // Goes out before any snapping, while m_iSelected still holds the previous box; DROP_SNAP
      // follows with the final one.
      Notify(this, notifydir::UP, this, notifycode::DROP, m_iId, b);
      DBG_ASSERT(m_iSnapMode>=SNAP_NONE&&m_iSnapMode<=SNAP_HOME);
      // A hit is selected in every mode but moved to only when snapping. After a miss with box 2
      // selected, SNAP_BACK returns to 2 and SNAP_HOME to 0. SNAP_NONE, or a fallback box that
      // does not exist, leaves the control where it is with -1.
      if (b >= 0) {
        m_iSelected = b;
        if (m_iSnapMode != SNAP_NONE) MoveToBox(b);
      } else if (m_iSnapMode == SNAP_BACK && Box(m_iSelected)) {
        MoveToBox(m_iSelected);
      } else if (m_iSnapMode == SNAP_HOME && Box(0)) {
        m_iSelected = 0;
        MoveToBox(0);
      } else {
        m_iSelected = -1;
      }
      Notify(this, notifydir::UP, this, notifycode::DROP_SNAP, m_iId, m_iSelected);
      return 0;
    }
    default:
      return 1;
  }
}
