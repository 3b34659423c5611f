// The drink options page: which flavour shots each drink allows. One column
// per brand and water button, one row per flavour; a cell shows the
// flavour's picture where the shot is allowed and a tap switches it. "Use
// Defaults" gives every valve its syrup's own flavour combinations again.
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/scrollbar.h"
#include "controls/syruptag.h"
#include "pages/cellgrid.h"
#include "pages/page.h"

namespace cmnctl {
class screenman;
}

constexpr uint32_t MATRIX_COLS = 10;
constexpr uint32_t MATRIX_ROWS = 7;
constexpr int32_t MATRIX_DRINK_SCROLL_ID = 1;
constexpr int32_t MATRIX_FLAVOR_SCROLL_ID = 2;
constexpr int32_t MATRIX_GRID_ID = 3;
constexpr int32_t MATRIX_DEFAULTS_ID = 4;
static_assert(MATRIX_COLS <= CELLGRID_MAX_COLS && MATRIX_ROWS <= CELLGRID_MAX_ROWS, "the grid fits its cells");

// The grid: 72 x 72 cells on a 73-pixel pitch, columns from right to left.
class matrix : public cellgrid {
 public:
  matrix(control* pParent, uint32_t uId);

  void SetRowImage(uint32_t uRow, uint32_t uCategory, uint32_t uIndex);

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

 private:
  uint32_t m_auImgCat[MATRIX_ROWS];
  uint32_t m_auImgIdx[MATRIX_ROWS];
};

class matrixpg : public page {
 public:
  explicit matrixpg(cmnctl::screenman* pMan);
  ~matrixpg() override;

  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_Stack; }
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;

  matrix& GetGrid() { return *m_pGrid; }
  cmnctl::scrollbar& GetDrinkScroll() { return m_DrinkScroll; }
  cmnctl::scrollbar& GetFlavorScroll() { return m_FlavorScroll; }

 private:
  uint32_t DrinkCount() const;
  void RefreshDrinks();
  void RefreshFlavors();
  void RefreshGrid();
  void Toggle(uint32_t uDrink, uint32_t uFlavor);
  void UseDefaults();

  pagestack m_Stack;
  syruptag* m_apDrinkTag[MATRIX_COLS];
  syruptag* m_apFlavorTag[MATRIX_ROWS];
  matrix* m_pGrid;
  cmnctl::scrollbar m_FlavorScroll;
  cmnctl::scrollbar m_DrinkScroll;
  cmnctl::menubtn m_DefaultsBtn;
  uint32_t m_uFirstDrink;
  uint32_t m_uFirstFlavor;
};
