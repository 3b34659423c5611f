/*
 * Edits which flavors each drink may be given, through a window onto a table of drinks by flavors
 * that can be larger than the grid. m_uFirstDrink and m_uFirstFlavor hold the window's corner; the
 * refresh methods add them to a slot number to find the entry to show, so they must be set before
 * a refresh. A click on a cell goes through Toggle, which changes the setting of the drink's
 * valve, and RefreshGrid then reads the cells back from the settings.
 */
#include "pages/matrixpg.h"

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "cmnctl/screenman.h"
#include "gfx/blend.h"
#include "images.h"
#include "pages/navtrail.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 183;
constexpr uint32_t PHRASE_DEFAULTS = 184;
// Cells of 72 with a gap of 1 make the pitch; ten of them take 10 * 73 - 1 = 729.
constexpr int32_t CELL = 72, PITCH = 73, GRID_W = 729;
constexpr uint32_t CELL_FILL = 0xFFD4D4D4;

}  // namespace

// ---- grid ----

matrix::matrix(control* pParent, uint32_t uId)
    : cellgrid(pParent, uId, MATRIX_COLS, MATRIX_ROWS, CELL, PITCH, GRID_W), m_auImgCat{}, m_auImgIdx{} {}

// Only the picture's category and index are kept, and Draw fetches the image each time. Rows past
// the end are ignored.
void matrix::SetRowImage(uint32_t uRow, uint32_t uCategory, uint32_t uIndex) {
  if (uRow >= MATRIX_ROWS) return;
  m_auImgCat[uRow] = uCategory;
  m_auImgIdx[uRow] = uIndex;
  Invalidate();
}

void matrix::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  dc.SetBgColorOp(CELL_FILL, GFXMOV);
  for (uint32_t r = 0; r < GetRows(); ++r) {
    gfxdc& img = images::GetImage(m_auImgCat[r], m_auImgIdx[r]);
    rect rSrc = img.GetBounds();
    for (uint32_t c = 0; c < GetCols(); ++c) {
      // Fills and blits may change the rects they are given: the picture's
      // square is taken from the cell, not from what the fill left of it.
      const rect rCell = CellRect(c, r);
      rect rFill = rCell;
      dc.FillRect(rFill);
      // The cell has been filled by now, so one that is off loses its old picture. An image with
      // no width or height is left out too, before it can be stretched.
      if (!GetCell(c, r) || !rSrc.w || !rSrc.h) continue;
      // A margin of 4 on each side centres the picture: 4 + 64 + 4 = 72.
      rect rFrom = rSrc, rPic = {rCell.x + 4, rCell.y + 4, 64, 64};
      dc.Blit(GFXSTRETCH | GFXOVEROPQ, img, rFrom, rPic, 255);
    }
  }
}

// ---- page ----

matrixpg::matrixpg(cmnctl::screenman* pMan)
    : m_Stack(this, 1, false, PAGE_RECT),
      m_FlavorScroll(pMan, pMan->GetOrientation(), &m_Stack, MATRIX_FLAVOR_SCROLL_ID),
      m_DrinkScroll(pMan, pMan->GetOrientation(), &m_Stack, MATRIX_DRINK_SCROLL_ID),
      m_DefaultsBtn(pMan, pMan->GetOrientation(), &m_Stack, MATRIX_DEFAULTS_ID),
      m_uFirstDrink(0),
      m_uFirstFlavor(0) {
  for (uint32_t k = 0; k < MATRIX_COLS; ++k) {
    m_apDrinkTag[k] = new syruptag(pMan, 5, &m_Stack);
    // Slot 0 is the rightmost: 781 + 72 = 853, the right edge of the grid at 124 + 729. Higher
    // slots go left by one pitch each, and must stay in line with the cells that CellRect gives.
    m_apDrinkTag[k]->SetRect({781 - 73 * static_cast<int32_t>(k), 35, 72, 172});
  }
  for (uint32_t k = 0; k < MATRIX_ROWS; ++k) {
    m_apFlavorTag[k] = new syruptag(pMan, 0, &m_Stack);
    m_apFlavorTag[k]->Layout(false);
    // Starts at the grid's top and steps by the same pitch, which keeps each tag beside its row of
    // cells.
    m_apFlavorTag[k]->SetRect({854, 208 + 73 * static_cast<int32_t>(k), 100, 72});
  }
  m_pGrid = new matrix(&m_Stack, MATRIX_GRID_ID);
  m_pGrid->SetRect({124, 208, 729, 510});
  m_FlavorScroll.SetRect({74, 208, 49, 510});
  m_DrinkScroll.SetRect({124, 719, 729, 49});
  m_DefaultsBtn.SetRect({879, 35, 70, 150});
  m_DefaultsBtn.SetPhrase(PHRASE_DEFAULTS);
}

