/*
 * Answers each poll from the queue first, then from the timeline, and otherwise repeats m_now.
 * Setting the finger by any of the four ways clears the other sources, so two scripts do not mix.
 */
#include "support/scripttouch.h"

#include "base/os.h"

int scripttouch::GetTouch(int* pX, int* pY) {
  ++m_uPolls;
  if (!m_queue.empty()) {
    m_now = m_queue.front();
    m_queue.pop_front();
  } else if (!m_timeline.empty()) {
    const uint32_t uNow = os::GetTimeMs();
    // No early exit: the last due sample in list order wins, so samples belong in time order. The
    // signed difference still works when the clock wraps.
    for (const touchsample& s : m_timeline)
      if (static_cast<int32_t>(uNow - s.uAtMs) >= 0) m_now = s;
  }
  *pX = m_now.x;
  *pY = m_now.y;
  return m_now.bPressed ? 1 : 0;
}

void scripttouch::Press(int x, int y) {
  m_queue.clear();
  m_timeline.clear();
  m_now = touchsample{0, true, x, y};
}

void scripttouch::Release() {
  m_queue.clear();
  m_timeline.clear();
  m_now.bPressed = false;
}

void scripttouch::Queue(const std::vector<touchsample>& vSamples) {
  m_timeline.clear();
  m_queue.assign(vSamples.begin(), vSamples.end());
}

void scripttouch::Timeline(const std::vector<touchsample>& vSamples) {
  m_queue.clear();
  m_timeline = vSamples;
}
