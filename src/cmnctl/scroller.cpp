/*
 * Keeps a viewport, a content anchor and a scroll bar in step with one position. Layout works out
 * the visible area, gives the bar its range and span, and corrects a position that no longer fits.
 * Position changes made by the scroller go through SetPosQuietly to the bar, whose SCROLL comes
 * back to OnNotify; user scrolling enters at OnNotify directly. Both paths end in ApplyScroll,
 * which shifts the anchor and with it the content.
 */
#include "cmnctl/scroller.h"

#include "cmnctl/screenman.h"
#include "gfx/gfxrect.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

bool SameRect(const rect& a, const rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

scroller::scroller(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r, bool bTree)
    : controlstack(pParent, false, r),
      m_pMan(pMan),
      m_viewport(this, bTree, rect{0, 0, r.w, r.h}),
      m_anchor(&m_viewport),
      m_bar(pMan, uOrient, this, 1),
      m_uOrient(uOrient),
      m_iId(iId),
      m_bClipToClient(1),
      m_bQuiet(0),
      m_uContent(0),
      m_uPos(0),
      m_uViewLen(0),
      m_rcView{0, 0, 0, 0} {
  m_anchor.SetRect({0, 0, 1, 1});
  m_bar.SetVisible(false);
  // The bar takes its page fraction in SetRange, so this has to come before the Layout call.
  m_bar.SetPageFraction(0.1f);
  m_bar.SetStep(50);
  Layout(true);
}

void scroller::Relayout() { Layout(false); }

void scroller::Layout(bool bInitial) {
  // The view: the scroller's screen rect, inside the client rect when
  // clipping, back in the scroller's own coordinates.
  rect rScreen;
  LocalToScreenRect(&rScreen, m_pParent, &m_rc);
  if (m_bClipToClient) {
    rect rClient;
    m_pMan->GetClientRect(&rClient);
    gfx::IntersectRect(rScreen, rClient);
  }
  rect v;
  ScreenToLocalRect(&v, this, &rScreen);
  // An area with no width or no height is treated as wholly empty, so both lengths used below are
  // 0.
  if (!v.w || !v.h) v.w = v.h = 0;
  const bool bSwap = (m_uOrient & orient::SWAP) != 0;
  const uint32_t uLogW = bSwap ? v.h : v.w;
  m_uViewLen = bSwap ? v.w : v.h;
  const uint32_t uBar = m_pMan->GetCellX(m_uOrient) + m_pMan->GetDesc().m_uGap;
  rect w;
  // Takes the bar's column and gap off the logical right, at most the whole width. A width of 300
  // with a cell of 20 and a gap of 2 leaves 278. This narrower rect is what GetViewRect reports
  // even while the bar is hidden and the viewport uses all of v.
  geom::GrowSide(&w, m_uOrient, &v, side::RIGHT, -static_cast<int32_t>(uLogW < uBar ? uLogW : uBar));
  // Comes before the position is corrected, because the bar clamps SetPos to the range it holds.
  // The bar pulls its own position back silently, so m_uPos is checked separately below.
  m_bar.SetRange(m_uContent, m_uViewLen, false);
  if (m_uViewLen < m_uContent) {
    m_viewport.SetRect(w);
    point a, b;
    geom::AnchorPoint(&a, m_uOrient, &v, anchor::TOPRIGHT);
    geom::AnchorPoint(&b, m_uOrient, &v, anchor::BOTTOMRIGHT);
    m_bar.SetSpan(a, b, true);
    m_bar.SetVisible(true);
    if (m_uPos > m_uContent - m_uViewLen) SetPosQuietly(m_uContent - m_uViewLen);
  } else {
    m_viewport.SetRect(v);
    if (m_uPos) SetPosQuietly(0);
    m_bar.SetVisible(false);
  }
  ApplyScroll();
  // Recording the rect first makes the comparison below equal, so construction sends no
  // LAYOUT_CHANGED.
  if (bInitial) m_rcView = w;
  if (!SameRect(w, m_rcView)) {
    m_rcView = w;
    Notify(this, notifydir::UP, this, notifycode::LAYOUT_CHANGED, m_iId, 0);
  }
}

void scroller::ApplyScroll() {
  // The anchor moves against the scroll direction: position 120 puts it at logical -120.
  geom::PlaceInParent(m_uOrient, &m_anchor, 0, -static_cast<int32_t>(m_uPos), anchor::TOPLEFT);
}

// The position set by the scroller itself; the scroll bar's SCROLL then
// moves the anchor and tells the parent.
void scroller::SetPosQuietly(uint32_t uPos) {
  m_uPos = uPos;
  // While this is set, OnNotify keeps m_uPos as stored above instead of taking the bar's value.
  m_bQuiet = 1;
  m_bar.SetPos(uPos);
  m_bQuiet = 0;
  // Needed when all the content fits: the bar then ignores SetPos and posts nothing, so only this
  // call moves the anchor back.
  ApplyScroll();
}

void scroller::SetContentSize(int32_t iSize) {
  m_uContent = iSize < 0 ? 0 : static_cast<uint32_t>(iSize);
  Relayout();
}

void scroller::SetScrollPos(int32_t iPos) {
  const uint32_t uMax = m_uContent > m_uViewLen ? m_uContent - m_uViewLen : 0;
  const uint32_t uPos = iPos < 0 ? 0 : static_cast<uint32_t>(iPos) > uMax ? uMax : static_cast<uint32_t>(iPos);
  if (uPos != m_uPos) SetPosQuietly(uPos);
}

void scroller::SetClipToClient(bool bClip) {
  if ((m_bClipToClient != 0) == bClip) return;
  m_bClipToClient = bClip ? 1 : 0;
  Relayout();
}

void scroller::SetOrientation(uint32_t uOrient) {
  if (uOrient == m_uOrient) return;
  m_uOrient = uOrient;
  m_bar.SetOrientation(uOrient);
  Relayout();
}

void scroller::SetRect(const rect& r) {
  control::SetRect(r);
  Relayout();
}

void scroller::SetPos(int32_t x, int32_t y) {
  control::SetPos(x, y);
  // Moving a clipped scroller can change how much of it lies inside the client rect; without
  // clipping the view just moves along.
  if (m_bClipToClient) Relayout();
}

void scroller::EnsureVisible(control* pChild) {
  if (!pChild || static_cast<int32_t>(pChild->GetRect().w) < 0 || static_cast<int32_t>(pChild->GetRect().h) < 0) return;
  rect r = pChild->GetRect();
  const control* p = pChild->GetParent();
  // Adds up parent offsets until the rect is in the anchor's coordinates. Running out of parents
  // means the control does not hang from the anchor.
  for (; p && p != &m_anchor; p = p->GetParent()) {
    r.x += p->GetRect().x;
    r.y += p->GetRect().y;
  }
  if (!p) return;
  const point o = {0, 0};
  point q;
  geom::AnchorPoint(&q, m_uOrient, &r, anchor::TOPLEFT);
  const int32_t iTop = geom::DistanceY(&q, m_uOrient, &o);
  geom::AnchorPoint(&q, m_uOrient, &r, anchor::BOTTOMLEFT);
  const int32_t iBottom = geom::DistanceY(&q, m_uOrient, &o);
  const int64_t iPos = m_uPos;
  int64_t iNew = iPos;
  // The top edge is tested first. With view length 200 and position 100, a child from 250 to 329
  // ends below 299, so the new position is 329 + 1 - 200 = 130 and its last row just shows.
  if (iTop < iPos)
    iNew = iTop;
  else if (iBottom >= static_cast<int64_t>(m_uViewLen) + iPos)
    iNew = static_cast<int64_t>(iBottom) + 1 - m_uViewLen;
  if (iNew == iPos) return;
  const uint32_t uMax = m_uContent > m_uViewLen ? m_uContent - m_uViewLen : 0;
  SetPosQuietly(iNew < 0 ? 0 : iNew > uMax ? uMax : static_cast<uint32_t>(iNew));
}

int scroller::OnNotify(control* pSender, int iCode, int, int iArg2) {
  if (pSender == &m_bar) {
    switch (iCode) {
      case notifycode::SCROLL_DRAG:
        // The content follows the drag, but the parent is told nothing until SCROLL_END.
        m_uPos = iArg2 < 0 ? 0 : static_cast<uint32_t>(iArg2);
        ApplyScroll();
        return 1;
      case notifycode::SCROLL_END:
        Notify(this, notifydir::UP, this, notifycode::SCROLLER_MOVED, m_iId, static_cast<int>(m_uPos));
        return 1;
      case notifycode::SCROLL:
        if (!m_bQuiet) m_uPos = iArg2 < 0 ? 0 : static_cast<uint32_t>(iArg2);
        ApplyScroll();
        Notify(this, notifydir::UP, this, notifycode::SCROLLER_MOVED, m_iId, static_cast<int>(m_uPos));
        return 1;
      default: return 1;
    }
  }
  if (iCode == static_cast<int>(notifycode::CLIENT_RECT)) {
    Relayout();
    return 1;
  }
  if (iCode == static_cast<int>(notifycode::EDIT_BEGIN) && pSender != this) {
    EnsureVisible(pSender);
    // Sent on with this scroller as sender, so an outer scroller brings this whole scroller into
    // view in turn.
    Notify(this, notifydir::UP, this, notifycode::EDIT_BEGIN, 0, 0);
    return 1;
  }
  return 0;
}

}  // namespace cmnctl
