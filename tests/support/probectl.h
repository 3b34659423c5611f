// Instrumented controls for toolkit and page tests.
//
// probectl paints a solid colour (or nothing when the colour is 0) and
// records every draw: how many, and the clip it was given (the rects of
// the canvas clip, in screen pixels) with the buffer's screen rect.
//
// gestureprobe takes presses inside it with the given gesture flags, answers
// every later event with the given result, and records each event it gets
// (and each notification, when it is asked to handle them).
#pragma once

#include <stdint.h>

#include <vector>

#include "winman/control.h"
#include "winman/gesture.h"

class probectl : public control {
 public:
  probectl(control* pParent, const rect& r, uint32_t uArgb = 0, int32_t iZ = 0);
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

  struct drawrecord {
    rect rScreen;             // the rect Draw was given
    std::vector<rect> vClip;  // the canvas clip, screen pixels
  };
  uint32_t Draws() const { return static_cast<uint32_t>(m_vDraws.size()); }
  const std::vector<drawrecord>& DrawLog() const { return m_vDraws; }
  void ClearLog() { m_vDraws.clear(); }
  void SetColour(uint32_t uArgb) { m_uColour = uArgb; Invalidate(); }

 private:
  uint32_t m_uColour;
  std::vector<drawrecord> m_vDraws;
};

class gestureprobe : public control {
 public:
  gestureprobe(control* pParent, const rect& r, uint32_t uFlags, int iAnswer = 1);
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  // What later events (MOVE, DRAG, DRAGSTART, ...) are answered with.
  void SetAnswer(int32_t iType, int iAnswer);
  // Nonzero: OnNotify handles every code with this result.
  void SetNotifyResult(int iResult) { m_iNotifyResult = iResult; }

  struct note {
    control* pSender;
    int iCode;
    int iArg1;
    int iArg2;
  };
  std::vector<gestureevent> vEvents;
  std::vector<note> vNotes;
  // The event types received, in order.
  std::vector<int32_t> Types() const;

 private:
  uint32_t m_uFlags;
  int m_aiAnswer[12];
  int m_iNotifyResult = 0;
};
