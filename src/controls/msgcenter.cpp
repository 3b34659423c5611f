/*
 * Polls three conditions into a bit mask each tick and, only when the mask changes, lays the icons
 * out again. Arrange packs the active ones without gaps, in bit order, starting from the anchor.
 */
#include "controls/msgcenter.h"

#include <syslog.h>

#include "controls/scaleimg.h"
#include "dispctllib/ctl.h"
#include "images.h"
#include "linux/linuxtouch.h"
#include "so.h"

namespace {

// Built-in menu images of the three icons, in bit order.
const int32_t ICON_IMAGES[3] = {16, 17, 18};
// Both pitches are even, so the halvings in Arrange are exact.
constexpr int32_t PITCH_ALONG = 26;
constexpr int32_t PITCH_ACROSS = 76;

}  // namespace

msgcenter::msgcenter(control* pParent, int32_t iAnchor, uint32_t uOrient, uint32_t uPerRow)
    : control(pParent, false), m_uOrient(uOrient), m_uPerRow(uPerRow ? uPerRow : 1), m_uFlags(0), m_iAnchor(iAnchor) {
  for (uint32_t i = 0; i < 3; ++i) {
    scaleimg* p = new scaleimg(this, true);
    p->SetImage(IMGCAT_MENU, ICON_IMAGES[i]);
    p->Place(iAnchor, 0, 0, 1.0f);
    p->SetVisible(false);
    m_vpIcons[i] = p;
  }
}

msgcenter::~msgcenter() { m_vpIcons.DeleteAll(); }

void msgcenter::Tick() {
  uint32_t f = 0;
  gesttouchsrc* pTouch = touch::GetSource(0);
  // A missing touch source counts as an error just like a closed one.
  if (!pTouch || !pTouch->IsOpen()) f |= TOUCH_ERROR;
  if (ctl::GetSystemStatus() != 0) f |= CONTROLLER_ERROR;
  if (so::IsCO2SoldOut()) f |= CO2_SOLDOUT;
  if (f == m_uFlags) return;
  const uint32_t uChanged = f ^ m_uFlags;
  if (uChanged & TOUCH_ERROR) syslog(LOG_INFO, "msgcenter: Touch Error %s\n", (f & TOUCH_ERROR) ? "ON" : "off");
  if (uChanged & CONTROLLER_ERROR)
    syslog(LOG_INFO, "msgcenter: dispctl Error %s\n", (f & CONTROLLER_ERROR) ? "ON" : "off");
  m_uFlags = f;
  Arrange();
}

// A row runs down the screen in orientation 0 and across it otherwise. The layout is computed once
// in row terms, and x and y are exchanged at the end.
void msgcenter::Arrange() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < 3; ++i)
    if (m_uFlags & (1u << i)) ++n;
  if (!n) {
    for (uint32_t i = 0; i < 3; ++i) m_vpIcons[i]->SetVisible(false);
    return;
  }
  const int32_t P = static_cast<int32_t>(m_uPerRow);
  const int32_t q = static_cast<int32_t>(n) / P, r = static_cast<int32_t>(n) % P;
  // Turned screens exchange the anchor's rows and columns.
  static const int32_t TURNED[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
  const int32_t A = m_uOrient == 0 || m_iAnchor < 0 || m_iAnchor > 8 ? m_iAnchor : TURNED[m_iAnchor];
  const int32_t D1 = m_uOrient == 0 ? PITCH_ALONG : PITCH_ACROSS;
  const int32_t D2 = m_uOrient == 0 ? PITCH_ACROSS : PITCH_ALONG;
  // Rows and icons advance away from the screen edge the anchor lies on.
  const int32_t s1 = (A == 2 || A == 5 || A == 8) ? -1 : 1;
  const int32_t s2 = (A == 6 || A == 7 || A == 8) ? -1 : 1;
  int32_t c0 = 0, e = 0;
  if (A >= 3 && A <= 5) {
    // Centres the rows on the anchor: three per row at pitch 76 start at -76. The last, short row
    // shifts further: a single icon gets 76 more and lands on 0.
    c0 = (1 - P) * D2 / 2;
    e = (P - r) * D2 / 2;
  }
  int32_t j = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    scaleimg* pIcon = m_vpIcons[i];
    if (!(m_uFlags & (1u << i))) {
      pIcon->SetVisible(false);
      continue;
    }
    const int32_t iRow = j / P, iCol = j % P;
    const int32_t a = c0 + s2 * D2 * iCol + (iRow >= q ? e : 0);
    const int32_t b = s1 * D1 * iRow;
    if (m_uOrient == 0)
      pIcon->Place(m_iAnchor, b, a, 1.0f);
    else
      pIcon->Place(m_iAnchor, a, b, 1.0f);
    pIcon->SetVisible(true);
    ++j;
  }
}
