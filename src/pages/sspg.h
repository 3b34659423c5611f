// The screen saver: a slide show of the current slide folder's images, one
// every 15 s and centred, with the video player's picture showing through
// wherever no slide covers the screen. It lies over whatever page is
// current; any press or hardware button ends it (the press goes no
// further), and after the auto-sleep idle time it turns into the sleep
// screen.
#pragma once

#include <stdint.h>

#include "controls/msgcenter.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

class sspg : public controlstack {
 public:
  static constexpr uint32_t SLIDE_MS = 15000;

  sspg();
  ~sspg() override;

  void Tick() override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  const controlimg& GetSlide() const { return m_slide; }
  const controlfill& GetBackdrop() const { return m_backdrop; }
  msgcenter& GetIcons() { return m_icons; }

 private:
  void NextSlide();

  controlimg m_slide;
  // Fully transparent pixels, copied: the video window behind the slides.
  controlfill m_backdrop;
  uint32_t m_uSlideStamp;
  uint8_t m_bNextSlideDue;
  uint8_t m_bPrefetchDue;
  msgcenter m_icons;
};
