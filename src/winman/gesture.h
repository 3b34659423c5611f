// Touch input as gestures. The recogniser polls the touch source once per
// drawn frame and turns pressed/released and the position into press, move,
// tap, drag-start, drag and release events for a callback. The window
// manager's callback offers a press to the controls under the finger,
// top-most first; the control that takes it says which gestures it wants
// and gets every later event of that touch directly:
//
//   int mybutton::OnGesture(gestureevent* pEvent) {
//     switch (pEvent->m_iType) {
//       case gesturetype::PRESS: pEvent->m_uFlags |= gestureflag::TAP; return 1;
//       case gesturetype::MOVE: return 1;  // keep the touch: a tap may follow
//       case gesturetype::TAP: Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0); return 1;
//       default: return 0;
//     }
//   }
//
// A tap is a touch lifted within 200 ms and 20 pixels of the press (both
// axes); a touch that wants drags becomes one on the first move poll after
// the press once a tap is ruled out.
#pragma once

#include <stdint.h>

#include "winman/gesttouchsrc.h"

class control;

namespace gesturetype {
enum : int32_t {
  PRESS = 0,       // finger down
  MOVE = 1,        // finger on the screen while the gesture is undecided
  DRAG = 2,        // finger moved while dragging
  RELEASE = 3,     // end of the touch; x and y carry the velocity in px/s
  TAP = 10,        // lifted as a tap
  DRAGSTART = 11,  // the touch became a drag (or a long press); press position
};
}  // namespace gesturetype

namespace gestureflag {
enum : uint32_t {
  TAP = 1,   // the taker wants taps
  DRAG = 2,  // the taker wants drags
};
}  // namespace gestureflag

struct gestureevent {
  int32_t m_iType;     // gesturetype
  control* m_pTarget;  // the control that took the press
  float m_fGrabX;      // the taker's scratch, carried in every later event
  float m_fGrabY;
  float m_fX;          // screen position; for RELEASE the velocity
  float m_fY;
  uint32_t m_uFlags;   // gestureflag bits set by the taker
};

// Receives every event; nonzero = taken.
using gesturecallback = int (*)(void* pContext, gestureevent* pEvent);

class gestureman {
 public:
  virtual ~gestureman() {}
  virtual void Poll() = 0;
  // The control is being destroyed: no later event of its touch reaches it.
  virtual void ForgetControl(const control* pCtl) = 0;
};

class gesturemanreal : public gestureman {
 public:
  // The source is not owned. Starts waiting for the screen to be released.
  gesturemanreal(gesttouchsrc* pSource, gesturecallback pfnCallback, void* pContext);
  // One step of the recogniser; once per frame.
  void Poll() override;
  void ForgetControl(const control* pCtl) override;
  // RELEASE (a copy of the press) with the current velocity.
  void SendCancel();

  uint32_t GetState() const { return m_uState; }

 private:
  int Send(int32_t iType);
  int SendAt(int32_t iType, float fX, float fY, gestureevent* pOut);
  void Sample(float fX, float fY);

  gesttouchsrc* m_pSource;
  gesturecallback m_pfnCallback;
  void* m_pContext;
  gestureevent m_press;
  int32_t m_iStartX;
  int32_t m_iStartY;
  float m_fLastX;
  float m_fLastY;
  float m_fVelX;
  float m_fVelY;
  uint8_t m_bVelValid;
  uint32_t m_uPressTime;
  uint32_t m_uSampleTime;
  // 0 waiting for release, 1 idle, 2 pressed, 3 dragging.
  uint32_t m_uState;
};
