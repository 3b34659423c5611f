// The configuration page of the current brand or flavour valve: the brand
// or flavour it pours, picked from a paged grid of thumbnails grouped by
// category, the water kind of a brand valve and the mixing ratio (n:1),
// typed or taken from the syrup's no-ice or ice ratio. Every choice reaches
// the valve record at once. Thumbnails load in the background, one at a
// time, while the user is idle.
#pragma once

#include <stdint.h>

#include "cmnctl/dropradio.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/numedit.h"
#include "cmnctl/radio.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "controls/smallcontrols.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

class cfgvalve;
struct cfgsyrupcat;
class cfgsyrupdb;
class myscrnman;

constexpr uint32_t VCONF_CELL_COUNT = 16;
// Ids: cell i is i.
constexpr int32_t VCONF_WATER_ID = 100, VCONF_RATIO_ID = 101, VCONF_NO_ICE_ID = 102, VCONF_ICE_ID = 103,
                  VCONF_WATER_AREA_ID = 104, VCONF_SCROLL_ID = 200, VCONF_CATEGORY_ID = 203;

class vconfpg : public controlstack {
 public:
  explicit vconfpg(myscrnman* pMan);
  // Waits for a thumbnail still loading into the page.
  ~vconfpg() override;

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  controlstack& GetPanel() { return m_panel; }
  bool IsPanelHidden() const { return m_bPanelHidden != 0; }
  cmnctl::dropradio& GetWater() { return m_water; }
  cmnctl::numedit& GetRatio() { return m_ratio; }
  cmnctl::menubtn& GetNoIce() { return m_noIce; }
  cmnctl::menubtn& GetIce() { return m_ice; }
  cmnctl::scrollbar& GetScroll() { return m_scroll; }
  cmnctl::radio& GetCategory() { return m_category; }
  const cmnctl::txtlabel& GetName() const { return m_name; }
  const cmnctl::txtlabel& GetCellLabel(uint32_t i) const { return *m_apLabel[i]; }
  const controlsprite& GetCellImage(uint32_t i) const { return *m_apImage[i]; }
  const clicknet& GetCellArea(uint32_t i) const { return *m_apArea[i]; }
  // The syrup canvas i holds (16 the valve image), -1 the placeholder.
  int32_t GetLoaded(uint32_t i) const { return m_aiLoaded[i]; }
  int32_t GetWanted(uint32_t i) const { return m_aiWanted[i]; }
  int32_t GetPendingSyrup() const { return m_iPendingSyrup; }

 private:
  void OnShown();
  void ShowControls(bool bWater, bool bRatio);
  void ShowValveSyrup(int32_t iSyrup);
  void FillCells(uint32_t uRow);
  void SetPlaceholder(uint32_t i);
  void TakeCanvas(uint32_t i, uint32_t uFrom);
  void RestorePanel(bool bRefreshRatio);
  void TakeStandardRatio(uint32_t uSet);
  void SetRatioButtons(int32_t iSyrup);
  void ReceiveImage();
  void RequestNext();
  cfgsyrupdb& Db() const;

  myscrnman* m_pMan;
  controlsprite m_valveImage;
  cmnctl::txtlabel m_name;
  cmnctl::txtlabel m_waterCaption;
  cmnctl::dropradio m_water;
  clicknet m_waterArea;
  cmnctl::txtlabel m_ratioCaption;
  cmnctl::numedit m_ratio;
  cmnctl::txtlabel m_ratioUnit;
  cmnctl::menubtn m_noIce;
  cmnctl::menubtn m_ice;
  controlstack m_panel;
  cmnctl::txtlabel m_panelTitle;
  controlfill m_panelBack;
  cmnctl::scrollbar m_scroll;
  cmnctl::radio m_category;
  controlsprite* m_apImage[VCONF_CELL_COUNT];
  cmnctl::txtlabel* m_apLabel[VCONF_CELL_COUNT];
  clicknet* m_apArea[VCONF_CELL_COUNT];
  // Canvases 0 to 15 of the cells, 16 of the valve image.
  gfxdc m_aCanvas[VCONF_CELL_COUNT + 1];
  gfxdc m_received;
  int32_t m_aiLoaded[VCONF_CELL_COUNT + 1];
  int32_t m_aiWanted[VCONF_CELL_COUNT + 1];
  int32_t m_aiKinds[4];
  uint32_t m_uKinds;
  uint8_t m_bPanelHidden;
  uint8_t m_bBrand;
  cfgvalve* m_pValve;
  uint32_t m_uCatCount;
  uint32_t m_uRow;
  cfgsyrupcat* m_pCat;
  imgrequest m_request;
  int32_t m_iPendingSyrup;
};
