/*
 * Advances a small state machine by one step per Poll, turning a touched or untouched reading into
 * events for one callback. An accepted press stays in m_press with what the taker wrote into it,
 * and later events are copies of it with a new type and position. Sample keeps a smoothed velocity
 * for RELEASE to carry. A touch that is refused or has no gesture left ends in WAIT_RELEASE, which
 * stays silent until the finger lifts.
 */
#include "winman/gesture.h"

#include "base/os.h"

namespace {

constexpr uint32_t TAP_MS = 200;
constexpr int32_t TAP_PIXELS = 20;

enum : uint32_t { WAIT_RELEASE = 0, IDLE = 1, PRESSED = 2, DRAGGING = 3 };

// The difference is taken in 64 bits and capped at INT32_MAX, so positions far apart cannot
// overflow and seem close.
int32_t Distance(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - b;
  return d < 0 ? (d < -INT32_MAX ? INT32_MAX : static_cast<int32_t>(-d)) : (d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d));
}

}  // namespace

gesturemanreal::gesturemanreal(gesttouchsrc* pSource, gesturecallback pfnCallback, void* pContext)
    : m_pSource(pSource),
      m_pfnCallback(pfnCallback),
      m_pContext(pContext),
      m_press{gesturetype::PRESS, nullptr, 0, 0, 0, 0, 0},
      m_iStartX(0),
      m_iStartY(0),
      m_fLastX(0),
      m_fLastY(0),
      m_fVelX(0),
      m_fVelY(0),
      m_bVelValid(0),
      m_uPressTime(0),
      m_uSampleTime(0),
      m_uState(WAIT_RELEASE) {}

// The callback works on the copy in pOut, so its changes reach the caller but not m_press. Without
// a callback the result is 0, not taken.
int gesturemanreal::SendAt(int32_t iType, float fX, float fY, gestureevent* pOut) {
  *pOut = m_press;
  pOut->m_iType = iType;
  pOut->m_fX = fX;
  pOut->m_fY = fY;
  return m_pfnCallback ? m_pfnCallback(m_pContext, pOut) : 0;
}

int gesturemanreal::Send(int32_t iType) {
  gestureevent ev;
  if (iType == gesturetype::RELEASE) return SendAt(iType, m_fVelX, m_fVelY, &ev);
  return SendAt(iType, m_press.m_fX, m_press.m_fY, &ev);
}

void gesturemanreal::SendCancel() { Send(gesturetype::RELEASE); }

// Clears the target but not the state: a touch in progress goes on sending events, now with a null
// target.
void gesturemanreal::ForgetControl(const control* pCtl) {
  if (m_press.m_pTarget == pCtl) m_press.m_pTarget = nullptr;
}

void gesturemanreal::Sample(float fX, float fY) {
  const uint32_t uDt = os::GetElapsedMs(m_uSampleTime);
  m_uSampleTime = os::GetTimeMs();
  // Avoids a division by zero. The last position stays as it was, so this movement counts in the
  // next sample.
  if (uDt == 0) return;
  const float fDt = static_cast<float>(uDt);
  if (!m_bVelValid) {
    m_fVelX = (fX - m_fLastX) / fDt * 1000.0f;
    m_fVelY = (fY - m_fLastY) / fDt * 1000.0f;
    m_bVelValid = 1;
  } else {
    // A quarter of the new speed plus three quarters of the old: 8 px in 16 ms is 500 px/s, which
    // after 1000 px/s gives 875.
    m_fVelX = ((fX - m_fLastX) * 0.25f) / fDt * 1000.0f + m_fVelX * 0.75f;
    m_fVelY = ((fY - m_fLastY) * 0.25f) / fDt * 1000.0f + m_fVelY * 0.75f;
  }
  m_fLastX = fX;
  m_fLastY = fY;
}

void gesturemanreal::Poll() {
  if (!m_pSource) return;
  int x = 0;
  int y = 0;
  const bool bOpen = m_pSource->IsOpen() != 0;
  const bool bPressed = bOpen && m_pSource->GetTouch(&x, &y) != 0;
  switch (m_uState) {
    case WAIT_RELEASE:
      // A closed device also reads as not pressed, so only an open one proves that the finger has
      // lifted.
      if (bOpen && !bPressed) m_uState = IDLE;
      break;

    case IDLE: {
      if (!bPressed) break;
      m_press = gestureevent{gesturetype::PRESS, nullptr, 0, 0, static_cast<float>(x), static_cast<float>(y), 0};
      m_iStartX = x;
      m_iStartY = y;
      // The routing copies the taker's version of the press back into it.
      const int iTaken = m_pfnCallback ? m_pfnCallback(m_pContext, &m_press) : 0;
      m_press.m_iType = gesturetype::PRESS;
      if (iTaken && (m_press.m_uFlags & (gestureflag::TAP | gestureflag::DRAG))) {
        // Velocity is measured from the position the callback left in the press, while m_iStartX
        // and m_iStartY keep the raw one for the tap test.
        m_fLastX = m_press.m_fX;
        m_fLastY = m_press.m_fY;
        m_fVelX = m_fVelY = 0;
        m_bVelValid = 0;
        m_uPressTime = m_uSampleTime = os::GetTimeMs();
        m_uState = PRESSED;
      } else {
        m_uState = WAIT_RELEASE;
      }
      break;
    }

    case PRESSED: {
      if (!bPressed) {
        if (m_press.m_uFlags & gestureflag::TAP) {
          m_press.m_uFlags = gestureflag::TAP;
          Send(gesturetype::TAP);
          Send(gesturetype::RELEASE);
        }
        m_uState = IDLE;
        break;
      }
      gestureevent ev;
      if (!SendAt(gesturetype::MOVE, static_cast<float>(x), static_cast<float>(y), &ev)) {
        m_uState = WAIT_RELEASE;
        break;
      }
      Sample(ev.m_fX, ev.m_fY);
      // Once cleared, TAP does not return during this touch, even if the finger moves back.
      // Pressed at x 100, 120 still allows a tap and 121 does not.
      if (os::GetElapsedMs(m_uPressTime) > TAP_MS || Distance(x, m_iStartX) > TAP_PIXELS ||
          Distance(y, m_iStartY) > TAP_PIXELS)
        m_press.m_uFlags &= ~static_cast<uint32_t>(gestureflag::TAP);
      const uint32_t uWanted = m_press.m_uFlags & (gestureflag::TAP | gestureflag::DRAG);
      if (uWanted == gestureflag::DRAG) {
        if (Send(gesturetype::DRAGSTART)) {
          m_uState = DRAGGING;
        } else {
          SendCancel();
          m_uState = WAIT_RELEASE;
        }
      } else if (uWanted & gestureflag::TAP) {
        m_uState = PRESSED;
      } else {
        m_uState = WAIT_RELEASE;
      }
      break;
    }

    case DRAGGING: {
      if (!bPressed) {
        Send(gesturetype::RELEASE);
        m_uState = IDLE;
        break;
      }
      gestureevent ev;
      if (!SendAt(gesturetype::DRAG, static_cast<float>(x), static_cast<float>(y), &ev)) {
        Send(gesturetype::RELEASE);
        m_uState = WAIT_RELEASE;
        break;
      }
      Sample(ev.m_fX, ev.m_fY);
      break;
    }

    default:
      m_uState = WAIT_RELEASE;
      break;
  }
}
