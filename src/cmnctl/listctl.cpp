/*
 * Works out rows, columns and scroll bars in logical coordinates, with x along a row and y down
 * the rows, and turns them into control rectangles through Logical, so the same sums serve rotated
 * layouts. Setters store a value and, SetCellProvider and SetColumnCount apart, run Relayout,
 * which decides which bars show and gives them their ranges. The scroll position lives in the two
 * bars: Draw, the tap handling and EnsureRowVisible read it there, so a scroll needs just a
 * repaint. Draw clips to the body, then asks the provider for cells through DrawCell.
 */
#include "cmnctl/listctl.h"

#include "cmnctl/screenman.h"
#include "cmnctl/txtctl.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

constexpr uint32_t BODY_COLOUR = 0xFF606060;
constexpr uint32_t ROW_COLOUR = 0xFFD4D4D4;
constexpr uint32_t SELECTED_COLOUR = 0xFFFFFFC0;
constexpr uint32_t HEADER_COLOUR = 0xFFB0B0B0;

// Takes 64 bits so that a difference of unsigned sizes can go below zero first: a width of 10 less
// a bar of 40 is -30 and becomes 0.
int32_t Max0(int64_t v) { return v < 0 ? 0 : static_cast<int32_t>(v); }

// The anchor point of a text drawn wrapped inside r from its top, for the
// rotation of the flags: the text's logical top-left corner.
point TextOrigin(const rect& r, uint32_t uRot) {
  const int32_t w = static_cast<int32_t>(r.w);
  const int32_t h = static_cast<int32_t>(r.h);
  switch (uRot) {
    case 0: return {r.x, r.y};
    case BMPFONT_DRAW_ROT90: return {r.x + w - 1, r.y};
    case BMPFONT_DRAW_ROT180: return {r.x + w - 1, r.y + h - 1};
    default: return {r.x, r.y + h - 1};
  }
}

}  // namespace

