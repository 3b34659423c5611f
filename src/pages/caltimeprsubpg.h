// The timed-pour part of the calibration page, for flow-controlled valves
// whose calibration is a flow rate in ml/s. "Flow Rate" shows a message, an
// editable flow rate, or the water flow, ratio and required flow rate of a
// brand or flavour valve; "Timer" pours while a button is held (off) or for
// a set time or volume (on); "Pour" purges the valve alone, dispenses it
// with its water, or stops. An edited flow rate goes to the parent with
// EDIT_DONE (its id, 0); the parent decides whether to store it.
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/numedit.h"
#include "cmnctl/radio.h"
#include "cmnctl/txtlabel.h"
#include "winman/control.h"

class myscrnman;

class caltimeprsubpg : public controlstack {
 public:
  caltimeprsubpg(myscrnman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r);

  // A message only.
  void SetupMessage(int32_t iValve, bool bDispense, uint32_t uPhrase);
  // An editable flow rate (ml/s).
  void SetupFlowRate(int32_t iValve, bool bDispense, uint32_t uPhrase, float fFlowRate, float fWaterFlowRate);
  // A brand or flavour valve: its water's flow and the flow it must match.
  void SetupRatio(int32_t iValve, bool bDispense, int32_t iWaterKind, float fWaterFlowRate, float fRatio);
  // Stops any pour and reports a changed flow rate.
  void Stop();
  // The flow rate in ml/s.
  float GetValue() const { return m_fFlowRate; }

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  cmnctl::numedit& GetFlowEdit() { return m_flowEdit; }
  cmnctl::numedit& GetTimerEdit() { return m_timerEdit; }
  cmnctl::radio& GetTimer() { return m_timer; }
  cmnctl::radio& GetTimerUnit() { return m_timerUnit; }
  cmnctl::menubtn& GetPurge() { return m_purge; }
  cmnctl::menubtn& GetDispense() { return m_dispense; }
  cmnctl::menubtn& GetStop() { return m_stop; }
  const cmnctl::txtlabel& GetLine(uint32_t n) const { return n == 0 ? m_line1 : n == 1 ? m_line2 : m_line3; }

 private:
  void SetupCommon(int32_t iValve, bool bDispense);
  void SetTimerMode(bool bOn);
  void SetTimerRange();
  void SetTimerUnits();
  void CommitFlowRate();
  bool TimerIsVolume() const { return m_timerUnit.GetSelection() == 1; }
  void StartRequest();

  myscrnman* m_pMan;
  cmnctl::txtlabel m_flowCaption;
  cmnctl::txtlabel m_line1;
  cmnctl::txtlabel m_line2;
  cmnctl::txtlabel m_line3;
  cmnctl::numedit m_flowEdit;
  cmnctl::txtlabel m_flowUnit;
  cmnctl::txtlabel m_timerCaption;
  cmnctl::radio m_timer;
  cmnctl::numedit m_timerEdit;
  cmnctl::radio m_timerUnit;
  cmnctl::txtlabel m_pourCaption;
  cmnctl::menubtn m_purge;
  cmnctl::menubtn m_dispense;
  cmnctl::menubtn m_stop;
  int32_t m_iId;
  int32_t m_iValve;
  uint8_t m_bDispense;
  int32_t m_iModulePos;
  float m_fWaterFlowRate;
  float m_fFlowRate;
  // What the flow-rate edit held when it was set up or last committed.
  float m_fShownRate;
  uint8_t m_bEditSuppressed;
  int32_t m_iPhase;
  int32_t m_iRequest;
};
