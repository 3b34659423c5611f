/*
 * Shows the selected area's image and lets a finger choose another by testing the hit images'
 * alpha. SetArea and SetScale go through Resize, which fits the control to the largest display
 * image while keeping its centre; drawing and hit testing centre their images on that same rect. A
 * press remembers the old selection, drags move the selection, and the release reports both.
 */
#include "controls/areactl.h"

#include "base/dbg.h"
#include "gfx/blend.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

constexpr uint32_t HIT_ALPHA = 224;

// Rounds down, so 101 at 0.5 gives 50. A zero or negative scale gives 0, which Draw and AreaAt
// skip.
uint32_t Scaled(uint32_t u, float f) {
  const float v = static_cast<float>(u) * f;
  return v > 0 ? static_cast<uint32_t>(v) : 0;
}

}  // namespace

areactl::areactl(control* pParent, uint32_t uAreaCnt, int32_t iId)
    : control(pParent, true),
      m_uAreaCnt(uAreaCnt),
      m_pAreas(new area[uAreaCnt ? uAreaCnt : 1]()),
      m_fScale(1.0f),
      m_uSelected(0),
      m_uPressSelected(0),
      m_iId(iId) {}

areactl::~areactl() { delete[] m_pAreas; }

void areactl::SetArea(uint32_t uArea, uint32_t uDispSet, int32_t iDispIndex, uint32_t uHitSet, int32_t iHitIndex) {
  DBG_ASSERT(uArea<m_uAreaCnt);
  m_pAreas[uArea] = area{uDispSet, iDispIndex, uHitSet, iHitIndex};
  Resize();
  Invalidate();
}

void areactl::SetScale(float fScale) {
  m_fScale = fScale;
  Resize();
  Invalidate();
}

void areactl::Select(uint32_t uArea) {
  DBG_ASSERT(uArea<m_uAreaCnt);
  if (uArea == m_uSelected) return;
  m_uSelected = uArea;
  Invalidate();
}

void areactl::Resize() {
  // As large as the largest scaled display image, about the same centre.
  uint32_t w = 0, h = 0;
  // Width and height are maximised separately and may come from different images.
  for (uint32_t i = 0; i < m_uAreaCnt; ++i) {
    const gfxdc& img = images::GetImage(m_pAreas[i].uDispSet, static_cast<uint32_t>(m_pAreas[i].iDispIndex));
    if (Scaled(img.GetWidth(), m_fScale) > w) w = Scaled(img.GetWidth(), m_fScale);
    if (Scaled(img.GetHeight(), m_fScale) > h) h = Scaled(img.GetHeight(), m_fScale);
  }
  // The same halves are added here and subtracted below, so repeated calls do not drift: x 10 and
  // w 20 give centre 20; a new w of 31 gives x = 5, and 5 + 15 is 20 again.
  const int32_t cx = m_rc.x + static_cast<int32_t>(m_rc.w / 2), cy = m_rc.y + static_cast<int32_t>(m_rc.h / 2);
  control::SetRect(rect{cx - static_cast<int32_t>(w / 2), cy - static_cast<int32_t>(h / 2), w, h});
}

void areactl::SetPos(int32_t x, int32_t y) {
  control::SetPos(x - static_cast<int32_t>(m_rc.w / 2), y - static_cast<int32_t>(m_rc.h / 2));
}

void areactl::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  // Needed although m_pAreas has a spare entry: with no areas there is nothing to show.
  if (!m_uAreaCnt) return;
  const area& a = m_pAreas[m_uSelected];
  const gfxdc& img = images::GetImage(a.uDispSet, static_cast<uint32_t>(a.iDispIndex));
  const uint32_t w = Scaled(img.GetWidth(), m_fScale), h = Scaled(img.GetHeight(), m_fScale);
  if (!w || !h) return;
  rect rSrc = img.GetBounds();
  rect rDst = {(static_cast<int32_t>(m_rc.w) - static_cast<int32_t>(w)) / 2,
               (static_cast<int32_t>(m_rc.h) - static_cast<int32_t>(h)) / 2, w, h};
  dc.Blit(GFXSTRETCH | GFXOVER, img, rSrc, rDst, 255);
}

int32_t areactl::AreaAt(int32_t x, int32_t y) const {
  ScreenToLocal(x, y);
  // Where hit images overlap, the lowest index wins.
  for (uint32_t i = 0; i < m_uAreaCnt; ++i) {
    const gfxdc& hit = images::GetImage(m_pAreas[i].uHitSet, static_cast<uint32_t>(m_pAreas[i].iHitIndex));
    const uint32_t w = Scaled(hit.GetWidth(), m_fScale), h = Scaled(hit.GetHeight(), m_fScale);
    if (!w || !h) continue;
    // The hit image scaled like the display and centred on the control.
    const int64_t lx = x - (static_cast<int64_t>(m_rc.w) - w) / 2, ly = y - (static_cast<int64_t>(m_rc.h) - h) / 2;
    if (lx < 0 || ly < 0 || lx >= w || ly >= h) continue;
    // Maps back to a source pixel. As lx < w, the result stays inside the image: width 100 shown
    // at 50, lx = 49 gives 98. The 64-bit product cannot overflow at image sizes.
    const int32_t ix = static_cast<int32_t>(lx * hit.GetWidth() / w), iy = static_cast<int32_t>(ly * hit.GetHeight() / h);
    if ((hit.GetPixel(hit.GetBounds().x + ix, hit.GetBounds().y + iy) >> 24) >= HIT_ALPHA) return static_cast<int32_t>(i);
  }
  return -1;
}

int areactl::OnGesture(gestureevent* pEvent) {
  const int32_t x = static_cast<int32_t>(pEvent->m_fX), y = static_cast<int32_t>(pEvent->m_fY);
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      if (!IsVisible() || AreaAt(x, y) < 0) return 0;
      pEvent->m_uFlags |= gestureflag::TAP | gestureflag::DRAG;
      // Saved before Select overwrites it; RELEASE reports it as the previous area.
      m_uPressSelected = m_uSelected;
      Select(static_cast<uint32_t>(AreaAt(x, y)));
      return 1;
    case gesturetype::DRAG:
    case gesturetype::DRAGSTART: {
      const int32_t iArea = AreaAt(x, y);
      // Sliding off all areas keeps the last one selected.
      if (iArea >= 0) Select(static_cast<uint32_t>(iArea));
      return 1;
    }
    case gesturetype::RELEASE:
      // Sent even when the selection is unchanged. Each index has 16 bits: going from area 1 to 3
      // gives 3 + 65536 = 65539.
      Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId,
             static_cast<int>(m_uSelected | (m_uPressSelected << 16)));
      return 1;
    default:
      return 1;
  }
}
