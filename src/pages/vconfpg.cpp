/*
 * Runs the page through two tables over 17 canvases: the syrup each canvas should show,
 * m_aiWanted, and the one it holds, m_aiLoaded. OnShown binds the page to the current valve;
 * ShowValveSyrup and FillCells set what is wanted and reuse thumbnails already held. Tick then
 * closes the remaining gaps, one background load at a time, once the user has been idle. Picks go
 * from OnNotify straight into the valve record. While m_pValve is null the page ignores picks and
 * loads nothing.
 */
#include "pages/vconfpg.h"

#include "base/util.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cfgvalve.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
const rect PANEL_RECT = {70, 0, 770, 768};
constexpr int32_t PANEL_AWAY_Y = -1000;

constexpr uint32_t PHRASE_TITLE = 4, PHRASE_WATER = 60, PHRASE_RATIO = 61, PHRASE_RATIO_UNIT = 62,
                   PHRASE_ICE_BUTTON = 57, PHRASE_NO_ICE = 47, PHRASE_ICE = 46, PHRASE_BRANDS = 58,
                   PHRASE_FLAVORS = 59, PHRASE_NO_GROUP = 63, PHRASE_UNUSED = 56;
// Short water texts by kind (still, carbonated, midcarb, premix).
constexpr uint32_t WATER_PHRASE[4] = {34, 33, 118, 158};

constexpr uint32_t MENU_UNUSED_IMAGE = 9;
// The valve image uses the slot after the cells, 16, in the canvas, loaded and wanted arrays;
// loops up to and including VCONF_CELL_COUNT cover it too.
constexpr uint32_t VALVE_CANVAS = VCONF_CELL_COUNT;
constexpr uint32_t THUMB = 100;
constexpr uint32_t IDLE_BEFORE_LOAD_MS = 100;
constexpr uint32_t PANEL_BACK = 0xFFFFFFC0, BLACK = 0xFF000000;

// Four cells share an x and each further row lies 175 lower in x: cell 5 is row 1, column 1, at
// (425, 254).
rect CellImageRect(uint32_t i) {
  return {600 - 175 * static_cast<int32_t>(i / 4), 94 + 160 * static_cast<int32_t>(i % 4), THUMB, THUMB};
}
rect CellLabelRect(uint32_t i) {
  return {540 - 175 * static_cast<int32_t>(i / 4), 69 + 160 * static_cast<int32_t>(i % 4), 60, 150};
}

void SetupCaption(cmnctl::txtlabel& l, const rect& r, uint32_t uPhrase) {
  l.SetRect(r);
  l.SetPadV(5);
  l.SetAlign(1, 0x30);
  l.SetPhrase(uPhrase);
}

// Parameter 0 names the ratio set; parameter 1, the ratio itself, depends on the syrup and is
// filled by SetRatioButtons.
void SetupIceButton(cmnctl::menubtn& b, int32_t x, int32_t y, uint32_t uSet) {
  b.SetPhrase(PHRASE_ICE_BUTTON);
  b.SetParamPhrase(0, uSet);
  b.SetPos(x, y);
}

}  // namespace

