/*
 * Turns user actions into frames: each action changes the scripted touch state, then Frame
 * advances the clock, finishes the flip and ticks the window manager, which polls the touch
 * source. Actions therefore take at least one frame, and a gesture is the sum of its steps.
 */
#include "support/uidriver.h"

#include "winman/control.h"
#include "winman/refresh.h"

namespace {
// Must agree with the rate of 100 frames a second set in the constructor.
constexpr uint32_t FRAME_MS = 10;
}

uidriver::uidriver(uint32_t uWidth, uint32_t uHeight) : m_clock(100000), m_screen(uWidth, uHeight) {
  winman::Init();
  winman::BindScreen(0, &m_screen, &m_touch);
  winman::SetFrameRate(100);
  // The recogniser starts by waiting for an untouched screen.
  Frame();
}

uidriver::~uidriver() {
  // The root, hook and bindings are released before Shutdown, while the screen and touch members
  // still exist.
  winman::SetRoot(0, nullptr);
  winman::SetGestureHook(0, nullptr, nullptr);
  winman::BindScreen(0, nullptr, nullptr);
  winman::Shutdown();
}

void uidriver::SetRoot(control* pRoot) {
  winman::SetRoot(0, pRoot);
  Frame();
}

void uidriver::Frame(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (m_pfnPass) {
      // Millisecond steps let the pass see each clock value instead of a jump of 10.
      for (uint32_t uMs = 0; uMs < FRAME_MS; ++uMs) {
        m_clock.Advance(1);
        m_pfnPass(m_pPassCtx);
      }
    } else {
      m_clock.Advance(FRAME_MS);
    }
    m_screen.CompleteFlip();
    winman::Tick();
  }
}

void uidriver::Wait(uint32_t uMs) {
  // Rounds down to whole frames: 25 ms gives two frames, 5 ms gives one.
  const uint32_t uFrames = uMs / FRAME_MS;
  Frame(uFrames ? uFrames : 1);
}

void uidriver::Press(int x, int y) {
  m_touch.Press(x, y);
  Frame();
}

void uidriver::MoveTo(int x, int y) {
  m_touch.Press(x, y);
  Frame();
}

void uidriver::Lift() {
  m_touch.Release();
  Frame();
}

void uidriver::Tap(int x, int y) {
  Press(x, y);
  Lift();
}

void uidriver::Tap(const control* pCtl) {
  const rect r = pCtl->GetScreenRect();
  Tap(r.x + static_cast<int>(r.w / 2), r.y + static_cast<int>(r.h / 2));
}

void uidriver::Hold(int x, int y, uint32_t uMs) {
  Press(x, y);
  Wait(uMs);
  Lift();
}

void uidriver::Drag(int x0, int y0, int x1, int y1, uint32_t uSteps) {
  Press(x0, y0);
  const uint32_t n = uSteps ? uSteps : 1;
  // Multiplying before dividing avoids accumulated rounding and ends exactly on the target: 0 to
  // 10 in four steps visits 2, 5, 7 and 10.
  for (uint32_t i = 1; i <= n; ++i)
    MoveTo(x0 + (x1 - x0) * static_cast<int>(i) / static_cast<int>(n),
           y0 + (y1 - y0) * static_cast<int>(i) / static_cast<int>(n));
  Lift();
}