matrixpg::~matrixpg() {
  // The tags and the grid were made with new and belong to the page. They go while m_Stack, their
  // parent, still exists.
  for (syruptag* p : m_apDrinkTag) delete p;
  for (syruptag* p : m_apFlavorTag) delete p;
  delete m_pGrid;
}

// Drinks are numbered with the brands first and the waters after them: with 6 brands and 2 waters,
// drink 7 is water 1. The other methods rely on this order when they subtract the brand count.
uint32_t matrixpg::DrinkCount() const { return vCfgSetting.GetBrandCount() + vCfgSetting.GetWaterCount(); }

void matrixpg::RefreshDrinks() {
  const uint32_t uBrands = vCfgSetting.GetBrandCount();
  for (uint32_t k = 0; k < MATRIX_COLS; ++k) {
    // Slots past the last drink get an empty selection, so a tag does not keep the drink it showed
    // before scrolling.
    const uint32_t i = m_uFirstDrink + k;
    if (i < uBrands)
      m_apDrinkTag[k]->SetSelection(syruptag::BRAND_BUTTON, static_cast<int32_t>(i));
    else if (i < DrinkCount())
      m_apDrinkTag[k]->SetSelection(syruptag::WATER_BUTTON, static_cast<int32_t>(i - uBrands));
    else
      m_apDrinkTag[k]->SetSelection(0, 0);
  }
}

void matrixpg::RefreshFlavors() {
  for (uint32_t k = 0; k < MATRIX_ROWS; ++k) {
    const uint32_t f = m_uFirstFlavor + k;
    if (f >= vCfgSetting.GetFlavorCount()) {
      // The row's picture is left as it was. RefreshGrid cuts the grid to the rows that exist, so
      // Draw does not get to it.
      m_apFlavorTag[k]->SetSelection(0, 0);
      continue;
    }
    const int32_t iValve = vCfgSetting.GetFlavorValve(f);
    // The picture belongs to the syrup, found by way of the flavor's valve. The range is checked
    // before GetValve, as a flavor may have no valve, or one beyond the model's count.
    const int32_t iSyrup = iValve >= 0 && static_cast<uint32_t>(iValve) < vCfgModel.GetValveCount()
                               ? vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetSyrup()
                               : -1;
    m_pGrid->SetRowImage(k, IMGCAT_FLAVOR_MENUGFX, static_cast<uint32_t>(iSyrup));
    m_apFlavorTag[k]->SetSelection(syruptag::FLAVOR_BUTTON, static_cast<int32_t>(f));
  }
}

void matrixpg::RefreshGrid() {
  const uint32_t uDrinks = DrinkCount(), uFlavors = vCfgSetting.GetFlavorCount(), uBrands = vCfgSetting.GetBrandCount();
  // Tested before subtracting, because the counts are unsigned and would wrap if the window began
  // past the end. With 12 drinks and a first drink of 5, 7 are left for the columns.
  const uint32_t uDrinksLeft = uDrinks > m_uFirstDrink ? uDrinks - m_uFirstDrink : 0;
  const uint32_t uFlavorsLeft = uFlavors > m_uFirstFlavor ? uFlavors - m_uFirstFlavor : 0;
  const uint32_t uCols = uDrinksLeft < MATRIX_COLS ? uDrinksLeft : MATRIX_COLS;
  const uint32_t uRows = uFlavorsLeft < MATRIX_ROWS ? uFlavorsLeft : MATRIX_ROWS;
  if (uCols != m_pGrid->GetCols() || uRows != m_pGrid->GetRows()) m_pGrid->SetSize(uCols, uRows);
  for (uint32_t r = 0; r < uRows; ++r)
    for (uint32_t c = 0; c < uCols; ++c) {
      const uint32_t i = m_uFirstDrink + c, f = m_uFirstFlavor + r;
      m_pGrid->SetCell(c, r, i < uBrands ? vCfgSetting.BrandHasFlavor(i, f) : vCfgSetting.WaterHasFlavor(i - uBrands, f));
    }
}

