/*
 * Stacks labels and callback-placed controls down a scroller, working in logical directions so
 * that one path serves each orientation. Relayout starts a recursive walk in which an item index
 * and a position move forward together, and the final position gives the content height. The
 * callback runs once for each item visited, before that item's deeper items.
 */
#include "cmnctl/hierlayout.h"

#include "base/dbg.h"
#include "cmnctl/screenman.h"
#include "cmnctl/txtlabel.h"

namespace cmnctl {

hierlayout::hierlayout(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r,
                       hieritemfn pfnItem, void* pContext, const hieritem* pItems, uint32_t uItemCount,
                       const hierlevel* pLevels, uint32_t uLevelCount)
    : scroller(pMan, uOrient, pParent, iId, r, false),
      m_apLabels(nullptr),
      m_pfnItem(pfnItem),
      m_pContext(pContext),
      m_pItems(pItems),
      m_uItemCount(pItems ? uItemCount : 0),
      m_pLevels(pLevels),
      m_uLevelCount(uLevelCount) {
  if (!m_pLevels) {
    m_pLevels = pMan->GetDesc().m_pLevels;
    m_uLevelCount = pMan->GetDesc().m_uLevelCount;
  }
  // Level subtracts one from the count, which would wrap around for an empty table.
  DBG_ASSERT(m_uLevelCount);
  DBG_ASSERT(m_pLevels);
  m_apLabels = new txtlabel*[m_uItemCount ? m_uItemCount : 1];
  for (uint32_t i = 0; i < m_uItemCount; ++i) {
    const hierlevel& lv = Level(m_pItems[i].m_uLevel);
    txtlabel* pLabel = new txtlabel(pMan, uOrient, GetAnchor());
    pLabel->SetPadV(static_cast<int32_t>(lv.m_uLabelPad));
    if (lv.m_pFont) pLabel->SetFont(lv.m_pFont);
    pLabel->SetPhrase(m_pItems[i].m_uPhrase);
    m_apLabels[i] = pLabel;
  }
}

hierlayout::~hierlayout() {
  // Runs before the scroller base is destroyed, so the labels go before the base they are attached
  // to.
  for (uint32_t i = 0; i < m_uItemCount; ++i) delete m_apLabels[i];
  delete[] m_apLabels;
}

const hierlevel& hierlayout::Level(uint32_t uLevel) const {
  // Only the record is clamped: with three records, levels 5 and 6 both use record 2 but still
  // nest as different levels.
  return m_pLevels[uLevel < m_uLevelCount ? uLevel : m_uLevelCount - 1];
}

void hierlayout::Relayout() {
  const point origin = {0, 0};
  point p = origin;
  uint32_t i = 0;
  const rect& v = GetViewRect();
  const int32_t iWidth = static_cast<int32_t>((GetOrientation() & orient::SWAP) ? v.h : v.w);
  // The walk ends at the first item shallower than item 0, so the table must start at its lowest
  // level.
  LayoutLevel(iWidth, &i, &p, origin);
  SetContentSize(geom::DistanceY(&p, GetOrientation(), &origin));
}

bool hierlayout::LayoutLevel(int32_t iWidth, uint32_t* puIndex, point* pPos, const point& origin) {
  const uint32_t uOrient = GetOrientation();
  uint32_t& i = *puIndex;
  if (i >= m_uItemCount) return false;
  const uint32_t uLevel = m_pItems[i].m_uLevel;
  const hierlevel& lv = Level(uLevel);
  const int32_t w = iWidth - static_cast<int32_t>(lv.m_uIndentLeft) - static_cast<int32_t>(lv.m_uIndentRight);
  bool bAny = false;
  while (i < m_uItemCount && m_pItems[i].m_uLevel == uLevel) {
    const uint32_t uItem = i;
    txtlabel* pLabel = m_apLabels[uItem];
    // Work on a copy: an item that shows nothing leaves *pPos alone and so takes no space.
    point q = *pPos;
    const bool bLabel = pLabel->GetText().GetLength() != 0;
    if (bLabel) {
      if (q.x != origin.x || q.y != origin.y) geom::OffsetPoint(&q, &q, uOrient, 0, static_cast<int32_t>(lv.m_uSpaceBeforeLabel));
      pLabel->SetOrientation(uOrient);
      point at;
      geom::OffsetPoint(&at, &q, uOrient, static_cast<int32_t>(lv.m_uIndentLeft), 0);
      geom::SetRectAt(uOrient, pLabel, &at, w < 0 ? 0 : w, static_cast<int32_t>(lv.m_uLabelHeight), anchor::TOPLEFT);
      geom::OffsetPoint(&q, &q, uOrient, 0, static_cast<int32_t>(lv.m_uLabelHeight) + lv.m_iSpaceAfterLabel);
    }
    // Example with label height 30, 10 before and 4 after it, 6 before controls and controls 40
    // high: the first item's controls start at 40 and it ends at 80; the next label starts at 90.
    const int32_t s = (q.x != origin.x || q.y != origin.y) ? static_cast<int32_t>(lv.m_uSpaceBeforeControls) : 0;
    int32_t h = -1;
    if (m_pfnItem) {
      point at;
      geom::OffsetPoint(&at, &q, uOrient, static_cast<int32_t>(lv.m_uIndentLeft), s);
      h = m_pfnItem(m_pContext, uOrient, m_pItems[uItem].m_uId, at.x, at.y, w);
    }
    if (h >= 0) geom::OffsetPoint(&q, &q, uOrient, 0, s + h);
    ++i;
    bool bDeeper = false;
    if (i < m_uItemCount && m_pItems[i].m_uLevel > uLevel) bDeeper = LayoutLevel(iWidth, &i, &q, origin);
    // A height of 0 still counts as shown; a heading without controls stays if a deeper item
    // shows.
    if (h >= 0 || bDeeper) {
      *pPos = q;
      bAny = true;
      pLabel->SetVisible(bLabel);
    } else {
      pLabel->SetVisible(false);
    }
  }
  return bAny;
}

}  // namespace cmnctl
