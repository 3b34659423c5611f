// The sleep screen: black with the status icons and the lights off, laid
// over whatever page is current. Any press or hardware button wakes the
// machine (lights back at their idle levels) and returns to the screen saver
// or to the page it covered; the press that wakes it goes no further.
// Without a working touch screen the lights stay at their idle levels.
#pragma once

#include <stdint.h>

#include "controls/msgcenter.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

class sleeppg : public controlstack {
 public:
  sleeppg();
  ~sleeppg() override;

  void Tick() override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  bool AreLightsIdle() const { return m_bLightsIdle != 0; }
  msgcenter& GetIcons() { return m_icons; }

 private:
  void Wake();

  controlfill m_background;
  msgcenter m_icons;
  // 1 while the lights are at their idle levels, 0 while they are off.
  uint8_t m_bLightsIdle;
};
