/*
 * Shows a set of buttons of which one is highlighted, sized to its options or, with paging on,
 * fitted into a given rect with two arrows. The option buttons are children of m_anchor, which
 * sits inside m_viewport, so ShowPage scrolls by moving the anchor alone. Layout recomputes the
 * geometry and hands over to LayoutPaging when paging is on; that works out the grid and the page
 * limits on which ShowPage and EnsureVisible rely. Clicks arrive in OnNotify, with button ids 0
 * and 1 for the arrows and option index plus 2 for the options.
 */
#include "cmnctl/radio.h"

#include "base/dbg.h"
#include "cmnctl/genimg.h"
#include "cmnctl/screenman.h"
#include "gfx/gfxdc.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

// Rounds up, so 7 options at 3 to a line need 3 lines; a zero divisor gives 0.
uint32_t CeilDiv(uint32_t a, uint32_t b) { return b ? (a + b - 1) / b : 0; }

}  // namespace

radio::radio(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : control(pParent, true),
      m_pMan(pMan),
      m_uOrient(uOrient),
      m_iId(iId),
      m_viewport(this, false, rect{0, 0, 0, 0}),
      m_anchor(&m_viewport),
      m_arrow0(pMan, uOrient, this, 0),
      m_arrow1(pMan, uOrient, this, 1),
      m_uPage(0),
      m_uLastPage(0),
      m_uLastPageOffset(0),
      m_uAcross(1),
      m_uVisible(1),
      m_bFramed(1),
      m_bPaging(0),
      m_bPageAcross(0),
      m_bFixedSize(0),
      m_uItemW(0),
      m_uItemH(0),
      m_uStacking(0),
      m_uSelection(0) {
  m_anchor.SetRect({0, 0, 1, 1});
  m_arrow0.SetState(BTN_HIDDEN);
  m_arrow1.SetState(BTN_HIDDEN);
  SetOptionCount(1);
  // SetOptionCount highlights button 0 only when the selection falls out of range, which 0 does
  // not, so the first highlight is set here.
  m_avpButtons[0]->SetState(BTN_HIGHLIGHT);
}

radio::~radio() {
  for (menubtn* p : m_avpButtons) delete p;
}

// A fixed item size is kept in unswapped width and height. With the orientation swapped, an item
// of 120 by 40 is 40 long and 120 thick in logical terms; without a fixed size an option is 3
// cells long and 1 thick.
uint32_t radio::OptL() const {
  if (m_bFixedSize) return (m_uOrient & orient::SWAP) ? m_uItemH : m_uItemW;
  return 3 * m_pMan->GetCellX(m_uOrient);
}

uint32_t radio::OptT() const {
  if (m_bFixedSize) return (m_uOrient & orient::SWAP) ? m_uItemW : m_uItemH;
  return m_pMan->GetCellY(m_uOrient);
}

// Buttons are added and removed at the end, so the remaining ones keep their ids. uOpts must be at
// least 1, because a selection beyond the new count falls back to option 0; the parent is not
// notified of that.
void radio::SetOptionCount(uint32_t uOpts) {
  DBG_ASSERT(uOpts>0);
  while (m_avpButtons.size() > uOpts) {
    delete m_avpButtons.back();
    m_avpButtons.pop_back();
  }
  while (m_avpButtons.size() < uOpts) {
    menubtn* p = new menubtn(m_pMan, m_uOrient, &m_anchor, static_cast<int32_t>(m_avpButtons.size()) + 2);
    m_avpButtons.push_back(p);
  }
  if (m_uSelection >= uOpts) {
    m_uSelection = 0;
    m_avpButtons[0]->SetState(BTN_HIGHLIGHT);
  }
  Layout();
}

void radio::SetOptionPhrase(uint32_t uIdx, uint32_t uPhrase) {
  DBG_ASSERT(uIdx<m_avpButtons.size());
  m_avpButtons[uIdx]->SetPhrase(uPhrase);
}

void radio::SetOptionText(uint32_t uIdx, const widestr& wsText) {
  DBG_ASSERT(uIdx<m_avpButtons.size());
  m_avpButtons[uIdx]->SetText(wsText);
}

const widestr& radio::GetOptionText(uint32_t uIdx) const {
  DBG_ASSERT(uIdx<m_avpButtons.size());
  return m_avpButtons[uIdx]->GetText();
}

// The old button is reset before the new one is lit, so choosing the current option again leaves
// it highlighted.
void radio::Highlight(uint32_t uIdx) {
  if (m_uSelection < m_avpButtons.size()) m_avpButtons[m_uSelection]->SetState(BTN_NORMAL);
  m_avpButtons[uIdx]->SetState(BTN_HIGHLIGHT);
  m_uSelection = uIdx;
}

// Changes the selection without telling the parent, unlike a click.
void radio::Select(uint32_t uIdx) {
  DBG_ASSERT(uIdx<m_avpButtons.size());
  Highlight(uIdx);
  EnsureVisible(uIdx);
}

void radio::SetFramed(bool bFramed) {
  if ((m_bFramed != 0) == bFramed) return;
  m_bFramed = bFramed ? 1 : 0;
  Layout();
}

void radio::SetPaging(bool bPaging) {
  if ((m_bPaging != 0) == bPaging) return;
  m_bPaging = bPaging ? 1 : 0;
  Layout();
}

void radio::SetPageAcross(bool bAcross) {
  if ((m_bPageAcross != 0) == bAcross) return;
  m_bPageAcross = bAcross ? 1 : 0;
  if (m_bPaging) Layout();
}

void radio::SetStacking(uint32_t uStacking) {
  if (uStacking == m_uStacking) return;
  m_uStacking = uStacking;
  Layout();
}

void radio::SetOrientation(uint32_t uOrient) {
  if (uOrient == m_uOrient) return;
  m_uOrient = uOrient;
  m_arrow0.SetOrientation(uOrient);
  m_arrow1.SetOrientation(uOrient);
  for (menubtn* p : m_avpButtons) p->SetOrientation(uOrient);
  Layout();
}

void radio::SetItemSize(uint32_t uW, uint32_t uH) {
  if (m_bFixedSize && uW == m_uItemW && uH == m_uItemH) return;
  m_bFixedSize = 1;
  m_uItemW = uW;
  m_uItemH = uH;
  Layout();
}

void radio::ResetItemSize() {
  if (!m_bFixedSize) return;
  m_bFixedSize = 0;
  Layout();
}

// With paging the rect's size decides how much fits. Without it the size follows from the options,
// so r serves only to position the radio.
void radio::SetRect(const rect& r) {
  if (m_bPaging) {
    control::SetRect(r);
    Layout();
    return;
  }
  geom::PlaceInRect(m_uOrient, this, &r, anchor::TOPLEFT);
}

void radio::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  rect r = {0, 0, m_rc.w, m_rc.h};
  dc.SetBgColor(0xFFB0B0B0);
  dc.FillRect(r);
}