listctl::listctl(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : control(pParent, true),
      m_pMan(pMan),
      m_uOrient(uOrient),
      m_iId(iId),
      m_vbar(pMan, uOrient, this, 1),
      m_hbar(pMan, uOrient, this, 2),
      m_pfnCell(nullptr),
      m_pContext(nullptr),
      m_iRows(0),
      m_iSelection(-1),
      m_uRowHeight(pMan->GetCellY(uOrient)),
      m_uHeaderHeight(pMan->GetCellY(uOrient)),
      m_bHeader(0),
      m_bOutside(0),
      m_bAlways(0),
      m_bStretchLast(1) {
  m_vbar.SetVisible(false);
  m_hbar.SetVisible(false);
  Relayout();
}

uint32_t listctl::LogW() const { return (m_uOrient & orient::SWAP) ? m_rc.h : m_rc.w; }

uint32_t listctl::LogH() const { return (m_uOrient & orient::SWAP) ? m_rc.w : m_rc.h; }

// Walks x and y along the logical axes from the control's logical top-left corner. The result is
// relative to the control, so clip regions still need rScreen added. Negative sizes become 0.
rect listctl::Logical(int32_t x, int32_t y, int32_t w, int32_t h) const {
  const rect all = {0, 0, m_rc.w, m_rc.h};
  point q;
  geom::AnchorPoint(&q, m_uOrient, &all, anchor::TOPLEFT);
  geom::OffsetPoint(&q, &q, m_uOrient, x, y);
  rect r;
  geom::RectAtPoint(&r, m_uOrient, &q, anchor::TOPLEFT, w < 0 ? 0 : w, h < 0 ? 0 : h);
  return r;
}

void listctl::SetCellProvider(listcellfn pfnCell, void* pContext) {
  m_pfnCell = pfnCell;
  m_pContext = pContext;
  Invalidate();
}

void listctl::SetColumnCount(uint32_t uCount) {
  if (uCount == m_vColumns.size()) return;
  m_vColumns.resize(uCount, column{-1, m_pMan->GetDefaultFont()});
}

void listctl::SetColumn(uint32_t uColumn, int32_t iWidth, const bmpfont* pFont) {
  if (uColumn >= m_vColumns.size()) return;
  m_vColumns[uColumn] = column{iWidth, pFont ? pFont : m_pMan->GetDefaultFont()};
  Relayout();
}

void listctl::SetRowCount(int32_t iRows) {
  if (iRows < 0) iRows = 0;
  // An unchanged count returns without a repaint, so an owner whose cell contents changed has to
  // ask for one itself.
  if (iRows == m_iRows) return;
  m_iRows = iRows;
  if (m_iSelection >= m_iRows) m_iSelection = -1;
  Relayout();
}

void listctl::SetRowHeight(int32_t iRowHeight, int32_t iHeaderHeight) {
  const uint32_t uRow = iRowHeight < 1 ? m_pMan->GetCellY(m_uOrient) : static_cast<uint32_t>(iRowHeight);
  const uint32_t uHeader = iHeaderHeight < 0 ? uRow : static_cast<uint32_t>(iHeaderHeight);
  if (uRow == m_uRowHeight && uHeader == m_uHeaderHeight) return;
  m_uRowHeight = uRow;
  m_uHeaderHeight = uHeader;
  Relayout();
}

void listctl::ShowHeader(bool bShow) {
  if ((m_bHeader != 0) == bShow) return;
  m_bHeader = bShow ? 1 : 0;
  Relayout();
}

void listctl::SetScrollOutside(bool bOutside) {
  if ((m_bOutside != 0) == bOutside) return;
  m_bOutside = bOutside ? 1 : 0;
  Relayout();
}

void listctl::SetAlwaysScroll(bool bAlways) {
  if ((m_bAlways != 0) == bAlways) return;
  m_bAlways = bAlways ? 1 : 0;
  Relayout();
}

void listctl::SetOrientation(uint32_t uOrient) {
  if (uOrient == m_uOrient) return;
  m_uOrient = uOrient;
  m_vbar.SetOrientation(uOrient);
  m_hbar.SetOrientation(uOrient);
  Relayout();
}

void listctl::SetRect(const rect& r) {
  control::SetRect(r);
  Relayout();
}

void listctl::Relayout() {
  const int64_t g = m_pMan->GetDesc().m_uGap;
  const int64_t vt = m_pMan->GetCellX(m_uOrient);
  const int64_t ht = m_pMan->GetCellY(m_uOrient);
  int64_t cw = 0;
  // Each column brings one gap, and the view is widened by one gap below to match, so the gap
  // after the last column costs nothing. With a gap of 2, widths 100 and 50 give 154, and a
  // control 152 wide just fits.
  for (const column& c : m_vColumns) cw += g + (c.m_iWidth < 0 ? vt : c.m_iWidth);
  const int64_t pitch = static_cast<int64_t>(m_uRowHeight) + g;
  const int64_t ch = HeaderHeight() + static_cast<int64_t>(m_iRows) * pitch;
  int64_t aw = g + LogW();
  int64_t ah = g + LogH();
  // Each bar takes room from the other's direction, so the horizontal one is guessed, the vertical
  // one decided, and the horizontal one tested again with the vertical bar's width taken off. No
  // third pass is needed: the second test can only turn the horizontal bar on, and the vertical
  // one already shows by then.
  bool bH = aw < cw + (m_bAlways && !m_bOutside ? g + vt : 0);
  const bool bV = m_bAlways || ch + (bH ? g + ht : 0) > ah;
  if (bV && !m_bOutside) bH = aw < cw + g + vt;
  if (bH) ah = ah - (g + ht) < 0 ? 0 : ah - (g + ht);
  if (bV && !m_bOutside) aw = aw - (g + vt) < 0 ? 0 : aw - (g + vt);
  m_hbar.SetRange(static_cast<uint32_t>(cw), static_cast<uint32_t>(aw), false);
  m_hbar.SetStep(static_cast<uint32_t>(ht));
  m_vbar.SetRange(static_cast<uint32_t>(ch), static_cast<uint32_t>(ah), false);
  m_vbar.SetStep(static_cast<uint32_t>(vt));
  const rect all = {0, 0, m_rc.w, m_rc.h};
  point a, b;
  if (bH) {
    geom::AnchorPoint(&a, m_uOrient, &all, anchor::BOTTOMLEFT);
    geom::AnchorPoint(&b, m_uOrient, &all, anchor::BOTTOMRIGHT);
    // Ends the horizontal bar short of the corner: by the vertical bar's thickness when that
    // stands inside, by one gap when it stands outside.
    const int32_t iBack = !bV ? 0 : m_bOutside ? static_cast<int32_t>(g) : static_cast<int32_t>(vt);
    geom::OffsetPoint(&b, &b, m_uOrient, -iBack, 0);
    m_hbar.SetSpan(a, b, true);
  }
  m_hbar.SetVisible(bH);
  if (bV) {
    geom::AnchorPoint(&a, m_uOrient, &all, anchor::TOPRIGHT);
    geom::AnchorPoint(&b, m_uOrient, &all, anchor::BOTTOMRIGHT);
    if (m_bOutside) {
      geom::OffsetPoint(&a, &a, m_uOrient, 1, 0);
      m_vbar.SetSpan(a, b, false);
    } else {
      if (bH) geom::OffsetPoint(&b, &b, m_uOrient, 0, -static_cast<int32_t>(ht));
      m_vbar.SetSpan(a, b, true);
    }
  }
  m_vbar.SetVisible(bV);
  // A smaller view or taller rows may have pushed the selection out of sight, so every layout
  // scrolls it back, even when the user had scrolled away.
  if (m_iSelection >= 0 && m_iSelection < m_iRows) EnsureRowVisible(m_iSelection);
  Invalidate();
}

void listctl::EnsureRowVisible(int32_t iRow) {
  const int64_t g = m_pMan->GetDesc().m_uGap;
  const int64_t y = static_cast<int64_t>(iRow) * (m_uRowHeight + g);
  const int64_t iPos = m_vbar.GetPos();
  if (y < iPos) {
    m_vbar.SetPos(static_cast<uint32_t>(y));
    return;
  }
  const int64_t iView = static_cast<int64_t>(LogH()) - (m_hbar.IsVisible() ? m_pMan->GetCellY(m_uOrient) + g : 0) -
                        HeaderHeight();
  // Puts the row's bottom edge on the view's bottom edge. With rows of 30, a gap of 2 and a view
  // of 170 below the header, row 7 starts at 224, so the position becomes 224 + 30 - 170 = 84. A
  // position already past that is kept.
  const int64_t v = Max0(y + m_uRowHeight - iView);
  if (v > iPos) m_vbar.SetPos(static_cast<uint32_t>(v));
}

void listctl::SelectRow(int32_t iRow) {
  if (iRow < 0 || iRow >= m_iRows) {
    m_iSelection = -1;
  } else {
    m_iSelection = iRow;
    EnsureRowVisible(iRow);
  }
  Invalidate();
}

void listctl::ScrollToRow(int32_t iRow) {
  if (iRow >= 0 && iRow < m_iRows) EnsureRowVisible(iRow);
}

int listctl::OnNotify(control* pSender, int iCode, int, int) {
  if ((pSender == &m_vbar || pSender == &m_hbar) &&
      (iCode == static_cast<int>(notifycode::SCROLL) || iCode == static_cast<int>(notifycode::SCROLL_DRAG))) {
    Invalidate();
    return 1;
  }
  return 0;
}

int listctl::OnGesture(gestureevent* pEvent) {
  switch (pEvent->m_iType) {
    case gesturetype::PRESS: pEvent->m_uFlags |= gestureflag::TAP; return 1;
    case gesturetype::MOVE: return 1;
    case gesturetype::TAP: {
      int x = static_cast<int>(pEvent->m_fX);
      int y = static_cast<int>(pEvent->m_fY);
      ScreenToLocal(x, y);
      const rect all = {0, 0, m_rc.w, m_rc.h};
      point o, p = {x, y};
      geom::AnchorPoint(&o, m_uOrient, &all, anchor::TOPLEFT);
      const int64_t d = static_cast<int64_t>(geom::DistanceY(&p, m_uOrient, &o)) - HeaderHeight();
      if (d < 0) return 1;
      // The gap below a row belongs to that row. With a pitch of 32, a header of 30 and position
      // 84, a tap at 100 has d = 70 and (70 + 84) / 32 gives row 4.
      const int64_t iRow = (d + m_vbar.GetPos()) / (m_uRowHeight + m_pMan->GetDesc().m_uGap);
      if (iRow >= m_iRows) return 1;
      m_iSelection = static_cast<int32_t>(iRow);
      EnsureRowVisible(m_iSelection);
      Invalidate();
      // Told last, so a parent that reads GetSelection sees the new row; a tap on the row already
      // selected is told again.
      Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, m_iSelection);
      return 1;
    }
    default: return 0;
  }
}

