/*
 * Edits which sensor sells out which target, through a window onto the full table that starts at
 * m_uFirstTarget and m_uFirstSensor. Headers and grid are filled from the same two offsets, so a
 * change to one of them must refresh both the matching headers and the grid. A tap is turned back
 * into a target index and a sensor, the setting is flipped, the sold-out state is recomputed and
 * the grid is read again from the settings. Header colours come from the live sold-out state
 * instead and are renewed on SOLDOUT.
 */
#include "pages/somatrixpg.h"

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cmnctl/screenman.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "so.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 1;
constexpr uint32_t PHRASE_TASK = 40;
constexpr uint32_t PHRASE_CLEAR = 280;
constexpr uint32_t PHRASE_OVERRIDE = 281;
constexpr uint32_t PHRASE_SENSORS = 122;
constexpr uint32_t SENSOR_COUNT = 10;

constexpr int32_t CELL = 50, PITCH = 51;
// 14 columns on a 51-pixel pitch without the last gap: 14 * 51 - 1 = 713.
constexpr int32_t GRID_W = 713;
constexpr uint32_t CELL_FILL = 0xFFD4D4D4;
constexpr uint32_t CONNECTED_IMAGE = 25, UNCONNECTED_IMAGE = 26;
// A header whose sensor is active or whose target it sells out.
constexpr uint32_t ALERT_TEXT = 0xFFC00000, ALERT_FILL = 0xFFFFFFFF;

}  // namespace

// ---- grid ----

somatrix::somatrix(control* pParent, uint32_t uId)
    : cellgrid(pParent, uId, SOMATRIX_COLS, SOMATRIX_ROWS, CELL, PITCH, GRID_W) {}

void somatrix::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  for (uint32_t r = 0; r < GetRows(); ++r)
    for (uint32_t c = 0; c < GetCols(); ++c) {
      // Fills and blits may change the rects they are given, so each gets
      // its own copy of the cell.
      const rect rCell = CellRect(c, r);
      rect rFill = rCell;
      dc.SetBgColorOp(CELL_FILL, GFXMOV);
      dc.FillRect(rFill);
      gfxdc& img = images::GetImage(IMGCAT_MENU, GetCell(c, r) ? CONNECTED_IMAGE : UNCONNECTED_IMAGE);
      rect rSrc = img.GetBounds();
      // An image without a size has nothing to stretch, so the cell keeps its plain fill.
      if (!rSrc.w || !rSrc.h) continue;
      rect rDst = rCell;
      dc.Blit(GFXSTRETCH | GFXOVEROPQ, img, rSrc, rDst, 255);
    }
}

// ---- page ----

somatrixpg::somatrixpg(cmnctl::screenman* pMan)
    : m_Stack(this, 1, false, PAGE_RECT),
      m_SensorScroll(pMan, pMan->GetOrientation(), &m_Stack, SOMATRIX_SENSOR_SCROLL_ID),
      m_TargetScroll(pMan, pMan->GetOrientation(), &m_Stack, SOMATRIX_TARGET_SCROLL_ID),
      m_ClearBtn(pMan, pMan->GetOrientation(), &m_Stack, SOMATRIX_CLEAR_ID),
      m_TaskLabel(pMan, pMan->GetOrientation(), &m_Stack),
      m_Tabs(pMan, pMan->GetOrientation() ^ 4, &m_Stack, SOMATRIX_TABS_ID),
      m_uFirstTarget(0),
      m_uFirstSensor(0) {
  // The headers must line up with the grid's columns, which run from right to left: column 0 sits
  // at x = 803 and column 13 at 803 - 663 = 140, the grid's left edge.
  for (uint32_t k = 0; k < SOMATRIX_COLS; ++k) {
    m_apTargetTag[k] = new syruptag(pMan, 5, &m_Stack);
    m_apTargetTag[k]->SetCompact(true);
    m_apTargetTag[k]->SetRect({803 - 51 * static_cast<int32_t>(k), 57, 50, 150});
  }
  // Same pitch as the grid's rows: the last tag starts at 208 + 459 = 667 and ends at 717, level
  // with the grid's lower edge.
  for (uint32_t k = 0; k < SOMATRIX_ROWS; ++k) {
    m_apSensorTag[k] = new syruptag(pMan, 0, &m_Stack);
    m_apSensorTag[k]->SetCompact(true);
    m_apSensorTag[k]->Layout(false);
    m_apSensorTag[k]->SetRect({854, 208 + 51 * static_cast<int32_t>(k), 100, 50});
  }
  m_pGrid = new somatrix(&m_Stack, SOMATRIX_GRID_ID);
  m_pGrid->SetRect({140, 208, 713, 509});
  m_SensorScroll.SetRect({90, 208, 49, 509});
  m_TargetScroll.SetRect({140, 718, 713, 49});
  m_ClearBtn.SetRect({879, 57, 70, 150});
  m_ClearBtn.SetPhrase(PHRASE_CLEAR);
  m_TaskLabel.SetRotation(0);
  m_TaskLabel.SetRect({663, 0, 311, 50});
  m_TaskLabel.SetAlign(0, BMPFONT_DRAW_MIDDLE);
  m_TaskLabel.SetPadH(10);
  m_TaskLabel.SetPhrase(PHRASE_TASK);
  m_Tabs.SetFramed(false);
  m_Tabs.SetOptionCount(2);
  m_Tabs.SetOptionPhrase(0, PHRASE_OVERRIDE);
  m_Tabs.SetOptionPhrase(1, PHRASE_SENSORS);
  m_Tabs.SetPos(362, 0);
}

