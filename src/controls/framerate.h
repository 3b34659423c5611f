// A frame-rate readout for bench work on the machine: the smoothed frames
// per second of the last ticks, drawn in yellow, and printed on standard
// output every 10 s.
#pragma once

#include <stdint.h>

#include "winman/control.h"

class framerate : public control {
 public:
  explicit framerate(control* pParent);

  void Tick() override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

  float GetRate() const { return m_fRate; }

  static constexpr uint32_t PRINT_MS = 10000;

 private:
  uint32_t m_uLastTick;
  uint32_t m_uLastPrint;
  float m_fRate;
  uint8_t m_bHaveRate;
};