void radio::ResizeKeepingTopLeft(int32_t w, int32_t h) {
  point q;
  geom::AnchorPoint(&q, m_uOrient, &m_rc, anchor::TOPLEFT);
  rect r;
  geom::RectAtPoint(&r, m_uOrient, &q, anchor::TOPLEFT, w < 0 ? 0 : w, h < 0 ? 0 : h);
  // Calling the base SetRect avoids a loop: radio::SetRect would run Layout again while paging,
  // and Layout calls this method.
  control::SetRect(r);
}

void radio::PlaceOption(uint32_t i, int32_t x, int32_t y) {
  geom::SetRectInParent(m_uOrient, m_avpButtons[i], x, y, static_cast<int32_t>(OptL()), static_cast<int32_t>(OptT()),
                        anchor::TOPLEFT);
}

// Each option brings a gap and the last gap is taken off: 3 options of 60 with a gap of 4 make 3 *
// 64 - 4 = 188.
void radio::UnpagedContent(int32_t* piW, int32_t* piH) const {
  const int32_t g = static_cast<int32_t>(m_pMan->GetDesc().m_uGap);
  const int32_t l = static_cast<int32_t>(OptL());
  const int32_t t = static_cast<int32_t>(OptT());
  const int32_t n = static_cast<int32_t>(m_avpButtons.size());
  const bool bCol = m_uStacking == 1;
  *piW = bCol ? l : n * (g + l) - g;
  *piH = bCol ? n * (g + t) - g : t;
}

void radio::Layout() {
  if (m_bPaging) {
    LayoutPaging();
    return;
  }
  const int32_t g = static_cast<int32_t>(m_pMan->GetDesc().m_uGap);
  const int32_t l = static_cast<int32_t>(OptL());
  const int32_t t = static_cast<int32_t>(OptT());
  const int32_t n = static_cast<int32_t>(m_avpButtons.size());
  m_arrow0.SetState(BTN_HIDDEN);
  m_arrow1.SetState(BTN_HIDDEN);
  m_uPage = m_uLastPage = m_uLastPageOffset = 0;
  const bool bCol = m_uStacking == 1;
  int32_t cw, ch;
  UnpagedContent(&cw, &ch);
  const int32_t f = m_bFramed ? g : 0;
  ResizeKeepingTopLeft(cw + 2 * f, ch + 2 * f);
  geom::SetRectInParent(m_uOrient, &m_viewport, f, f, cw, ch, anchor::TOPLEFT);
  // Undoes any scroll offset left from paging.
  geom::PlaceInParent(m_uOrient, &m_anchor, 0, 0, anchor::TOPLEFT);
  for (int32_t i = 0; i < n; ++i) PlaceOption(static_cast<uint32_t>(i), bCol ? 0 : i * (g + l), bCol ? i * (g + t) : 0);
  Invalidate();
}