vconfpg::vconfpg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_pMan(pMan),
      m_valveImage(this),
      m_name(pMan, pMan->GetOrientation(), this),
      m_waterCaption(pMan, pMan->GetOrientation(), this),
      m_water(pMan, pMan->GetOrientation(), this, VCONF_WATER_ID),
      m_waterArea(this, VCONF_WATER_AREA_ID),
      m_ratioCaption(pMan, pMan->GetOrientation(), this),
      m_ratio(pMan, pMan->GetOrientation(), this, VCONF_RATIO_ID),
      m_ratioUnit(pMan, pMan->GetOrientation(), this),
      m_noIce(pMan, pMan->GetOrientation(), this, VCONF_NO_ICE_ID),
      m_ice(pMan, pMan->GetOrientation(), this, VCONF_ICE_ID),
      m_panel(this, false, PANEL_RECT),
      m_panelTitle(pMan, pMan->GetOrientation(), &m_panel),
      m_panelBack(&m_panel, PANEL_BACK),
      m_scroll(pMan, pMan->GetOrientation(), &m_panel, VCONF_SCROLL_ID),
      m_category(pMan, pMan->GetOrientation() ^ orient::SWAP, &m_panel, VCONF_CATEGORY_ID),
      m_aiKinds{0, 0, 0, 0},
      m_uKinds(0),
      m_bPanelHidden(0),
      m_bBrand(0),
      m_pValve(nullptr),
      m_uCatCount(0),
      m_uRow(0),
      m_pCat(nullptr),
      m_iPendingSyrup(-1) {
  m_valveImage.SetRect({854, 22, THUMB, THUMB});
  m_name.SetRect({877, 132, 55, 148});
  m_name.SetWrap(true);
  SetupCaption(m_waterCaption, {927, 300, 27, 150}, PHRASE_WATER);
  m_water.SetPos(877, 300);
  // Lies exactly over the water drop-down, so that a click there can bring a hidden panel back;
  // see OnNotify.
  m_waterArea.SetRect({877, 300, 50, 150});
  m_waterArea.SetZ(10);
  SetupCaption(m_ratioCaption, {927, 450, 27, 145}, PHRASE_RATIO);
  m_ratio.SetRect({877, 470, 50, 95});
  m_ratio.SetDecimals(2);
  m_ratioUnit.SetRect({877, 565, 50, 30});
  m_ratioUnit.SetPhrase(PHRASE_RATIO_UNIT);
  m_ratioUnit.SetFont(vFontMedium);
  m_ratioUnit.SetPadH(2);
  SetupIceButton(m_noIce, 904, 595, PHRASE_NO_ICE);
  SetupIceButton(m_ice, 850, 595, PHRASE_ICE);
  m_panelTitle.SetRect({720, 50, 50, 668});
  m_panelTitle.SetFont(vFontMedium);
  m_panelTitle.SetAlign(0, 0x30);
  m_panelTitle.SetPadV(10);
  m_panelBack.SetRect({0, 49, 720, 670});
  m_scroll.SetRect({0, 719, 720, 49});
  m_category.SetPaging(true);
  m_category.SetFramed(false);
  m_category.SetPageAcross(true);
  m_category.SetRect({0, 0, 720, 50});
  for (uint32_t i = 0; i < VCONF_CELL_COUNT; ++i) {
    // The sprite is given the address of m_aCanvas[i], so a new thumbnail needs an assignment to
    // the canvas and an Invalidate, not another SetImage.
    m_apImage[i] = new controlsprite(&m_panel, &m_aCanvas[i]);
    m_apImage[i]->SetRect(CellImageRect(i));
    m_apLabel[i] = new cmnctl::txtlabel(pMan, pMan->GetOrientation(), &m_panel);
    m_apLabel[i]->SetRect(CellLabelRect(i));
    m_apLabel[i]->SetAlign(1, 0x10);
    m_apLabel[i]->SetPadV(5);
    m_apLabel[i]->SetTextColour(BLACK);
    m_apLabel[i]->SetText(widestr(L"Brand name 1\n2\n3"));
    m_apArea[i] = new clicknet(&m_panel, static_cast<int32_t>(i));
    m_apArea[i]->SetRect(CellImageRect(i));
    m_apArea[i]->SetMode(2);
  }
  m_valveImage.SetImage(&m_aCanvas[VALVE_CANVAS]);
  // Runs after the cell controls exist, since SetPlaceholder invalidates them. It also gives
  // m_aiLoaded its first values.
  for (uint32_t i = 0; i <= VCONF_CELL_COUNT; ++i) SetPlaceholder(i);
  m_request.pTarget = &m_received;
}

vconfpg::~vconfpg() {
  // The request writes into m_received, a member, so it has to be ended before the members go. The
  // cells are deleted while their parent m_panel still exists.
  images::CancelRequest(m_request);
  for (uint32_t i = 0; i < VCONF_CELL_COUNT; ++i) {
    delete m_apArea[i];
    delete m_apLabel[i];
    delete m_apImage[i];
  }
}

cfgsyrupdb& vconfpg::Db() const {
  if (m_bBrand) return vBrandDb;
  return vFlavorDb;
}