void listctl::DrawCell(gfxdc& dc, const rect& rScreen, const rectrgn& rgnBase, int32_t iRow, uint32_t uCol, int32_t x,
                       int32_t y, int32_t w, int32_t h, uint32_t uColour) {
  if (!m_pfnCell || w <= 0 || h <= 0) return;
  // Preset to EMPTY, so a provider that writes nothing leaves the cell blank.
  listcell cell = {listcell::EMPTY, 0, nullptr};
  m_pfnCell(m_pContext, iRow, uCol, &cell);
  if (cell.m_uKind == listcell::EMPTY || !cell.m_pData) return;
  const int32_t g = static_cast<int32_t>(m_pMan->GetDesc().m_uGap);
  const uint32_t uAlign = cell.m_uAlign > 2 ? 0 : cell.m_uAlign;
  if (uAlign == 0) {
    x += g;
    w -= g;
  } else if (uAlign == 2) {
    w -= g;
  }
  // Only the cell itself (inside the body) is painted.
  rect rClip = Logical(x, y, w, h);
  rClip.x += rScreen.x;
  rClip.y += rScreen.y;
  // Starts from the caller's region, so a cell partly under the header or past the body loses just
  // that part; with nothing left, the text is not even measured.
  m_rgnCell = rgnBase;
  m_rgnCell.IntersectRect(rClip);
  if (m_rgnCell.GetCount() == 0) return;
  dc.SetClipRegion(m_rgnCell);
  if (cell.m_uKind == listcell::TEXT) {
    const bmpfont* pFont = m_vColumns[uCol].m_pFont;
    if (!pFont) return;
    const wchar_t* psz = static_cast<const wchar_t*>(cell.m_pData);
    const uint32_t uRot = RotationFlags(m_uOrient);
    const uint32_t uFlags = uRot | BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP | AlignFlags(m_uOrient, static_cast<int32_t>(uAlign));
    const bool bAlongX = uRot == 0 || uRot == BMPFONT_DRAW_ROT180;
    const rect rLocal = Logical(x, y, w, h);
    const int32_t iWidth = static_cast<int32_t>(bAlongX ? rLocal.w : rLocal.h);
    // Measured with no target first, to centre wrapped text over the cell's height: 20 high in 30
    // moves down 5, while text taller than the cell starts at its top.
    const rect m = bmpfont::DrawTextEx(nullptr, 0, 0, iWidth, uFlags, psz, pFont, 0);
    const int32_t iTextH = static_cast<int32_t>(bAlongX ? m.h : m.w);
    const int32_t iDown = (h - iTextH) / 2 > 0 ? (h - iTextH) / 2 : 0;
    const point q = TextOrigin(Logical(x, y + iDown, w, h - iDown), uRot);
    dc.SetFgColor(uColour);
    bmpfont::DrawTextEx(&dc, q.x, q.y, iWidth, uFlags, psz, pFont, 0);
    return;
  }
  if (cell.m_uKind == listcell::IMAGE) {
    gfxdc* pImage = static_cast<gfxdc*>(const_cast<void*>(cell.m_pData));
    // Alignment 0, 1 or 2 becomes anchor 3, 4 or 5. One anchor serves both cell and image, so that
    // point of the image lands on the same point of the cell.
    const int iAnchor = static_cast<int>(uAlign) + 3;
    const rect rCell = Logical(x, y, w, h);
    point q;
    geom::AnchorPoint(&q, m_uOrient, &rCell, iAnchor);
    rect rSize;
    geom::SizeRect(&rSize, m_uOrient, static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    rect rDst;
    geom::RectAtPointSized(&rDst, m_uOrient, &q, iAnchor, &rSize);
    rect rSrc = pImage->GetBounds();
    dc.Blit(GFXOVER, *pImage, rSrc, rDst, 255);
  }
}

void listctl::Draw(gfxdc& dc, const rect& rScreen, controlrenderer*) {
  const int32_t g = static_cast<int32_t>(m_pMan->GetDesc().m_uGap);
  const int32_t vt = static_cast<int32_t>(m_pMan->GetCellX(m_uOrient));
  const int32_t ht = static_cast<int32_t>(m_pMan->GetCellY(m_uOrient));
  const bool bV = m_vbar.IsVisible();
  const bool bH = m_hbar.IsVisible();
  const int32_t hh = static_cast<int32_t>(HeaderHeight());
  const int32_t vy = static_cast<int32_t>(m_vbar.GetPos());
  const int32_t hx = static_cast<int32_t>(m_hbar.GetPos());
  const int32_t bw = Max0(static_cast<int64_t>(LogW()) - (bV ? (m_bOutside ? g : g + vt) : 0));
  const int32_t bh = Max0(static_cast<int64_t>(LogH()) - (bH ? g + ht : 0));
  rect r;
  dc.SetBgColor(BODY_COLOUR);
  if (bV) {
    r = Logical(bw, 0, g, bh);
    dc.FillRect(r);
  }
  if (bH) {
    r = Logical(0, bh, bw + g, g);
    dc.FillRect(r);
  }
  if (bV && bH) {
    r = Logical(bw + g, bh + g, vt, ht);
    dc.FillRect(r);
  }
  // Everything else stays inside the body.
  rect rBody = Logical(0, 0, bw, bh);
  // Clip regions are in screen coordinates while fills take control-relative ones, hence the
  // offset here and not in the fills.
  rBody.x += rScreen.x;
  rBody.y += rScreen.y;
  m_rgnBody = dc.GetClip();
  m_rgnBody.IntersectRect(rBody);
  if (m_rgnBody.GetCount() == 0) return;
  dc.SetClipRegion(m_rgnBody);
  const int32_t pitch = static_cast<int32_t>(m_uRowHeight) + g;
  const int32_t rh = static_cast<int32_t>(m_uRowHeight);
  const int32_t oy = hh - vy;  // logical y of row 0
  // Rows sliding behind the header count too, as it is painted over them. With a pitch of 32, a
  // header of 30, a body of 200 and position 84, rows 1 to 8 are walked: row 1 ends at 8, under
  // the header, and row 8 starts at 202, where the clip drops it.
  const int32_t iFirst = hh > vy ? 0 : (vy - hh) / pitch;
  int32_t iLast = (vy + bh - hh) / pitch + 1;
  if (iLast > m_iRows - 1) iLast = m_iRows - 1;
  for (int32_t i = iFirst; i <= iLast; ++i) {
    dc.SetBgColor(i == m_iSelection ? SELECTED_COLOUR : ROW_COLOUR);
    r = Logical(0, oy + i * pitch, bw, rh);
    dc.FillRect(r);
    dc.SetBgColor(BODY_COLOUR);
    r = Logical(0, oy + i * pitch + rh, bw, g);
    dc.FillRect(r);
  }
  const int32_t iEnd = oy + m_iRows * pitch;
  if (iEnd < bh) {
    dc.SetBgColor(BODY_COLOUR);
    r = Logical(0, iEnd < 0 ? 0 : iEnd, bw, bh - (iEnd < 0 ? 0 : iEnd));
    dc.FillRect(r);
  }
  // Painted after the rows because they scroll beneath it. The columns then cover their own parts,
  // which leaves this colour in the gaps between them.
  if (hh) {
    dc.SetBgColor(HEADER_COLOUR);
    r = Logical(0, 0, bw, hh);
    dc.FillRect(r);
  }
  // Rows below the header strip only.
  rect rRows = Logical(0, hh, bw, bh - hh);
  rRows.x += rScreen.x;
  rRows.y += rScreen.y;
  m_rgnRows = m_rgnBody;
  m_rgnRows.IntersectRect(rRows);
  int32_t x = 0;
  for (uint32_t c = 0; c < m_vColumns.size(); ++c) {
    int32_t w = m_vColumns[c].m_iWidth < 0 ? vt : m_vColumns[c].m_iWidth;
    // Stretching happens only when the columns end short of the body, so Relayout need not count
    // it: in a body of 300 with a gap of 2, widths 100 and 50 put the last column at 102 and widen
    // it to 198.
    if (m_bStretchLast && c + 1 == m_vColumns.size() && w < bw - x) w = bw - x;
    if (x + w > hx && x < hx + bw) {
      if (hh) {
        // The cells of the column before left the clip on themselves, which would cut this header
        // fill.
        dc.SetClipRegion(m_rgnBody);
        dc.SetBgColor(BODY_COLOUR);
        r = Logical(x - hx, 0, w, hh);
        dc.FillRect(r);
        DrawCell(dc, rScreen, m_rgnBody, -1, c, x - hx, 0, w, hh, 0xFFFFFFFF);
      }
      for (int32_t i = iFirst; i <= iLast; ++i)
        DrawCell(dc, rScreen, m_rgnRows, i, c, x - hx, oy + i * pitch, w, rh, 0xFF000000);
    }
    x += g + w;
  }
}

}  // namespace cmnctl
