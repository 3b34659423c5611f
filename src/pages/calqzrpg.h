// The calibration page of a QZR valve: its three calibration values typed
// in directly (each stored as it is committed), and timed test pours: a
// purge of the valve alone at a given flow rate for a given time, or a
// timed dispense of the valve with its water.
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/numedit.h"
#include "cmnctl/txtlabel.h"
#include "winman/control.h"

class cfgvalve;
class myscrnman;

constexpr int32_t CALQZR_PURGE_ID = 7, CALQZR_DISPENSE_ID = 8, CALQZR_STOP_ID = 9;
constexpr int32_t CALQZR_FLOW_ID = 5, CALQZR_TIMER_ID = 6;

class calqzrpg : public controlstack {
 public:
  explicit calqzrpg(myscrnman* pMan);
  ~calqzrpg() override;

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  cmnctl::numedit& GetCalEdit(uint32_t n) { return *m_apCal[n]; }
  cmnctl::numedit& GetFlowEdit() { return m_flowEdit; }
  cmnctl::numedit& GetTimerEdit() { return m_timerEdit; }
  cmnctl::menubtn& GetPurge() { return m_purge; }
  cmnctl::menubtn& GetDispense() { return m_dispense; }
  int32_t GetWaterValve() const { return m_iWater; }

 private:
  void OnShown();

  myscrnman* m_pMan;
  cmnctl::numedit* m_apCal[3];
  cmnctl::txtlabel m_flowCaption;
  cmnctl::numedit m_flowEdit;
  cmnctl::txtlabel m_flowUnit;
  cmnctl::txtlabel m_timerCaption;
  cmnctl::numedit m_timerEdit;
  cmnctl::txtlabel m_timerUnit;
  cmnctl::txtlabel m_pourCaption;
  cmnctl::menubtn m_purge;
  cmnctl::menubtn m_dispense;
  cmnctl::menubtn m_stop;
  int32_t m_iValve;
  int32_t m_iWater;
  cfgvalve* m_pValve;
  int32_t m_iPhase;
  int32_t m_iRequest;
};