int vconfpg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::SHOWN:
      OnShown();
      return 1;
    case notifycode::CLICK:
      if (iArg1 == VCONF_WATER_AREA_ID) {
        if (!m_bPanelHidden) return 0;
        RestorePanel(false);
        return 1;
      }
      if (!m_pValve) return 1;
      if (iArg1 >= 0 && iArg1 < static_cast<int>(VCONF_CELL_COUNT)) {
        const uint32_t i = static_cast<uint32_t>(iArg1);
        if (!m_apImage[i]->IsVisible()) return 1;
        m_pValve->SetSyrup(m_aiWanted[i]);
        ShowValveSyrup(m_pValve->GetSyrup());
      } else if (iArg1 == VCONF_WATER_ID && m_bBrand) {
        if (iArg2 < 0 || static_cast<uint32_t>(iArg2) >= m_uKinds) return 1;
        // iArg2 is the position in the drop-down, not a kind: with m_aiKinds {1, 0, 3} position 2
        // means premix, and the ratio controls disappear.
        const int32_t iKind = m_aiKinds[iArg2];
        m_pValve->SetWater(iKind);
        ShowControls(true, iKind != CFG_WATER_PREMIX);
      } else if (iArg1 == VCONF_NO_ICE_ID) {
        TakeStandardRatio(0);
      } else if (iArg1 == VCONF_ICE_ID) {
        TakeStandardRatio(1);
      } else if (iArg1 == VCONF_CATEGORY_ID) {
        if (iArg2 < 0 || static_cast<uint32_t>(iArg2) >= m_uCatCount) return 1;
        // A new category starts at its first row, the scroll bar with it.
        m_pCat = Db().GetCategory(static_cast<uint32_t>(iArg2));
        m_scroll.SetRange((m_pCat->m_uCount + 3) / 4, 4, false);
        m_scroll.SetPos(0);
        FillCells(0);
      }
      return 1;
    case notifycode::SCROLL:
    case notifycode::SCROLL_DRAG:
      if (iArg1 == VCONF_SCROLL_ID && iArg2 >= 0) FillCells(static_cast<uint32_t>(iArg2));
      return 0;
    case notifycode::BACK:
      images::Reload(IMGCAT_BRAND_MENUGFX + IMGCAT_FLAVOR_MENUGFX);
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    case notifycode::EDIT_START:
      if (iArg1 == VCONF_RATIO_ID) {
        // The keypad needs the room of the chooser.
        m_bPanelHidden = 1;
        m_panel.SetVisible(false);
        m_panel.SetPos(PANEL_RECT.x, PANEL_AWAY_Y);
      }
      return 0;
    case notifycode::EDIT_DONE:
      if (iArg1 == VCONF_RATIO_ID && m_pValve) {
        // With iArg2 other than 0 the panel stays away, but the ratio is stored in both cases.
        if (iArg2 == 0) {
          m_bPanelHidden = 0;
          m_panel.SetVisible(true);
          m_panel.SetPos(PANEL_RECT.x, PANEL_RECT.y);
          m_pMan->EndEdit(&m_ratio);
        }
        m_pValve->SetRatio(m_ratio.GetValue());
      }
      return 0;
    default:
      return 0;
  }
}

