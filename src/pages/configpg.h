// The valve matrix: every valve of the machine as a tile, twelve at a time
// in rows of four, and one of three tasks: "Configure" opens the brand or
// flavour of a valve, "Valve Type" its function and technology, and "Water
// Btns" lets the technician drag the soda and water badges onto water
// valves to choose what the customer screen's two water buttons pour. A
// drop-down beside the tiles switches between the ice and no-ice ratios.
#pragma once

#include <stdint.h>

#include "cmnctl/dropradio.h"
#include "cmnctl/radio.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "pages/valvetile.h"
#include "winman/control.h"

class cfgvalve;
class drag;
class myscrnman;
class token;

constexpr uint32_t CONFIG_TILE_COUNT = 12;
// Ids: tile button t is t; drag layer k of water button k is 400 + k.
constexpr int32_t CONFIG_TASK_ID = 100;
constexpr int32_t CONFIG_RATIO_ID = 101;
constexpr int32_t CONFIG_SCROLL_ID = 400;
constexpr int32_t CONFIG_DRAG_ID = 400;

// Tasks of the task radio.
constexpr int32_t CONFIG_CONFIGURE = 0, CONFIG_VALVE_TYPE = 1, CONFIG_WATER_BTNS = 2;
// Water buttons: the soda badge and the water badge.
constexpr uint32_t CONFIG_SODA = 0, CONFIG_WATER = 1;

class configpg : public controlstack {
 public:
  explicit configpg(myscrnman* pMan);
  ~configpg() override;

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  virtual void OnShown();
  virtual void OnValveButton(control* pSender, int iCode, int32_t iId, int iArg2);
  virtual void OnTaskSelect(control* pSender, int iCode, int32_t iId, int iOption);
  virtual void OnRatioMode(control* pSender, int iCode, int32_t iId, int iOption);

  valvetile& GetTile(uint32_t t) { return *m_apTiles[t]; }
  cmnctl::radio& GetTask() { return m_task; }
  cmnctl::scrollbar& GetScroll() { return m_scroll; }
  cmnctl::dropradio& GetRatioMode() { return m_ratioMode; }
  drag& GetDrag(uint32_t k) { return *m_apDrag[k]; }
  token& GetPageBadge(uint32_t k) { return *m_apPageBadge[k]; }
  const cmnctl::txtlabel& GetWaterName(uint32_t k) const { return *m_apName[k]; }

 private:
  void SetTask(int32_t iTask);
  void RefreshTiles();
  void FillTile(uint32_t t, const cfgvalve* pValve, const widestr& wsPhysical);
  void ShowTile(uint32_t t, bool bVisible);
  void LayoutTile(uint32_t t, int32_t x, int32_t y);
  void UpdateButtons();
  void ShowWaterButton(uint32_t k, int32_t iValve);
  void PlaceWaterToken(uint32_t k, int32_t iBox);
  void OnDrop(int32_t iId, int32_t iBox);
  // The drop box of the tile showing the valve, -1 when no tile shows it.
  int32_t BoxOfValve(int32_t iValve) const;
  int32_t First() const { return m_iRow * 4; }

  cmnctl::radio m_task;
  cmnctl::txtlabel m_taskCaption;
  cmnctl::scrollbar m_scroll;
  cmnctl::txtlabel m_ratioCaption;
  cmnctl::dropradio m_ratioMode;
  cmnctl::txtlabel m_dragCaption;
  cmnctl::txtlabel m_waterCaption;
  cmnctl::txtlabel m_sodaCaption;
  valvetile* m_apTiles[CONFIG_TILE_COUNT];
  drag* m_apDrag[2];
  token* m_apBadge[2];
  token* m_apPageBadge[2];
  cmnctl::txtlabel* m_apName[2];
  int32_t m_iTask;
  int32_t m_iRow;
  int32_t m_bPending;
  int32_t m_iCountdown;
  int32_t m_iPendingButton;
  int32_t m_iPendingValve;
};
