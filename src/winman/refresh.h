// The window manager: one record per screen and the frame pacing. On every
// main-loop pass the application calls winman::Tick, which does nothing
// until a frame is due (one frame at most every ceil(1000 / rate) ms, no
// catching up) and the previous flip is on show; a frame then polls the
// gestures, ticks, collects and draws the root's tree into the next buffer
// and flips. Every pass of the renderer is followed by exactly one flip, so
// the renderer's buffer index and the screen's drawing buffer stay in step;
// nothing else may flip the screen once the window manager runs.
#pragma once

#include <stdint.h>

#include "gfx/gfxfb.h"
#include "winman/controlrenderer.h"
#include "winman/gesture.h"
#include "winman/gesttouchsrc.h"

class control;

constexpr uint32_t WINMAN_SCREEN_CNT = 1;

namespace winman {

// Delivers the event without the hook.
using deliverfn = int (*)(uint32_t uScreen, gestureevent* pEvent);
// Sees every gesture of the screen; it delivers normally by returning
// pfnDeliver (uScreen, pEvent).
using gesturehook = int (*)(void* pArg, gestureevent* pEvent, deliverfn pfnDeliver, uint32_t uScreen);

}  // namespace winman

struct winmanscreen {
  controlset m_set;
  winman::gesturehook m_pfnHook = nullptr;
  void* m_pHookArg = nullptr;
  uint32_t m_uFrameRate = 60;
  uint32_t m_uLastFrame = 0;
  gfxfb* m_pCanvas = nullptr;
  gestureman* m_pGesture = nullptr;
};

extern winmanscreen vWinmanScreens[WINMAN_SCREEN_CNT];

namespace winman {

// Frame rate 60, last frame now, no canvas, recogniser or hook.
void Init();
// Keeps the canvas; replaces the recogniser by one over touch (none when
// null). The touch source is not owned.
void BindScreen(uint32_t uIdx, gfxfb* pCanvas, gesttouchsrc* pTouch);
// One frame when due.
void Tick();
// Frames per second; 0 keeps the rate.
void SetFrameRate(uint32_t uFps);
control* GetRoot(uint32_t uIdx);
void SetRoot(uint32_t uIdx, control* pRoot);
// Null removes the hook.
void SetGestureHook(uint32_t uIdx, gesturehook pfnHook, void* pArg);
// The recogniser's callback: through the hook when there is one.
int DeliverGesture(uint32_t uIdx, gestureevent* pEvent);
int DefaultDeliver(uint32_t uIdx, gestureevent* pEvent);
// Deletes the recogniser of screen 0.
void Shutdown();
// Called by every control's destructor: a destroyed root leaves its screen
// and a destroyed gesture target gets no further event of its touch.
void ForgetControl(const control* pCtl);

}  // namespace winman