void vconfpg::OnShown() {
  // A thumbnail still loading from an earlier visit may be of the other
  // database: it is dropped.
  images::CancelRequest(m_request);
  m_iPendingSyrup = -1;
  const int32_t iValve = pages::GetCurrentValve();
  // Null until the valve is accepted below, so each early return leaves a page that Tick and the
  // cell clicks ignore.
  m_pValve = nullptr;
  if (iValve < 0 || iValve >= static_cast<int32_t>(vCfgModel.GetValveCount())) return;
  const uint32_t v = static_cast<uint32_t>(iValve);
  navtrail::SetTitleId(PHRASE_TITLE);
  navtrail::SetTitleParam(0, vCfgModel.GetValve(v).m_wsPhysical);
  cfgvalve& valve = vCfgSetting.GetValve(v);
  const int32_t iFunction = valve.GetFunction();
  if (iFunction != cfgvalve::BRAND && iFunction != cfgvalve::FLAVOR) return;
  m_bBrand = iFunction == cfgvalve::BRAND ? 1 : 0;
  m_panelTitle.SetPhrase(m_bBrand ? PHRASE_BRANDS : PHRASE_FLAVORS);
  if (m_bBrand)
    m_ratio.SetRange(vCfgModel.m_fRatioMin, vCfgModel.m_fRatioMax);
  else
    m_ratio.SetRange(vCfgModel.m_fFlavRatioMin, vCfgModel.m_fFlavRatioMax);
  m_category.SetVisible(m_bBrand != 0);
  if (m_bBrand) {
    m_uKinds = vCfgSetting.GetWaterKinds(v, m_aiKinds);
    if (m_uKinds == 0) {
      navtrail::Back();
      return;
    }
    // A premix valve is offered its own kind too, so that the drop-down
    // shows what the valve pours.
    if (valve.GetWater() == CFG_WATER_PREMIX && m_uKinds < 4) m_aiKinds[m_uKinds++] = CFG_WATER_PREMIX;
    m_water.SetOptionCount(m_uKinds);
    for (uint32_t k = 0; k < m_uKinds; ++k) m_water.SetOptionPhrase(k, WATER_PHRASE[m_aiKinds[k]]);
  }
  m_pValve = &valve;
  // m_aiLoaded holds bare syrup numbers, which do not tell brand from flavour. Without this reset,
  // brand 5 left from the last valve would pass for flavour 5.
  for (uint32_t i = 0; i <= VCONF_CELL_COUNT; ++i) {
    SetPlaceholder(i);
    m_aiWanted[i] = -1;
  }
  ShowValveSyrup(valve.GetSyrup());
  cfgsyrupdb& db = Db();
  m_uCatCount = db.GetCategoryCount();
  m_category.SetOptionCount(m_uCatCount);
  // Option numbers equal category numbers, which OnNotify relies on; category 0 has a fixed phrase
  // instead of its own name.
  m_category.SetOptionPhrase(0, PHRASE_NO_GROUP);
  for (uint32_t k = 1; k < m_uCatCount; ++k) m_category.SetOptionText(k, db.GetCategory(k)->GetName());
  m_pCat = db.GetCategory(0);
  m_category.Select(0);
  m_scroll.SetRange((m_pCat->m_uCount + 3) / 4, 4, false);
  m_scroll.SetPos(0);
  FillCells(0);
  RestorePanel(false);
}

// The four combinations are: nothing for an unused valve, ratio alone for a flavour valve, water
// alone for premix, both for other brand valves.
void vconfpg::ShowControls(bool bWater, bool bRatio) {
  m_waterCaption.SetVisible(bWater);
  m_water.SetVisible(bWater);
  m_waterArea.SetMode(bWater ? 1 : 2);
  m_ratioCaption.SetVisible(bRatio);
  m_ratio.SetVisible(bRatio);
  m_ratio.SetDisabled(!bRatio);
  m_ratioUnit.SetVisible(bRatio);
  m_noIce.SetState(bRatio ? BTN_NORMAL : BTN_HIDDEN);
  m_ice.SetState(bRatio ? BTN_NORMAL : BTN_HIDDEN);
}

void vconfpg::SetRatioButtons(int32_t iSyrup) {
  const cfgsyrupdb& db = Db();
  m_noIce.SetParamText(1, util::RatioToText(db.GetRatio(iSyrup, 0)));
  m_ice.SetParamText(1, util::RatioToText(db.GetRatio(iSyrup, 1)));
}

void vconfpg::ShowValveSyrup(int32_t iSyrup) {
  m_aiWanted[VALVE_CANVAS] = iSyrup;
  // If a cell already holds this syrup's thumbnail it is copied at once, as when the user picks a
  // loaded cell; otherwise the placeholder stands until RequestNext loads it, ahead of the cells.
  if (m_aiLoaded[VALVE_CANVAS] != iSyrup) {
    uint32_t i = 0;
    while (i < VCONF_CELL_COUNT && m_aiLoaded[i] != iSyrup) ++i;
    if (i < VCONF_CELL_COUNT)
      TakeCanvas(VALVE_CANVAS, i);
    else
      SetPlaceholder(VALVE_CANVAS);
  }
  m_valveImage.Invalidate();
  if (iSyrup < 0) {
    ShowControls(false, false);
    m_name.SetPhrase(PHRASE_UNUSED);
    return;
  }
  if (!m_bBrand) {
    ShowControls(false, true);
    m_name.SetText(vFlavorDb.GetName(iSyrup));
  } else {
    const uint32_t v = static_cast<uint32_t>(m_pValve->GetIndex());
    int32_t iKind = m_pValve->GetWater();
    uint32_t uPos = 0;
    // Premix is looked up here by hand, since OnShown appended it to m_aiKinds: in {1, 0, 3} the
    // loop stops at 2. It never passes the last entry, even when premix is absent.
    if (iKind == CFG_WATER_PREMIX) {
      while (uPos + 1 < m_uKinds && m_aiKinds[uPos] != CFG_WATER_PREMIX) ++uPos;
    } else {
      iKind = vCfgSetting.ResolveWaterKind(v, iKind, &uPos);
    }
    ShowControls(true, iKind != CFG_WATER_PREMIX);
    m_water.Select(uPos);
    m_name.SetText(vBrandDb.GetName(iSyrup));
  }
  m_ratio.SetValue(m_pValve->GetRatio());
  SetRatioButtons(iSyrup);
}

