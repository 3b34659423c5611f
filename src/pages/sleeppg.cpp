#include "pages/sleeppg.h"

#include "datalog.h"
#include "keystroke.h"
#include "lighting.h"
#include "linux/linuxtouch.h"
#include "pages.h"
#include "ssman.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};

}  // namespace

sleeppg::sleeppg() : controlstack(nullptr, false, PAGE_RECT), m_background(this), m_icons(this, 3, 0, 8), m_bLightsIdle(1) {
  m_icons.SetPos(0, 384);
}

sleeppg::~sleeppg() {}

// The screen-saver flag goes first, so ending the sleep returns to the page
// saved before the overlays began.
void sleeppg::Wake() {
  lighting::SetState(lighting::LIGHTING_IDLE);
  pages::SetScreenSaver(false);
  pages::SetSleep(false);
}

void sleeppg::Tick() {
  if (keystroke::GetKey() != 0) {
    keystroke::Reset();  // the press that wakes is not a key for the page below
    Wake();
    return;
  }
  gesttouchsrc* pTouch = touch::GetSource(0);
  const uint8_t bWant = pTouch && pTouch->IsOpen() ? 0 : 1;
  if (m_bLightsIdle != bWant) {
    lighting::SetState(bWant ? lighting::LIGHTING_IDLE : lighting::LIGHTING_OFF);
    m_bLightsIdle = bWant;
  }
  controlstack::Tick();
}

int sleeppg::OnGesture(gestureevent* pEvent) {
  if (pEvent->m_iType != gesturetype::PRESS) return 0;
  // Taken with taps and drags, so the rest of this touch stays here.
  pEvent->m_uFlags = gestureflag::TAP | gestureflag::DRAG;
  Wake();
  return 1;
}

int sleeppg::OnNotify(control*, int iCode, int, int) {
  switch (iCode) {
    case notifycode::SHOWN:
      ssman::StopVideo();
      datalog::SetMode(DLOGMODE_IDLE, L"sleep");
      // Shown at the idle levels; the next frame turns them off.
      m_bLightsIdle = 1;
      lighting::SetState(lighting::LIGHTING_IDLE);
      return 1;
    case notifycode::HIDDEN:
      Wake();
      return 0;
    default:
      return 0;
  }
}
