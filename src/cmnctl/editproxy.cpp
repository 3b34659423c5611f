/*
 * Draws and takes touches through the target edit, using the mirror's own place, screen manager
 * and orientation; without a target it paints nothing and takes no touch.
 */
#include "cmnctl/editproxy.h"

#include "cmnctl/editmirrorable.h"

namespace cmnctl {

editproxy::editproxy(screenman* pMan, uint32_t uOrient, control* pParent)
    : control(pParent, true), m_pTarget(nullptr), m_pMan(pMan), m_uOrient(uOrient) {}

editproxy::~editproxy() {
  if (m_pTarget) m_pTarget->RemoveMirror(this);
}

void editproxy::SetTarget(editmirrorable* pEdit) {
  if (pEdit == m_pTarget) return;
  // RemoveMirror and AddMirror set m_pTarget; a move between edits sends MIRROR_DETACH, then
  // MIRROR_ATTACH.
  if (m_pTarget) m_pTarget->RemoveMirror(this);
  if (pEdit) pEdit->AddMirror(this);
}

void editproxy::Draw(gfxdc& dc, const rect& rScreen, controlrenderer*) {
  if (m_pTarget) m_pTarget->DrawEdit(dc, rScreen, this, m_pMan, m_uOrient);
}

int editproxy::OnGesture(gestureevent* pEvent) {
  if (!m_pTarget) return 0;
  rect r;
  LocalToScreenRect(&r, m_pParent, &m_rc);
  return m_pTarget->OnEditGesture(pEvent, this, r, m_pMan, m_uOrient);
}

}  // namespace cmnctl
