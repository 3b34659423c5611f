/*
 * Holds the per-screen records and drives each screen from Tick: a due frame polls the gestures,
 * renders the control set and flips the canvas. Recogniser events come back through Callback to
 * DeliverGesture, which passes them to the hook or straight to the control set. The recogniser is
 * owned here and replaced or deleted by Init, BindScreen and Shutdown.
 */
#include "winman/refresh.h"

#include <stdint.h>

#include "base/dbg.h"
#include "base/os.h"

winmanscreen vWinmanScreens[WINMAN_SCREEN_CNT];

namespace winman {

namespace {

winmanscreen& Screen(uint32_t uIdx) {
  DBG_ASSERT(uIdx<WINMAN_SCREEN_CNT);
  return vWinmanScreens[uIdx];
}

// The context is the screen index itself stored in the pointer value, so it must not be
// dereferenced.
int Callback(void* pContext, gestureevent* pEvent) {
  return DeliverGesture(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pContext)), pEvent);
}

void Frame(winmanscreen& s) {
  // Interval: 1000 / rate taken up to the next whole millisecond.
  const uint32_t uInterval = (s.m_uFrameRate + 999) / s.m_uFrameRate;
  if (os::GetElapsedMs(s.m_uLastFrame) < uInterval) return;
  // Leaves m_uLastFrame alone, so the frame stays due and the next Tick tries again.
  if (s.m_pCanvas && !s.m_pCanvas->IsFlipDone()) return;
  s.m_uLastFrame = os::GetTimeMs();
  // Polled before drawing, so what a gesture changes shows in this same frame; touch also works
  // without a canvas.
  if (s.m_pGesture) s.m_pGesture->Poll();
  if (!s.m_pCanvas) return;
  s.m_pCanvas->BeginFrame(0);
  s.m_set.Render(s.m_pCanvas, nullptr);
  s.m_pCanvas->Flip();
}

}  // namespace

void Init() {
  for (winmanscreen& s : vWinmanScreens) {
    s.m_uFrameRate = 60;
    s.m_uLastFrame = os::GetTimeMs();
    s.m_pCanvas = nullptr;
    delete s.m_pGesture;
    s.m_pGesture = nullptr;
    s.m_pfnHook = nullptr;
    s.m_pHookArg = nullptr;
  }
}

void BindScreen(uint32_t uIdx, gfxfb* pCanvas, gesttouchsrc* pTouch) {
  winmanscreen& s = Screen(uIdx);
  s.m_pCanvas = pCanvas;
  // The new recogniser starts waiting for a release, so a finger already down has to lift before
  // it can press.
  delete s.m_pGesture;
  s.m_pGesture = nullptr;
  if (pTouch)
    s.m_pGesture = new gesturemanreal(pTouch, Callback, reinterpret_cast<void*>(static_cast<uintptr_t>(uIdx)));
}

void Tick() {
  for (winmanscreen& s : vWinmanScreens) Frame(s);
}

void SetFrameRate(uint32_t uFps) {
  if (uFps == 0) return;
  for (winmanscreen& s : vWinmanScreens) s.m_uFrameRate = uFps;
}

control* GetRoot(uint32_t uIdx) { return Screen(uIdx).m_set.GetRoot(); }

void SetRoot(uint32_t uIdx, control* pRoot) { Screen(uIdx).m_set.SetRoot(pRoot); }

void SetGestureHook(uint32_t uIdx, gesturehook pfnHook, void* pArg) {
  winmanscreen& s = Screen(uIdx);
  s.m_pfnHook = pfnHook;
  s.m_pHookArg = pArg;
}

int DeliverGesture(uint32_t uIdx, gestureevent* pEvent) {
  winmanscreen& s = Screen(uIdx);
  // The hook is given DefaultDeliver because calling DeliverGesture from it would enter the hook
  // again.
  if (s.m_pfnHook) return s.m_pfnHook(s.m_pHookArg, pEvent, DefaultDeliver, uIdx);
  return s.m_set.DeliverGesture(pEvent);
}

int DefaultDeliver(uint32_t uIdx, gestureevent* pEvent) { return Screen(uIdx).m_set.DeliverGesture(pEvent); }

void Shutdown() {
  winmanscreen& s = vWinmanScreens[0];
  delete s.m_pGesture;
  // Cleared so that later Tick and ForgetControl calls skip the deleted recogniser.
  s.m_pGesture = nullptr;
}

void ForgetControl(const control* pCtl) {
  for (winmanscreen& s : vWinmanScreens) {
    s.m_set.ForgetControl(pCtl);
    if (s.m_pGesture) s.m_pGesture->ForgetControl(pCtl);
  }
}

}  // namespace winman