// The tags and the grid are deleted here because m_Stack, their parent, is a member and is
// destroyed only after this body.
somatrixpg::~somatrixpg() {
  for (syruptag* p : m_apTargetTag) delete p;
  for (syruptag* p : m_apSensorTag) delete p;
  delete m_pGrid;
}

uint32_t somatrixpg::TargetCount() const { return vCfgModel.GetValveCount() + vCfgSetting.GetSOExtraTargetCount(); }

// Valves come first in the index order and the extra targets follow. With 18 valves, index 17 is
// valve 17 and index 18 is the first extra target, whose value comes from the settings. On false
// *piTarget is left untouched.
bool somatrixpg::TargetOf(uint32_t uIndex, int32_t* piTarget) const {
  const uint32_t uValves = vCfgModel.GetValveCount();
  if (uIndex < uValves) {
    *piTarget = static_cast<int32_t>(uIndex);
    return true;
  }
  if (uIndex < TargetCount()) {
    *piTarget = vCfgSetting.GetSOExtraTarget(uIndex - uValves);
    return true;
  }
  return false;
}

void somatrixpg::RefreshTargets() {
  const uint32_t uValves = vCfgModel.GetValveCount();
  for (uint32_t k = 0; k < SOMATRIX_COLS; ++k) {
    syruptag& tag = *m_apTargetTag[k];
    const uint32_t uIndex = m_uFirstTarget + k;
    int32_t iTarget = 0;
    if (!TargetOf(uIndex, &iTarget)) {
      tag.SetSelection(0, 0);
      continue;
    }
    tag.SetSelection(uIndex < uValves ? syruptag::VALVE : syruptag::SO_TARGET, iTarget);
    // Tags are reused as the page scrolls, so an inactive target must drop the colours an earlier
    // one may have left.
    if (so::IsTargetActive(iTarget))
      tag.SetColours(ALERT_TEXT, ALERT_FILL);
    else
      tag.ResetColours();
  }
}

void somatrixpg::RefreshSensors() {
  for (uint32_t k = 0; k < SOMATRIX_ROWS; ++k) {
    syruptag& tag = *m_apSensorTag[k];
    const uint32_t s = m_uFirstSensor + k;
    if (s >= SENSOR_COUNT) {
      tag.SetSelection(0, 0);
      continue;
    }
    tag.SetSelection(syruptag::SO_SENSOR, static_cast<int32_t>(s));
    if (so::GetSensorState(s))
      tag.SetColours(ALERT_TEXT, ALERT_FILL);
    else
      tag.ResetColours();
  }
}

