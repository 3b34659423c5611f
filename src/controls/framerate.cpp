/*
 * Measures the time between ticks, smooths the resulting rate, repaints it after every tick and
 * prints it at intervals.
 */
#include "controls/framerate.h"

#include <stdio.h>
#include <wchar.h>

#include "base/os.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"

framerate::framerate(control* pParent)
    : control(pParent, true), m_uLastTick(os::GetTimeMs()), m_uLastPrint(m_uLastTick), m_fRate(0), m_bHaveRate(0) {
  m_rc = rect{0, 0, 50, 20};
  m_iZ = 0x7ffffffe;
}

void framerate::Tick() {
  const uint32_t uNow = os::GetTimeMs();
  // Unsigned subtraction stays right when the millisecond counter wraps.
  const uint32_t uElapsed = uNow - m_uLastTick;
  m_uLastTick = uNow;
  const float fNow = uElapsed ? 1000.0f / static_cast<float>(uElapsed) : 1000.0f;
  // The first tick sets the rate outright; later ones count for a tenth: 60 followed by 30 gives
  // 57.
  m_fRate = m_bHaveRate ? 0.1f * fNow + 0.9f * m_fRate : fNow;
  m_bHaveRate = 1;
  Invalidate();
  if (uNow - m_uLastPrint >= PRINT_MS) {
    m_uLastPrint = uNow;
    printf("FR=%1.1f\r\n", static_cast<double>(m_fRate));
    fflush(stdout);
  }
}

void framerate::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  wchar_t awText[32];
  swprintf(awText, 32, L"%1.1f", static_cast<double>(m_fRate));
  dc.SetFgColor(0xFFFFFF00);
  bmpfont::DrawText(&dc, 0, 0, 0, awText, vFontDefault);
}