// Grows the radio, never shrinks it. Without paging the options stay where they are, and the next
// Layout returns to the content size.
void radio::SetMinSize(uint32_t uW, uint32_t uH) {
  const bool bSwap = (m_uOrient & orient::SWAP) != 0;
  const uint32_t w = bSwap ? m_rc.h : m_rc.w;
  const uint32_t h = bSwap ? m_rc.w : m_rc.h;
  if (w >= uW && h >= uH) return;
  ResizeKeepingTopLeft(static_cast<int32_t>(w > uW ? w : uW), static_cast<int32_t>(h > uH ? h : uH));
  if (m_bPaging) Layout();
  Invalidate();
}

void radio::GetPreferredSize(uint32_t* puW, uint32_t* puH) const {
  const int32_t f = m_bFramed ? static_cast<int32_t>(m_pMan->GetDesc().m_uGap) : 0;
  int32_t cw, ch;
  UnpagedContent(&cw, &ch);
  *puW = static_cast<uint32_t>(cw + 2 * f);
  *puH = static_cast<uint32_t>(ch + 2 * f);
}

void radio::GetOptionSize(uint32_t* puL, uint32_t* puT) const {
  *puL = OptL();
  *puT = OptT();
}

// The options fill lines along P (logical x for a row radio, y for a
// column one); lines lie one after the other along Q. With page across the
// grid fills each column across the lines first and pages along P;
// otherwise each line is filled to its capacity and the grid pages by
// lines along Q.
void radio::LayoutPaging() {
  const bool bCol = m_uStacking == 1;
  const bool bAcross = m_bPageAcross != 0;
  const int32_t g = static_cast<int32_t>(m_pMan->GetDesc().m_uGap);
  const int32_t f = m_bFramed ? g : 0;
  const int32_t a = static_cast<int32_t>(bCol ? OptT() : OptL());  // along P
  const int32_t b = static_cast<int32_t>(bCol ? OptL() : OptT());  // along Q
  const int32_t cp = static_cast<int32_t>(bCol ? m_pMan->GetCellY(m_uOrient) : m_pMan->GetCellX(m_uOrient));
  const int32_t cq = static_cast<int32_t>(bCol ? m_pMan->GetCellX(m_uOrient) : m_pMan->GetCellY(m_uOrient));
  const uint32_t n = static_cast<uint32_t>(m_avpButtons.size());
  // Logical extents of the radio, grown to the least that pages.
  const bool bSwap = (m_uOrient & orient::SWAP) != 0;
  int32_t w = static_cast<int32_t>(bSwap ? m_rc.h : m_rc.w);
  int32_t h = static_cast<int32_t>(bSwap ? m_rc.w : m_rc.h);
  // rp and rq alias w and h, so growing them below changes the size that ResizeKeepingTopLeft
  // applies.
  int32_t& rp = bCol ? h : w;
  int32_t& rq = bCol ? w : h;
  // Leaves room for one option and an arrow cell with its gap at either end, so at least one
  // option fits along a line.
  if (rp < 2 * f + a + 2 * (g + cp)) rp = 2 * f + a + 2 * (g + cp);
  if (rq < 2 * f + b) rq = 2 * f + b;
  ResizeKeepingTopLeft(w, h);
  const int32_t clientP = rp - 2 * f;
  const int32_t clientQ = rq - 2 * f;
  // m options need m * (g + a) - g pixels, hence the added gap. With a 60, g 4 and clientP 200
  // that is 204 / 64 = 3 options, which take 188.
  uint32_t m = static_cast<uint32_t>((g + clientP) / (g + a));
  if (m < 1) m = 1;
  const uint32_t r = static_cast<uint32_t>((g + clientQ) / (g + b));
  const uint32_t lines = n ? CeilDiv(n, m) : 1;
  auto setLogical = [&](control* pCtl, int32_t p, int32_t q, int32_t lp, int32_t lq) {
    geom::SetRectInParent(m_uOrient, pCtl, bCol ? q : p, bCol ? p : q, bCol ? lq : lp, bCol ? lp : lq, anchor::TOPLEFT);
  };
  // Option i in grid column i / uAcross, line i % uAcross (page across),
  // or in line i / uAcross at i % uAcross along it.
  auto placeAll = [&](uint32_t uAcross) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t uCol = bAcross ? i / uAcross : i % uAcross;
      const uint32_t uLine = bAcross ? i % uAcross : i / uAcross;
      const int32_t p = (g + a) * static_cast<int32_t>(uCol);
      const int32_t q = (g + b) * static_cast<int32_t>(uLine);
      PlaceOption(i, bCol ? q : p, bCol ? p : q);
    }
  };
  // All lines fit, so no arrows are needed. Filling columns first still respects the width: 7
  // options with m = 3 need 3 lines, and 7 over 3 rounded up gives 3 columns.
  if (r >= lines) {
    const uint32_t k = bAcross ? CeilDiv(n, lines) : (n < m ? n : m);
    placeAll(bAcross ? lines : m);
    setLogical(&m_viewport, f, f, static_cast<int32_t>(k) * (g + a) - g, static_cast<int32_t>(lines) * (g + b) - g);
    m_arrow0.SetState(BTN_HIDDEN);
    m_arrow1.SetState(BTN_HIDDEN);
    m_uAcross = bAcross ? lines : m;
    m_uVisible = bAcross ? k : lines;
    m_uPage = m_uLastPage = m_uLastPageOffset = 0;
    geom::PlaceInParent(m_uOrient, &m_anchor, 0, 0, anchor::TOPLEFT);
    Invalidate();
    return;
  }
  // Arrows and viewport, in logical P/Q terms; the arrows point along the
  // paging axis.
  int32_t iViewP, iViewQ, iViewAtP;
  uint32_t k;  // columns (page across) or lines in all
  bool bPageAlongP;
  if (bAcross) {
    // Columns of r options; the arrows at both ends of the rows, cp long and
    // as thick as the viewport.
    const int32_t v = (g + clientP - 2 * (g + cp)) / (g + a);
    m_uAcross = r ? r : 1;
    m_uVisible = static_cast<uint32_t>(v > 0 ? v : 1);
    k = CeilDiv(n, m_uAcross);
    iViewQ = static_cast<int32_t>(m_uAcross) * (g + b) - g;
    setLogical(&m_arrow0, f, f, cp, iViewQ);
    setLogical(&m_arrow1, f + clientP - cp, f, cp, iViewQ);
    iViewAtP = f + g + cp;
    iViewP = clientP - 2 * (g + cp);
    bPageAlongP = true;
  } else if (r >= 2) {
    // Full lines; the arrows side by side, one cell each, in a row after
    // the lines in view.
    const int32_t v = (clientQ - cq) / (g + b);
    // Each line in view carries a trailing gap that separates it from what follows, arrows
    // included. With b 30, g 4, cq 30 and clientQ 200, 170 / 34 = 5 lines take 170 and the arrows
    // the other 30.
    m_uAcross = m;
    m_uVisible = static_cast<uint32_t>(v > 0 ? v : 1);
    k = lines;
    iViewQ = static_cast<int32_t>(m_uVisible) * (g + b) - g;
    iViewAtP = f;
    iViewP = static_cast<int32_t>(m) * (g + a) - g;
    setLogical(&m_arrow0, f, f + iViewQ + g, cp, cq);
    setLogical(&m_arrow1, f + cp + g, f + iViewQ + g, cp, cq);
    bPageAlongP = false;
  } else {
    // One line in view, shortened by an arrow cell at each end.
    uint32_t m1 = static_cast<uint32_t>((g + clientP - 2 * (g + cp)) / (g + a));
    if (m1 < 1) m1 = 1;
    m_uAcross = m1;
    m_uVisible = 1;
    k = CeilDiv(n, m1);
    iViewQ = b;
    setLogical(&m_arrow0, f, f, cp, iViewQ);
    setLogical(&m_arrow1, f + clientP - cp, f, cp, iViewQ);
    iViewAtP = f + g + cp;
    iViewP = clientP - 2 * (g + cp);
    bPageAlongP = false;
  }
  placeAll(m_uAcross);
  setLogical(&m_viewport, iViewAtP, f, iViewP, iViewQ);
  const bool bPageX = bPageAlongP != bCol;  // paging along logical x
  const uint32_t v0 = bPageX ? (m_uOrient ^ 4) : m_uOrient;
  const uint32_t v1 = (v0 & 4) ? (v0 ^ 1) : (v0 ^ 2);
  m_arrow0.SetImage(genimg::Lookup(genimg::ARROW, v0, &m_pMan->GetDesc()));
  m_arrow1.SetImage(genimg::Lookup(genimg::ARROW, v1, &m_pMan->GetDesc()));
  m_uLastPage = k > m_uVisible ? k - m_uVisible : 0;
  const int32_t iPitch = bPageAlongP ? g + a : g + b;
  // The last page is aligned to the end of the content, not to a whole step. Five columns of pitch
  // 64 with gap 4 and a 232-pixel view show 3 whole columns, so the last page is 2; it would start
  // at 128, but 320 - 4 - 232 = 84 is enough. When paging by lines the two agree.
  const int64_t iOff = static_cast<int64_t>(k) * iPitch - g - (bPageAlongP ? iViewP : iViewQ);
  m_uLastPageOffset = iOff > 0 ? static_cast<uint32_t>(iOff) : 0;
  // Must precede the next two calls: ShowPage updates the arrows only when they are not hidden,
  // and EnsureVisible returns at once when they are.
  m_arrow0.SetState(BTN_NORMAL);
  m_arrow1.SetState(BTN_NORMAL);
  // Clamps the former page to the new limit and applies the new pitch before the selection is
  // brought into view.
  ShowPage(m_uPage);
  EnsureVisible(m_uSelection);
  Invalidate();
}

