/*
 * Keeps the on/off state of a grid of cells and turns taps into cell numbers. HitCell and CellRect
 * are two directions of one layout, with column 0 at the right edge, so a change to either must be
 * matched in the other.
 */
#include "pages/cellgrid.h"

#include "winman/gesture.h"
#include "winman/notifycode.h"

cellgrid::cellgrid(control* pParent, uint32_t uId, uint32_t uMaxCols, uint32_t uMaxRows, int32_t iCell,
                   int32_t iPitch, int32_t iGridW)
    : control(pParent, true),
      m_abCell{},
      m_uMaxCols(uMaxCols < CELLGRID_MAX_COLS ? uMaxCols : CELLGRID_MAX_COLS),
      m_uMaxRows(uMaxRows < CELLGRID_MAX_ROWS ? uMaxRows : CELLGRID_MAX_ROWS),
      m_uCols(0),
      m_uRows(0),
      m_uId(uId),
      m_iCell(iCell),
      m_iPitch(iPitch),
      m_iGridW(iGridW) {}

void cellgrid::SetCell(uint32_t uCol, uint32_t uRow, bool bOn) {
  // An unchanged cell returns early, which spares a redraw.
  if (uCol >= m_uMaxCols || uRow >= m_uMaxRows || (m_abCell[uCol][uRow] != 0) == bOn) return;
  m_abCell[uCol][uRow] = bOn ? 1 : 0;
  Invalidate();
}

void cellgrid::SetSize(uint32_t uCols, uint32_t uRows) {
  m_uCols = uCols < m_uMaxCols ? uCols : m_uMaxCols;
  m_uRows = uRows < m_uMaxRows ? uRows : m_uMaxRows;
  Invalidate();
}

// With a width of 400 and a pitch of 40, the point 310, 85 gives column 90 / 40 = 2 and row 2. The
// gap left of and below a cell counts as part of it.
int32_t cellgrid::HitCell(int32_t x, int32_t y) const {
  if (x > m_iGridW || y < 0) return -1;  // the divisions truncate toward zero
  const int32_t iCol = (m_iGridW - x) / m_iPitch, iRow = y / m_iPitch;
  if (iCol >= static_cast<int32_t>(m_uCols) || iRow >= static_cast<int32_t>(m_uRows)) return -1;
  return iRow + (iCol << 16);
}

rect cellgrid::CellRect(uint32_t uCol, uint32_t uRow) const {
  const uint32_t uSide = static_cast<uint32_t>(m_iCell);
  return {m_iGridW - m_iCell - m_iPitch * static_cast<int32_t>(uCol), m_iPitch * static_cast<int32_t>(uRow), uSide, uSide};
}

int cellgrid::OnGesture(gestureevent* pEvent) {
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      pEvent->m_uFlags |= gestureflag::TAP;
      return 1;
    case gesturetype::TAP: {
      int x = static_cast<int>(pEvent->m_fX), y = static_cast<int>(pEvent->m_fY);
      // The event holds screen coordinates, while HitCell expects the grid's own.
      ScreenToLocal(x, y);
      const int32_t iCell = HitCell(x, y);
      if (iCell >= 0) Notify(this, notifydir::UP, this, notifycode::CLICK, static_cast<int>(m_uId), iCell);
      return 0;
    }
    default:
      return 1;
  }
}
