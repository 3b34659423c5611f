#include "pages/offpg.h"

#include "cmnctl/screenman.h"
#include "datalog.h"
#include "lighting.h"
#include "linux/linuxtouch.h"
#include "pages.h"
#include "ssman.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

rect ScreenRect(const cmnctl::screenman* pMan) {
  const scrndesc& d = pMan->GetDesc();
  return rect{0, 0, d.m_uWidth, d.m_uHeight};
}

bool TouchScreenOpen() {
  gesttouchsrc* pTouch = touch::GetSource(0);
  return pTouch && pTouch->IsOpen();
}

}  // namespace

offpg::offpg(cmnctl::screenman* pMan)
    : controlstack(nullptr, false, ScreenRect(pMan)),
      m_background(this),
      m_keypad(pMan, this),
      m_touch(this, TOUCH_AREA_ID),
      m_bKeypadShown(0),
      m_bShownAtPress(0),
      m_icons(this, 3, 0, 8) {
  const rect r = ScreenRect(pMan);
  m_touch.SetRect(r);
  m_icons.SetPos(0, static_cast<int32_t>(r.h / 2));
}

offpg::~offpg() {}

void offpg::ShowKeypad() {
  m_keypad.Open(secmode::WAKE);
  m_bKeypadShown = 1;
  lighting::SetState(lighting::LIGHTING_IDLE);
}

void offpg::HideKeypad() {
  m_keypad.Close();
  m_bKeypadShown = 0;
  lighting::SetState(lighting::LIGHTING_OFF);
}

void offpg::Tick() {
  const bool bTouch = TouchScreenOpen();
  // A machine without working touch input still offers the keypad to the
  // hardware buttons, and then never closes it for want of touches.
  if (!m_bKeypadShown && !bTouch)
    ShowKeypad();
  else if (m_bKeypadShown && bTouch && pages::GetIdleTime() > KEYPAD_IDLE_MS)
    HideKeypad();
  controlstack::Tick();
}

// A press outside the open keypad's panel closes the keypad inside the
// keypad (LOGIN_CANCEL) and then goes on to the touch area below, which would
// open it again at once. The state the press found decides what it does, so
// one press makes one change.
int offpg::OnGesture(gestureevent* pEvent) {
  if (pEvent->m_iType == gesturetype::PRESS) m_bShownAtPress = m_bKeypadShown;
  return controlstack::OnGesture(pEvent);
}

int offpg::OnNotify(control* pSender, int iCode, int iArg1, int) {
  switch (iCode) {
    case notifycode::SHOWN:
      ssman::StopVideo();
      datalog::SetMode(DLOGMODE_LOCKED, L"locked");
      HideKeypad();
      return 1;
    case notifycode::STARTED:  // the program started locked
      ShowKeypad();
      return 1;
    case notifycode::CLICK:
      if (pSender != &m_touch || iArg1 != TOUCH_AREA_ID) return 0;
      if (m_bKeypadShown == m_bShownAtPress) {
        if (m_bKeypadShown)
          HideKeypad();
        else
          ShowKeypad();
      }
      return 1;
    case notifycode::LOGIN_CANCEL:  // the keypad closed without a login
      HideKeypad();
      return 1;
    default:
      return 0;
  }
}