// Leaves m_aiWanted alone, so a canvas that still wants a syrup is loaded later.
void vconfpg::SetPlaceholder(uint32_t i) {
  m_aCanvas[i] = images::GetImage(IMGCAT_MENU, MENU_UNUSED_IMAGE);
  m_aiLoaded[i] = -1;
  if (i == VALVE_CANVAS)
    m_valveImage.Invalidate();
  else
    m_apImage[i]->Invalidate();
}

void vconfpg::TakeCanvas(uint32_t i, uint32_t uFrom) {
  m_aCanvas[i] = m_aCanvas[uFrom];
  m_aiLoaded[i] = m_aiLoaded[uFrom];
  if (i == VALVE_CANVAS)
    m_valveImage.Invalidate();
  else
    m_apImage[i]->Invalidate();
}

// uRow is the first row in view: with 21 members and row 3, members 12 to 20 fill cells 0 to 8 and
// cells 9 to 15 go empty. A row past the end gives n = 0 and an empty grid.
void vconfpg::FillCells(uint32_t uRow) {
  if (!m_pCat) return;
  const uint32_t uCount = m_pCat->m_uCount;
  const uint32_t uFirst = 4 * uRow;
  const uint32_t n = uCount > uFirst ? uCount - uFirst : 0;
  for (uint32_t i = 0; i < VCONF_CELL_COUNT; ++i) {
    if (i >= n) {
      m_aiWanted[i] = -1;
      continue;
    }
    const uint32_t uMember = uFirst + i;
    // A position counted but not listed becomes -1, and picking that cell sets the valve to
    // unused.
    const int32_t iSyrup = uMember < m_pCat->m_auMember.size() ? static_cast<int32_t>(m_pCat->m_auMember[uMember]) : -1;
    m_aiWanted[i] = iSyrup;
    if (iSyrup != m_aiLoaded[i]) m_apImage[i]->Invalidate();
    m_apImage[i]->SetVisible(true);
    m_apLabel[i]->SetVisible(true);
    m_apArea[i]->SetMode(2);
    if (iSyrup < 0)
      m_apLabel[i]->SetPhrase(PHRASE_UNUSED);
    else
      m_apLabel[i]->SetText(Db().GetName(iSyrup));
  }
  // Scrolling by one or two rows keeps the thumbnails already loaded: each
  // cell takes the canvas of the cell that showed its syrup before (taken
  // before the cells left empty give theirs up).
  const int32_t d = static_cast<int32_t>(uRow) - static_cast<int32_t>(m_uRow);
  // From row 2 to 3, d is 1 and s is 4: cell 0 takes canvas 4, cell 4 takes canvas 8. Going up
  // from 0, each canvas is read before it is overwritten. Comparing syrup numbers keeps this right
  // when m_uRow comes from another category.
  if (d == 1 || d == 2) {
    const uint32_t s = 4 * static_cast<uint32_t>(d);
    for (uint32_t i = 0; i + s < VCONF_CELL_COUNT; ++i)
      if (m_aiWanted[i] == m_aiLoaded[i + s] && m_aiLoaded[i] != m_aiWanted[i]) TakeCanvas(i, i + s);
  } else if (d == -1 || d == -2) {
    const uint32_t s = 4 * static_cast<uint32_t>(-d);
    // Runs downwards for the same reason; s is at least 4, so the unsigned i cannot wrap.
    for (uint32_t i = VCONF_CELL_COUNT - 1; i >= s; --i)
      if (m_aiWanted[i] == m_aiLoaded[i - s] && m_aiLoaded[i] != m_aiWanted[i]) TakeCanvas(i, i - s);
  }
  for (uint32_t i = n; i < VCONF_CELL_COUNT; ++i) {
    SetPlaceholder(i);
    m_apImage[i]->SetVisible(false);
    m_apLabel[i]->SetVisible(false);
    m_apArea[i]->SetMode(0);
  }
  m_uRow = uRow;
  for (uint32_t i = 0; i < VCONF_CELL_COUNT; ++i)
    if (m_aiLoaded[i] != m_aiWanted[i]) SetPlaceholder(i);
  // Puts off the next load, so thumbnails are not requested while the user keeps scrolling.
  pages::ResetIdleTime();
}