void radio::ShowPage(uint32_t uPage) {
  if (uPage > m_uLastPage) uPage = m_uLastPage;
  const bool bCol = m_uStacking == 1;
  const bool bAcross = m_bPageAcross != 0;
  const int32_t g = static_cast<int32_t>(m_pMan->GetDesc().m_uGap);
  // One step is a grid column with page across, a line otherwise.
  const int32_t iPitch = g + static_cast<int32_t>(bCol == bAcross ? OptT() : OptL());
  const int32_t iOff = uPage == m_uLastPage && uPage ? static_cast<int32_t>(m_uLastPageOffset)
                                                     : iPitch * static_cast<int32_t>(uPage);
  const bool bPageX = bAcross != bCol;
  geom::PlaceInParent(m_uOrient, &m_anchor, bPageX ? -iOff : 0, bPageX ? 0 : -iOff, anchor::TOPLEFT);
  if (m_arrow0.GetState() != BTN_HIDDEN) {
    m_arrow0.SetState(uPage == 0 ? BTN_DISABLED : BTN_NORMAL);
    m_arrow1.SetState(uPage == m_uLastPage ? BTN_DISABLED : BTN_NORMAL);
  }
  m_uPage = uPage;
}

void radio::EnsureVisible(uint32_t uIdx) {
  if (!m_bPaging || m_arrow0.GetState() == BTN_HIDDEN) return;
  const uint32_t q = uIdx / (m_uAcross ? m_uAcross : 1);
  if (q < m_uPage)
    ShowPage(q);
  else if (q >= m_uPage + m_uVisible)
    ShowPage(q - m_uVisible + 1);
}

