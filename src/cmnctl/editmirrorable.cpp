/*
 * Links an edit and its mirrors in both directions and sends drawing and touches from either kind
 * of place to one pair of virtual methods. AddMirror and RemoveMirror change both ends of a link,
 * the list entry and the mirror's m_pTarget, so the two agree once they return.
 */
#include "cmnctl/editmirrorable.h"

#include "cmnctl/editproxy.h"
#include "cmnctl/screenman.h"
#include "winman/notifycode.h"

namespace cmnctl {

editmirrorable::editmirrorable(screenman* pMan, uint32_t uOrient, control* pParent)
    : control(pParent, true), m_pMan(pMan), m_uOrient(uOrient) {}

editmirrorable::~editmirrorable() {
  while (!m_vMirrors.empty()) RemoveMirror(m_vMirrors.back());
  // The derived part is already destroyed here, so a notification sent during this call can't
  // reach a subclass's OnNotify.
  if (m_pMan) m_pMan->EndEdit(this);
}

void editmirrorable::SetRect(const rect& r) {
  if (r.x == m_rc.x && r.y == m_rc.y && r.w == m_rc.w && r.h == m_rc.h) return;
  control::SetRect(r);
  // A handler may change the list: walk a copy.
  const std::vector<editproxy*> v = m_vMirrors;
  for (editproxy* p : v) Notify(p, notifydir::UP, p, notifycode::EDIT_RECT, 0, 0);
}

void editmirrorable::Draw(gfxdc& dc, const rect& rScreen, controlrenderer*) {
  DrawEdit(dc, rScreen, this, m_pMan, m_uOrient);
}

int editmirrorable::OnGesture(gestureevent* pEvent) {
  rect r;
  LocalToScreenRect(&r, m_pParent, &m_rc);
  return OnEditGesture(pEvent, this, r, m_pMan, m_uOrient);
}

void editmirrorable::DrawEdit(gfxdc&, const rect&, control*, screenman*, uint32_t) {}

int editmirrorable::OnEditGesture(gestureevent*, control*, const rect&, screenman*, uint32_t) { return 0; }

void editmirrorable::AddMirror(editproxy* pMirror) {
  if (!pMirror) return;
  if (pMirror->m_pTarget == this) return;
  // Leaving the old edit first keeps a mirror in at most one list.
  if (pMirror->m_pTarget) pMirror->m_pTarget->RemoveMirror(pMirror);
  m_vMirrors.push_back(pMirror);
  pMirror->m_pTarget = this;
  pMirror->Invalidate();
  Notify(pMirror, notifydir::UP, pMirror, notifycode::MIRROR_ATTACH, 0, 0);
}

void editmirrorable::RemoveMirror(editproxy* pMirror) {
  for (size_t i = 0; i < m_vMirrors.size(); ++i) {
    if (m_vMirrors[i] != pMirror) continue;
    m_vMirrors.erase(m_vMirrors.begin() + static_cast<std::ptrdiff_t>(i));
    pMirror->Invalidate();
    Notify(pMirror, notifydir::UP, pMirror, notifycode::MIRROR_DETACH, 0, 0);
    // Cleared after MIRROR_DETACH, so a handler can still read the old target, although the list
    // no longer holds the mirror.
    pMirror->m_pTarget = nullptr;
    return;
  }
}

void editmirrorable::InvalidateAll() {
  Invalidate();
  for (editproxy* p : m_vMirrors) p->Invalidate();
}

}  // namespace cmnctl
