// The maintenance page: every valve of the machine as a tile, twelve at a
// time in rows of four, and one of three tasks on a tapped valve: purge it
// alone (up to four at once, one per controller slot), dispense it with its
// water while its button is held, or open the calibration road its
// technology needs. The solenoid test probes the controller boards; the
// tiles then show each valve's solenoid state.
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/radio.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "pages/valvetile.h"
#include "winman/control.h"

class myscrnman;

constexpr uint32_t SERVICE_TILE_COUNT = 12;
// Ids: tile button t is t.
constexpr int32_t SERVICE_TASK_ID = 100;
constexpr int32_t SERVICE_TEST_ID = 101;
constexpr int32_t SERVICE_SCROLL_ID = 400;

// Tasks of the task radio.
constexpr int32_t SERVICE_PURGE = 0, SERVICE_DISPENSE = 1, SERVICE_CALIBRATE = 2;

class servicepg : public controlstack {
 public:
  explicit servicepg(myscrnman* pMan);
  ~servicepg() override;

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  valvetile& GetTile(uint32_t t) { return *m_apTiles[t]; }
  cmnctl::scrollbar& GetScroll() { return m_scroll; }
  cmnctl::menubtn& GetTest() { return m_test; }
  cmnctl::radio& GetTask() { return m_task; }
  // The valve purging or dispensing on controller slot k, -1 none.
  int32_t GetSlotValve(uint32_t k) const { return m_aiSlot[k]; }

 private:
  void OnShown();
  void OnValveButton(int iCode, int32_t iId);
  void OnTaskSelect(int iCode, uint32_t uOption);
  void OnTestSolenoids(int iCode);
  void RefreshTiles();
  void UpdateButtons();
  void SetTask(int32_t iTask);
  void Purge(int32_t iValve);
  void Calibrate(int32_t iValve);
  solenoidstate SolenoidOf(int32_t iValve) const;
  int32_t First() const { return m_iRow * 4; }
  int32_t SlotOf(int32_t iValve) const;

  cmnctl::radio m_task;
  cmnctl::txtlabel m_caption;
  cmnctl::scrollbar m_scroll;
  cmnctl::menubtn m_test;
  valvetile* m_apTiles[SERVICE_TILE_COUNT];
  int32_t m_iTask;
  int32_t m_iRow;
  uint8_t m_bTesting;
  int32_t m_aiSlot[4];
  int32_t m_iHeld;
};