int radio::OnNotify(control* pSender, int iCode, int iArg1, int) {
  if (pSender == this) return 0;
  if (iCode == static_cast<int>(notifycode::CLICK)) {
    if (pSender == &m_arrow0) {
      // The check matters because ShowPage takes an unsigned page: 0 - 1 would wrap and be clamped
      // to the last page.
      if (m_bPaging && m_uPage > 0) ShowPage(m_uPage - 1);
      return 1;
    }
    if (pSender == &m_arrow1) {
      if (m_bPaging) ShowPage(m_uPage + 1);
      return 1;
    }
    if (iArg1 < 2) return 0;
    const uint32_t uIdx = static_cast<uint32_t>(iArg1 - 2);
    DBG_ASSERT(uIdx<m_avpButtons.size());
    // Highlight and scroll are done before the parent is told, so its handler meets the new state.
    // A click on the current option is reported as well.
    Highlight(uIdx);
    EnsureVisible(uIdx);
    if (m_pParent) Notify(m_pParent, notifydir::UP, this, notifycode::CLICK, m_iId, static_cast<int>(uIdx));
    return 1;
  }
  if (iCode == static_cast<int>(notifycode::TEXT_CHANGED)) {
    // An option's text change is passed on under the radio's id, with the option index in place of
    // the button id.
    if (iArg1 >= 2 && static_cast<uint32_t>(iArg1 - 2) < m_avpButtons.size() && m_pParent)
      Notify(m_pParent, notifydir::UP, this, notifycode::TEXT_CHANGED, m_iId, iArg1 - 2);
    return 1;
  }
  return 0;
}

}  // namespace cmnctl
