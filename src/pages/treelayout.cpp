/*
 * Hosts a settings page's rows in a scrolling hierarchical layout and routes the page's messages.
 * For each row the layout calls OnItem, which forwards to the virtual BuildRow, where a subclass
 * places its controls and reports their height. Those controls hang under m_rows, which is itself
 * parented to the layout's anchor and so moves with it.
 */
#include "pages/treelayout.h"

#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"

namespace {

// The list leaves room for the title and bottom bars (70 pixels each) and
// 55 pixels at the logical left; on a screen seen the other way round, 150
// at the left and 55 at the top.
rect LayoutRect(myscrnman* pMan) {
  rect r = {0, 0, pMan->GetDesc().m_uWidth, pMan->GetDesc().m_uHeight};
  const uint32_t uOrient = pMan->GetOrientation();
  if (uOrient & orient::SWAP) {
    geom::GrowX(&r, uOrient, &r, 0, -55);
    geom::GrowY(&r, uOrient, &r, 1, -140);
  } else {
    geom::GrowX(&r, uOrient, &r, 0, -150);
    geom::GrowY(&r, uOrient, &r, 0, -55);
  }
  return r;
}

}  // namespace

treelayout::treelayout(myscrnman* pMan, uint32_t uTitle, uint32_t uRowCount, const hieritem* pRows)
    : m_pMan(pMan),
      m_root(this, 1, false, rect{0, 0, pMan->GetDesc().m_uWidth, pMan->GetDesc().m_uHeight}),
      m_rows(&m_root),
      m_layout(pMan, pMan->GetOrientation(), &m_root, TREELAYOUT_ID, rect{0, 0, 0, 0}, OnItem, this, pRows,
               uRowCount, nullptr, 0),
      m_uTitle(uTitle) {
  m_rows.SetParent(m_layout.GetAnchor());
  m_layout.SetRect(LayoutRect(pMan));
}

// Members are destroyed in reverse order, so m_layout and its anchor go before m_rows. Detaching
// first keeps m_rows from holding a parent that no longer exists.
treelayout::~treelayout() { m_rows.SetParent(nullptr); }

control* treelayout::GetControl(uint32_t uScreen) { return uScreen ? nullptr : &m_root; }

int32_t treelayout::OnItem(void* pContext, uint32_t uOrient, uint32_t uId, int32_t x, int32_t y, int32_t iWidth) {
  return static_cast<treelayout*>(pContext)->BuildRow(uOrient, uId, x, y, iWidth);
}

int32_t treelayout::BuildRow(uint32_t, uint32_t, int32_t, int32_t, int32_t) { return -1; }

void treelayout::Relayout() { m_layout.Relayout(); }

int treelayout::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int) {
  if (uSource == 0) {
    if (iCode != notifycode::SHOWN) return 0;
    navtrail::SetTitleId(m_uTitle);
    m_layout.SetScrollPos(0);
    Relayout();
    return 1;
  }
  if (uSource != 1) return 0;
  switch (iCode) {
    case notifycode::BACK:
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    // The message counts as handled even when iArg1 names another layout, but only this page's own
    // id causes a relayout.
    case notifycode::LAYOUT_CHANGED:
      if (iArg1 == TREELAYOUT_ID) Relayout();
      return 1;
    default:
      return 0;
  }
}
