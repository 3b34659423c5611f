#include "pages/sspg.h"

#include "base/os.h"
#include "cfgsetting.h"
#include "datalog.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "keystroke.h"
#include "pages.h"
#include "ssman.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

constexpr int32_t SCREEN_W = 1024;
constexpr int32_t SCREEN_H = 768;
const rect PAGE_RECT = {0, 0, SCREEN_W, SCREEN_H};
// The video window's orientation: the interface's portrait arrangement.
constexpr uint32_t VIDEO_ORIENTATION = 5;

}  // namespace

sspg::sspg()
    : controlstack(nullptr, false, PAGE_RECT),
      m_slide(this),
      m_backdrop(this, 0x00000000),
      m_uSlideStamp(0),
      m_bNextSlideDue(1),
      m_bPrefetchDue(1),
      m_icons(this, 3, 0, 8) {
  m_slide.SetRect(PAGE_RECT);
  m_backdrop.SetColour(0x00000000, 0);
  m_backdrop.SetZ(-1);
  m_icons.SetPos(0, 384);
  m_icons.SetZ(1);
}

sspg::~sspg() {}

// The prefetched image becomes the background, centred at its own size.
void sspg::NextSlide() {
  m_bNextSlideDue = 0;
  m_uSlideStamp = os::GetTimeMs();
  images::NextBackground();
  m_bPrefetchDue = 1;  // the following slide loads on the next frame
  gfxdc& image = images::GetImage(IMGCAT_BACKGROUND, 0);
  const int32_t w = static_cast<int32_t>(image.GetWidth()), h = static_cast<int32_t>(image.GetHeight());
  m_slide.SetRect(rect{(SCREEN_W - w) / 2, (SCREEN_H - h) / 2, image.GetWidth(), image.GetHeight()});
  m_slide.SetImage(&image);
}

void sspg::Tick() {
  if (keystroke::GetKey() != 0) {
    keystroke::Reset();  // the press that ends the saver is not a key for the page below
    ssman::HideVideo();
    pages::SetScreenSaver(false);
    return;
  }
  if (vCfgSetting.GetAutoSleepEnabled() && pages::GetIdleTime() >= vCfgSetting.GetAutoSleepTime()) {
    pages::SetSleep(true);
    return;
  }
  if (m_bPrefetchDue) {
    images::PrefetchBackground();
    m_bPrefetchDue = 0;
  }
  // The stamp is not reset when the saver comes back, so a saver away for
  // more than 15 s starts with a new slide.
  if (m_bNextSlideDue || os::GetElapsedMs(m_uSlideStamp) >= SLIDE_MS) NextSlide();
  controlstack::Tick();
}

int sspg::OnGesture(gestureevent* pEvent) {
  if (pEvent->m_iType != gesturetype::PRESS) return 0;
  // Taken with taps and drags, so the rest of this touch stays here.
  pEvent->m_uFlags = gestureflag::TAP | gestureflag::DRAG;
  ssman::HideVideo();
  pages::SetScreenSaver(false);
  return 1;
}

int sspg::OnNotify(control*, int iCode, int, int) {
  switch (iCode) {
    case notifycode::SHOWN:
      datalog::SetMode(DLOGMODE_IDLE, L"screensaver");
      ssman::SetVideoRect(m_backdrop.GetRect(), VIDEO_ORIENTATION);
      ssman::ShowVideo();
      return 0;
    case notifycode::HIDDEN:
      ssman::HideVideo();
      pages::SetScreenSaver(false);
      return 0;
    default:
      return 0;
  }
}
