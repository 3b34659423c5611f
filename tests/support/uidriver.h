// Drives the window manager as the machine does, for toolkit and page
// tests: screen 0 bound to a memory screen and a scripted touch source,
// 100 frames a second on the fake clock. Each Frame moves the clock one
// frame interval on, lets the last flip finish and runs winman::Tick, so a
// test reads as what a person does:
//
//   uidriver ui;
//   mypage page;
//   ui.SetRoot(&page);
//   ui.Tap(&page.m_btnSave);      // press, one frame, lift, one frame
//   EXPECT_TRUE(...what the machine did...);
//   EXPECT_TRUE(ScreenMatchesGolden("pages/mypage", ui.Screen()));
#pragma once

#include <stdint.h>

#include "support/fakeclock.h"
#include "support/memscreen.h"
#include "support/scripttouch.h"

class control;

class uidriver {
 public:
  explicit uidriver(uint32_t uWidth = 1024, uint32_t uHeight = 768);
  ~uidriver();
  uidriver(const uidriver&) = delete;
  uidriver& operator=(const uidriver&) = delete;

  // The root of screen 0, then one frame.
  void SetRoot(control* pRoot);
  // n frames, 10 ms apart.
  void Frame(uint32_t n = 1);
  // Frames until uMs have passed (at least one).
  void Wait(uint32_t uMs);

  // Finger down at (x, y) for one frame / moved for one frame / lifted for
  // one frame.
  void Press(int x, int y);
  void MoveTo(int x, int y);
  void Lift();
  // Press, one frame, lift, one frame: a tap for every control.
  void Tap(int x, int y);
  // At the centre of the control's screen rect.
  void Tap(const control* pCtl);
  // Pressed at (x, y) for uMs, then lifted: a long press.
  void Hold(int x, int y, uint32_t uMs);
  // Pressed at (x0, y0), moved in n even steps (one frame each) to
  // (x1, y1), then lifted.
  void Drag(int x0, int y0, int x1, int y1, uint32_t uSteps = 4);

  // One main-loop pass, run after every millisecond of a frame once set
  // (null: frames move the clock 10 ms at once).
  using passfn = void (*)(void* pCtx);
  void SetPass(passfn pfn, void* pCtx) { m_pfnPass = pfn, m_pPassCtx = pCtx; }
  passfn GetPass() const { return m_pfnPass; }
  void* GetPassContext() const { return m_pPassCtx; }

  memscreen& Screen() { return m_screen; }
  scripttouch& Touch() { return m_touch; }
  fakeclock& Clock() { return m_clock; }

 private:
  fakeclock m_clock;
  memscreen m_screen;
  scripttouch m_touch;
  passfn m_pfnPass = nullptr;
  void* m_pPassCtx = nullptr;
};
