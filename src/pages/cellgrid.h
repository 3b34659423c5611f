// A grid of on/off cells laid out from right to left, as the settings
// matrices show them: square cells on a fixed pitch, a tap on a shown cell
// sends a CLICK with the cell packed as row in the low 16 bits and column
// above. What a cell looks like is up to the grid that derives from it.
#pragma once

#include <stdint.h>

#include "winman/control.h"

// Room for the largest grid; each grid sets its own limit below this.
constexpr uint32_t CELLGRID_MAX_COLS = 14;
constexpr uint32_t CELLGRID_MAX_ROWS = 10;

class cellgrid : public control {
 public:
  // iCell is a cell's side, iPitch the step between cells and iGridW the
  // grid's width, the first column sitting against its right edge.
  cellgrid(control* pParent, uint32_t uId, uint32_t uMaxCols, uint32_t uMaxRows, int32_t iCell, int32_t iPitch,
           int32_t iGridW);

  void SetCell(uint32_t uCol, uint32_t uRow, bool bOn);
  void SetSize(uint32_t uCols, uint32_t uRows);
  bool GetCell(uint32_t uCol, uint32_t uRow) const { return m_abCell[uCol][uRow] != 0; }
  uint32_t GetCols() const { return m_uCols; }
  uint32_t GetRows() const { return m_uRows; }
  // The cell under a point of the grid, as a tap sends it: row in the low
  // 16 bits, column above; -1 outside the shown cells.
  int32_t HitCell(int32_t x, int32_t y) const;

  int OnGesture(gestureevent* pEvent) override;

 protected:
  // Where a cell sits inside the grid.
  rect CellRect(uint32_t uCol, uint32_t uRow) const;

 private:
  uint8_t m_abCell[CELLGRID_MAX_COLS][CELLGRID_MAX_ROWS];
  uint32_t m_uMaxCols;
  uint32_t m_uMaxRows;
  uint32_t m_uCols;
  uint32_t m_uRows;
  uint32_t m_uId;
  int32_t m_iCell;
  int32_t m_iPitch;
  int32_t m_iGridW;
};