// The choice is stored in the drink's valve under the number of the flavor's valve, so both must
// have one; if either is negative nothing changes.
void matrixpg::Toggle(uint32_t uDrink, uint32_t uFlavor) {
  const uint32_t uBrands = vCfgSetting.GetBrandCount();
  if (uDrink >= DrinkCount() || uFlavor >= vCfgSetting.GetFlavorCount()) return;
  const int32_t iValve = uDrink < uBrands ? vCfgSetting.GetBrandValve(uDrink) : vCfgSetting.GetWaterValve(uDrink - uBrands);
  const int32_t iFlavor = vCfgSetting.GetFlavorValve(uFlavor);
  const uint32_t uValves = vCfgModel.GetValveCount();
  if (iValve < 0 || iFlavor < 0 || static_cast<uint32_t>(iValve) >= uValves) return;
  cfgvalve& v = vCfgSetting.GetValve(static_cast<uint32_t>(iValve));
  v.SetFlavorValve(static_cast<uint32_t>(iFlavor), !v.HasFlavorValve(static_cast<uint32_t>(iFlavor)));
  RefreshGrid();
}

void matrixpg::UseDefaults() {
  // Goes through all valves of the model, not just those of the drinks in view.
  for (uint32_t u = 0; u < vCfgModel.GetValveCount(); ++u) vCfgSetting.GetValve(u).ApplyFlavorCombos();
  RefreshGrid();
}

int matrixpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    if (iCode != static_cast<int>(notifycode::SHOWN)) return 0;
    navtrail::SetTitleId(PHRASE_TITLE);
    const uint32_t uFlavors = vCfgSetting.GetFlavorCount();
    // The range is the whole count with one gridful as the page; the bar is shown only when there
    // is more than fits.
    m_FlavorScroll.SetRange(uFlavors, MATRIX_ROWS, false);
    m_FlavorScroll.SetVisible(uFlavors > MATRIX_ROWS);
    m_DrinkScroll.SetRange(DrinkCount(), MATRIX_COLS, false);
    m_DrinkScroll.SetVisible(DrinkCount() > MATRIX_COLS);
    // The page opens at the first drink and flavor each time. The corner is reset ahead of the
    // three refreshes, which read it.
    m_uFirstDrink = 0;
    m_uFirstFlavor = 0;
    m_FlavorScroll.SetPos(0);
    m_DrinkScroll.SetPos(0);
    RefreshDrinks();
    RefreshFlavors();
    RefreshGrid();
    return 1;
  }
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 == MATRIX_GRID_ID) {
        // The grid packs the column into the upper 16 bits and the row into the lower: 0x00030002
        // is column 3, row 2. With a first drink of 5 that is drink 8.
        const uint32_t u = static_cast<uint32_t>(iArg2);
        Toggle(m_uFirstDrink + (u >> 16), m_uFirstFlavor + (u & 0xFFFF));
      } else if (iArg1 == MATRIX_DEFAULTS_ID) {
        UseDefaults();
      }
      return 0;
    case notifycode::SCROLL:
    case notifycode::SCROLL_DRAG:
      // A negative position would turn into a huge index in the casts below.
      if (iArg2 < 0) return 0;
      if (iArg1 == MATRIX_DRINK_SCROLL_ID) {
        // Scrolling one way changes only that side's tags, but the cells depend on both corners
        // and are read again in either case.
        m_uFirstDrink = static_cast<uint32_t>(iArg2);
        RefreshDrinks();
        RefreshGrid();
      } else if (iArg1 == MATRIX_FLAVOR_SCROLL_ID) {
        m_uFirstFlavor = static_cast<uint32_t>(iArg2);
        RefreshFlavors();
        RefreshGrid();
      }
      return 0;
    case notifycode::BACK:
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}
