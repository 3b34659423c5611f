// A scripted touch source. Either the test sets the finger directly
// (Press, Release), or it queues one pressed/x/y sample per poll, or it
// gives a list of timed samples: a poll then reports the last sample whose
// time (on the millisecond clock, so the fake clock) has come.
#pragma once

#include <stdint.h>

#include <deque>
#include <vector>

#include "winman/gesttouchsrc.h"

struct touchsample {
  uint32_t uAtMs;  // timed samples only
  bool bPressed;
  int x;
  int y;
};

class scripttouch : public gesttouchsrc {
 public:
  int GetTouch(int* pX, int* pY) override;
  int IsOpen() override { return m_bOpen; }

  void Press(int x, int y);
  void Release();
  void SetOpen(bool bOpen) { m_bOpen = bOpen; }
  // One sample per GetTouch from now on; the last one then stays.
  void Queue(const std::vector<touchsample>& vSamples);
  // Samples by time; replaces any queue.
  void Timeline(const std::vector<touchsample>& vSamples);
  uint32_t GetPolls() const { return m_uPolls; }

 private:
  touchsample m_now = {0, false, 0, 0};
  std::deque<touchsample> m_queue;
  std::vector<touchsample> m_timeline;
  bool m_bOpen = true;
  uint32_t m_uPolls = 0;
};
