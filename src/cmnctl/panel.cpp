/*
 * Routes a docked strip's visibility changes through its screen manager and takes the strip out of
 * that manager's layout on destruction.
 */
#include "cmnctl/panel.h"

#include "cmnctl/screenman.h"

namespace cmnctl {

panel::panel(bool bTree) : controlstack(nullptr, bTree, rect{0, 0, 0, 0}), m_pScreenMan(nullptr) {}

panel::~panel() {
  if (m_pScreenMan) {
    screenman* pMan = m_pScreenMan;
    const int i = pMan->FindEntry(this);
    if (i >= 0) {
      pMan->Undock(i);
      // The new layout is requested after undocking, so it no longer counts this panel.
      pMan->RequestLayout();
    }
    m_pScreenMan = nullptr;
  }
}

void panel::SetVisible(bool bVisible) {
  if (m_pScreenMan)
    m_pScreenMan->ShowPanel(this, bVisible);
  else
    control::SetVisible(bVisible);
}

int32_t panel::GetThickness(uint32_t, uint32_t, bool) { return 0; }

void panel::OnScreenChanged(screenman*, screenman*) {}

}  // namespace cmnctl