void vconfpg::RestorePanel(bool bRefreshRatio) {
  if (bRefreshRatio && m_pValve) m_ratio.SetValue(m_pValve->GetRatio());
  m_bPanelHidden = 0;
  m_panel.SetVisible(true);
  m_panel.SetPos(PANEL_RECT.x, PANEL_RECT.y);
  m_pMan->EndEdit(&m_ratio);
}

// The syrup's own ratio of a ratio set; the valve clamps it to the model.
void vconfpg::TakeStandardRatio(uint32_t uSet) {
  m_pValve->SetRatio(Db().GetRatio(m_pValve->GetSyrup(), uSet));
  // Read back, so the field shows the ratio after clamping, not the syrup's own.
  m_ratio.SetValue(m_pValve->GetRatio());
  if (m_bPanelHidden) RestorePanel(false);
}

// Scales the picture to 100 by 100 and gives it to every canvas that wants this syrup now, so a
// syrup in a cell and in the valve image costs one load. If the user has scrolled on and no canvas
// wants it, it is dropped.
void vconfpg::ReceiveImage() {
  gfxdc thumb;
  thumb.Resize(THUMB, THUMB);
  rect rSrc = m_received.GetBounds();
  rect rDst = {0, 0, THUMB, THUMB};
  // An empty picture is not drawn, but its canvases still count as loaded below and so are not
  // requested again and again.
  if (rSrc.w && rSrc.h) thumb.Blit(GFXSTRETCH | GFXMOV, m_received, rSrc, rDst, 255);
  for (uint32_t i = 0; i <= VCONF_CELL_COUNT; ++i) {
    if (m_aiWanted[i] != m_iPendingSyrup) continue;
    m_aCanvas[i] = thumb;
    m_aiLoaded[i] = m_iPendingSyrup;
    if (i == VALVE_CANVAS)
      m_valveImage.Invalidate();
    else
      m_apImage[i]->Invalidate();
  }
  m_received = gfxdc();
  m_iPendingSyrup = -1;
}

// The valve image first, then the cells in order; one request at a time.
void vconfpg::RequestNext() {
  for (uint32_t n = 0; n <= VCONF_CELL_COUNT; ++n) {
    const uint32_t i = n == 0 ? VALVE_CANVAS : n - 1;
    if (m_aiLoaded[i] == m_aiWanted[i]) continue;
    if (m_aiWanted[i] < 0) {
      SetPlaceholder(i);
      continue;
    }
    // Cleared before the request starts, since Tick takes a set flag as the end of this load.
    m_request.bDone = 0;
    // When the request is refused m_iPendingSyrup stays -1, so a later Tick tries the same canvas
    // again.
    if (images::RequestImage(m_bBrand ? IMGCAT_BRAND_MENUGFX : IMGCAT_FLAVOR_MENUGFX,
                             static_cast<uint32_t>(m_aiWanted[i]), m_request))
      m_iPendingSyrup = m_aiWanted[i];
    return;
  }
}

void vconfpg::Tick() {
  controlstack::Tick();
  if (!m_pValve) return;
  if (m_iPendingSyrup >= 0) {
    if (!m_request.bDone) return;
    ReceiveImage();
  }
  // Reached also in the Tick that received a picture, so the next load can start without waiting
  // for another Tick.
  if (pages::GetIdleTime() > IDLE_BEFORE_LOAD_MS) RequestNext();
}
