/*
 * Ties a page to its root stack, which forwards to its owner with its cookie, and supplies
 * defaults that leave events unhandled.
 */
#include "pages/page.h"

#include "winman/gesture.h"

void page::Tick(uint32_t) {}

int page::OnGesture(uint32_t, int iChildResult, gestureevent*) { return iChildResult; }

int page::OnMessage(uint32_t, control*, int, int, int) { return 0; }

pagestack::pagestack(page* pOwner, uint32_t uCookie, bool bTree, const rect& r)
    : controlstack(nullptr, bTree, r), m_pOwner(pOwner), m_uCookie(uCookie) {}

void pagestack::Tick() {
  // The owner goes first, so its changes are in place when the controls tick.
  m_pOwner->Tick(m_uCookie);
  controlstack::Tick();
}

int pagestack::OnGesture(gestureevent* pEvent) {
  // Only a press is refused; later events of a gesture still go through after the stack is hidden.
  if (pEvent->m_iType == gesturetype::PRESS && !m_bVisible) return 0;
  const int iResult = controlstack::OnGesture(pEvent);
  return m_pOwner->OnGesture(m_uCookie, iResult, pEvent);
}

int pagestack::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  return m_pOwner->OnMessage(m_uCookie, pSender, iCode, iArg1, iArg2);
}

pagedefault::pagedefault(controlstack* pScreen) : m_pScreen(pScreen) {}

pagedefault::~pagedefault() { delete m_pScreen; }

control* pagedefault::GetControl(uint32_t uScreen) { return uScreen == 0 ? m_pScreen : nullptr; }
