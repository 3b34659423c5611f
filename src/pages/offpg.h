// The locked screen: what a locked machine shows. It stays black with the
// lights off until someone touches it; a press anywhere outside the passcode
// keypad opens the keypad (lights at their idle levels) or closes it again,
// and 10 s without a touch or a button close it. A correct passcode unlocks
// the machine and the keypad itself goes on to the customer page. Without a
// working touch screen the keypad stays open for the hardware buttons.
#pragma once

#include <stdint.h>

#include "controls/msgcenter.h"
#include "controls/security.h"
#include "controls/smallcontrols.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

namespace cmnctl {
class screenman;
}

class offpg : public controlstack {
 public:
  // Id of the touch area that covers the page.
  static constexpr int32_t TOUCH_AREA_ID = 1;
  // Idle time after which an open keypad closes (while the touch screen works).
  static constexpr uint32_t KEYPAD_IDLE_MS = 10000;

  explicit offpg(cmnctl::screenman* pMan);
  ~offpg() override;

  void Tick() override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  bool IsKeypadShown() const { return m_bKeypadShown != 0; }
  security& GetKeypad() { return m_keypad; }
  clicknet& GetTouchArea() { return m_touch; }
  msgcenter& GetIcons() { return m_icons; }

 private:
  void ShowKeypad();
  void HideKeypad();

  controlfill m_background;
  security m_keypad;
  clicknet m_touch;
  uint8_t m_bKeypadShown;
  // Whether the keypad was open when the press now being routed came down.
  uint8_t m_bShownAtPress;
  msgcenter m_icons;
};
