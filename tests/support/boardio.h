// The sample machine's lights and hardware buttons as its board drives them,
// for page tests over the page harness: the board description of the
// harness's root, the lights on the simulated PWM files, the six buttons on
// the simulated GPIO value files read by the GPIO worker thread, and the
// buttons' debounce ticked once per main-loop pass (after the pass the
// driver ran before, such as the harness's controller):
//
//   pageharness m;
//   boardio io(m);
//   io.Lights();                   // what was written so far, forgotten
//   io.Press(1);                   // button 1 down (keystroke sees it 25 ms on)
//   m.Wait(50);
//   io.Release();
//   EXPECT_EQ(io.Lights(), "backlight=0 nozzle=0 ribbon=0");
#pragma once

#include <stdint.h>

#include <string>

class pageharness;

class boardio {
 public:
  explicit boardio(pageharness& m);
  ~boardio();
  boardio(const boardio&) = delete;
  boardio& operator=(const boardio&) = delete;

  // What was written to the screen, nozzle and ribbon lights since the last
  // call, as "backlight=70 nozzle=20 ribbon=40"; "" when nothing was.
  std::string Lights();

  // Button 1 to 6 down alone / every button up; each returns once the GPIO
  // worker has read the new levels (real time, not the fake clock).
  void Press(uint32_t uKey);
  void Release();

 private:
  void Buttons(uint32_t uMask);

  static void Pass(void* pCtx);

  pageharness& m_m;
  void (*m_pfnPrevPass)(void*) = nullptr;
  void* m_pPrevPassCtx = nullptr;
  size_t m_auSeen[3] = {};
};
