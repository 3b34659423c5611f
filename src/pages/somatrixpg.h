// The sold-out sensor matrix page: one row per sold-out sensor input, one
// column per valve and the CO2 supply; a tap on a cell wires or unwires
// that sensor and target and the sold-out state follows at once. Headers
// light up while a sensor is active or a target is sold out by one.
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/radio.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "controls/syruptag.h"
#include "pages/cellgrid.h"
#include "pages/page.h"

namespace cmnctl {
class screenman;
}

constexpr uint32_t SOMATRIX_COLS = 14;
constexpr uint32_t SOMATRIX_ROWS = 10;
constexpr int32_t SOMATRIX_TARGET_SCROLL_ID = 1;
constexpr int32_t SOMATRIX_SENSOR_SCROLL_ID = 2;
constexpr int32_t SOMATRIX_GRID_ID = 3;
constexpr int32_t SOMATRIX_CLEAR_ID = 4;
constexpr int32_t SOMATRIX_TABS_ID = 401;
static_assert(SOMATRIX_COLS <= CELLGRID_MAX_COLS && SOMATRIX_ROWS <= CELLGRID_MAX_ROWS, "the grid fits its cells");

// The grid of connections: 50 x 50 cells on a 51-pixel pitch, columns from
// right to left.
class somatrix : public cellgrid {
 public:
  somatrix(control* pParent, uint32_t uId);

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
};

class somatrixpg : public page {
 public:
  explicit somatrixpg(cmnctl::screenman* pMan);
  ~somatrixpg() override;

  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_Stack; }
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;

  somatrix& GetGrid() { return *m_pGrid; }
  syruptag& GetTargetTag(uint32_t k) { return *m_apTargetTag[k]; }
  syruptag& GetSensorTag(uint32_t k) { return *m_apSensorTag[k]; }
  cmnctl::scrollbar& GetTargetScroll() { return m_TargetScroll; }
  cmnctl::radio& GetTabs() { return m_Tabs; }

 private:
  uint32_t TargetCount() const;
  // The target value of a column index: a valve, or the extra target;
  // false beyond the last target.
  bool TargetOf(uint32_t uIndex, int32_t* piTarget) const;
  void RefreshTargets();
  void RefreshSensors();
  void RefreshGrid();
  void ToggleTarget(uint32_t uIndex, uint32_t uSensor);
  void ClearAll();

  pagestack m_Stack;
  syruptag* m_apTargetTag[SOMATRIX_COLS];
  syruptag* m_apSensorTag[SOMATRIX_ROWS];
  somatrix* m_pGrid;
  cmnctl::scrollbar m_SensorScroll;
  cmnctl::scrollbar m_TargetScroll;
  cmnctl::menubtn m_ClearBtn;
  cmnctl::txtlabel m_TaskLabel;
  cmnctl::radio m_Tabs;
  uint32_t m_uFirstTarget;
  uint32_t m_uFirstSensor;
};