// Sizes the grid to the targets and sensors left from the offsets: 19 targets from offset 10 leave
// 9 columns. The target offset is checked before subtracting; the row count relies on
// m_uFirstSensor staying below SENSOR_COUNT, which OnMessage ensures.
void somatrixpg::RefreshGrid() {
  const uint32_t uTargets = TargetCount();
  const uint32_t uLeft = uTargets > m_uFirstTarget ? uTargets - m_uFirstTarget : 0;
  const uint32_t uCols = uLeft < SOMATRIX_COLS ? uLeft : SOMATRIX_COLS;
  const uint32_t uRows = SENSOR_COUNT - m_uFirstSensor < SOMATRIX_ROWS ? SENSOR_COUNT - m_uFirstSensor : SOMATRIX_ROWS;
  if (uCols != m_pGrid->GetCols() || uRows != m_pGrid->GetRows()) m_pGrid->SetSize(uCols, uRows);
  for (uint32_t r = 0; r < uRows; ++r)
    for (uint32_t c = 0; c < uCols; ++c) {
      int32_t iTarget = 0;
      if (TargetOf(m_uFirstTarget + c, &iTarget)) m_pGrid->SetCell(c, r, vCfgSetting.IsSOTarget(m_uFirstSensor + r, iTarget));
    }
}

// A position outside the table is ignored. The setting has to change before UpdateSoldOut, which
// would otherwise work from the old wiring.
void somatrixpg::ToggleTarget(uint32_t uIndex, uint32_t uSensor) {
  int32_t iTarget = 0;
  if (uSensor >= SENSOR_COUNT || !TargetOf(uIndex, &iTarget)) return;
  vCfgSetting.SetSOTarget(uSensor, iTarget, !vCfgSetting.IsSOTarget(uSensor, iTarget));
  so::UpdateSoldOut();
  RefreshGrid();
}

void somatrixpg::ClearAll() {
  vCfgSetting.ClearSOTargets();
  so::UpdateSoldOut();
  RefreshGrid();
}

int somatrixpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    switch (iCode) {
      case notifycode::SHOWN: {
        navtrail::SetTitleId(PHRASE_TITLE);
        // All ten sensors fit in the ten rows, so this scrollbar is hidden.
        m_SensorScroll.SetRange(SENSOR_COUNT, SOMATRIX_ROWS, false);
        m_SensorScroll.SetVisible(false);
        m_TargetScroll.SetRange(TargetCount(), SOMATRIX_COLS, false);
        m_TargetScroll.SetVisible(TargetCount() > SOMATRIX_COLS);
        m_uFirstTarget = 0;
        m_uFirstSensor = 0;
        m_SensorScroll.SetPos(0);
        m_TargetScroll.SetPos(0);
        // Marks this page's own tab again, since the user may have left through the other one.
        m_Tabs.Select(1);
        RefreshTargets();
        RefreshSensors();
        RefreshGrid();
        return 1;
      }
      case notifycode::SOLDOUT:
        RefreshTargets();
        RefreshSensors();
        return 1;
      default:
        return 0;
    }
  }
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 == SOMATRIX_GRID_ID) {
        // The grid packs the cell as column in the upper 16 bits and row in the lower. 0x00030002
        // with a first target of 5 means target index 8 and row 2.
        const uint32_t u = static_cast<uint32_t>(iArg2);
        ToggleTarget(m_uFirstTarget + (u >> 16), m_uFirstSensor + (u & 0xFFFF));
      } else if (iArg1 == SOMATRIX_CLEAR_ID) {
        ClearAll();
      } else if (iArg1 == SOMATRIX_TABS_ID && iArg2 == 0) {
        pages::ShowPage(pageid::SOLDOUT);
      }
      return 0;
    case notifycode::SCROLL:
    case notifycode::SCROLL_DRAG:
      // A negative position would turn into a huge offset once cast to unsigned.
      if (iArg2 < 0) return 0;
      if (iArg1 == SOMATRIX_TARGET_SCROLL_ID) {
        m_uFirstTarget = static_cast<uint32_t>(iArg2);
        RefreshTargets();
        RefreshGrid();
      } else if (iArg1 == SOMATRIX_SENSOR_SCROLL_ID && static_cast<uint32_t>(iArg2) < SENSOR_COUNT) {
        m_uFirstSensor = static_cast<uint32_t>(iArg2);
        RefreshSensors();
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
