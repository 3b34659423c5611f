// A scrolling table: rows of one height, columns of given widths, an
// optional header row that stays at the top, one selected row, and scroll
// bars that appear as needed. It holds no data: every cell is asked of the
// owner's provider each time it is drawn, so the owner's model stays the
// only copy. A tap on a row selects it and tells the parent CLICK (id, row).
//
//   void mypage::Cell(void* pCtx, int32_t iRow, uint32_t uCol, listcell* pOut) {
//     pOut->m_uKind = listcell::TEXT;           // row -1: the header
//     pOut->m_pData = iRow < 0 ? L"Zone" : m_zones[iRow].c_str();
//   }
//   m_list.SetCellProvider(&mypage::Cell, this);
//   m_list.SetColumnCount(2);
//   m_list.SetColumn(0, 300, nullptr);          // -1: one cell wide
//   m_list.SetRowCount(n);
#pragma once

#include <stdint.h>

#include <vector>

#include "cmnctl/scrollbar.h"
#include "gfx/rectrgn.h"
#include "winman/control.h"

class bmpfont;

struct listcell {
  enum : uint32_t { EMPTY = 0, TEXT = 1, IMAGE = 2 };
  uint32_t m_uKind;
  uint32_t m_uAlign;    // 0 left, 1 centre, 2 right (before mirroring)
  const void* m_pData;  // TEXT: a NUL-terminated wide text, read while drawn; IMAGE: a gfxdc*
};

// Fills the cell of a row and column; row -1 is the header.
using listcellfn = void (*)(void* pContext, int32_t iRow, uint32_t uColumn, listcell* pOut);

namespace cmnctl {

class screenman;

class listctl : public control {
 public:
  listctl(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  void SetCellProvider(listcellfn pfnCell, void* pContext);
  // New columns are one cell wide in the default font; no new layout until
  // the next column or row setter.
  void SetColumnCount(uint32_t uCount);
  // Width < 0: one cell; null font: the screen's default font.
  void SetColumn(uint32_t uColumn, int32_t iWidth, const bmpfont* pFont);
  void SetRowCount(int32_t iRows);
  // Row height below 1: one cell; negative header height: the row height.
  void SetRowHeight(int32_t iRowHeight, int32_t iHeaderHeight);
  void ShowHeader(bool bShow);
  // The vertical bar stands just outside the right edge.
  void SetScrollOutside(bool bOutside);
  // The vertical bar is shown even when the rows fit.
  void SetAlwaysScroll(bool bAlways);
  void SetOrientation(uint32_t uOrient);
  // A row outside the rows clears the selection; nothing is told.
  void SelectRow(int32_t iRow);
  int32_t GetSelection() const { return m_iSelection; }
  void ScrollToRow(int32_t iRow);

  void SetRect(const rect& r) override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  scrollbar* GetVScroll() { return &m_vbar; }
  scrollbar* GetHScroll() { return &m_hbar; }
  int32_t GetRowCount() const { return m_iRows; }
  uint32_t GetColumnCount() const { return static_cast<uint32_t>(m_vColumns.size()); }

 private:
  struct column {
    int32_t m_iWidth;
    const bmpfont* m_pFont;
  };
  void Relayout();
  void EnsureRowVisible(int32_t iRow);
  uint32_t LogW() const;
  uint32_t LogH() const;
  uint32_t HeaderHeight() const { return m_bHeader ? m_uHeaderHeight : 0; }
  rect Logical(int32_t x, int32_t y, int32_t w, int32_t h) const;
  // One cell at logical (x, y, w, h), clipped to it inside rgnBase.
  void DrawCell(gfxdc& dc, const rect& rScreen, const rectrgn& rgnBase, int32_t iRow, uint32_t uCol, int32_t x,
                int32_t y, int32_t w, int32_t h, uint32_t uColour);

  screenman* m_pMan;
  uint32_t m_uOrient;
  int32_t m_iId;
  scrollbar m_vbar;
  scrollbar m_hbar;
  listcellfn m_pfnCell;
  void* m_pContext;
  int32_t m_iRows;
  int32_t m_iSelection;
  uint32_t m_uRowHeight;
  uint32_t m_uHeaderHeight;
  uint8_t m_bHeader;
  uint8_t m_bOutside;
  uint8_t m_bAlways;
  uint8_t m_bStretchLast;
  std::vector<column> m_vColumns;
  // Clip scratch, kept so drawing allocates nothing once warm.
  rectrgn m_rgnBody;
  rectrgn m_rgnRows;
  rectrgn m_rgnCell;
};

}  // namespace cmnctl
