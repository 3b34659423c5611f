// The calibration page of the current valve. FCV valves are calibrated by
// timed pours (the flow rate in ml/s, entered for water and premix valves,
// shown as a target for brand and flavour valves) and, with a flow meter,
// by a measured pour of the meter; QZK valves by a measured pour of their
// module. Values reach the valve's calibration only from here.
#pragma once

#include <stdint.h>

#include "cmnctl/radio.h"
#include "pages/calmeasprsubpg.h"
#include "pages/caltimeprsubpg.h"
#include "pages/page.h"

class cfgvalve;
struct cfgmodelvalve;
class myscrnman;

// Modes: none, timed (FCV flow rate), measured (QZK module), measured (the
// flow meter of an FCV valve).
constexpr int32_t CAL_NONE = 0, CAL_TIMED = 1, CAL_MODULE = 2, CAL_METER = 3;
constexpr int32_t CAL_METHOD_ID = 1, CAL_TIMED_ID = 5, CAL_MEASURED_ID = 6;

class calpg : public page {
 public:
  explicit calpg(myscrnman* pMan);
  ~calpg() override;

  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_root; }
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;

  int32_t GetMode() const { return m_iMode; }
  bool GetSaveFlag() const { return m_bSave != 0; }
  caltimeprsubpg& GetTimed() { return m_timed; }
  calmeasprsubpg& GetMeasured() { return m_measured; }
  cmnctl::radio& GetMethod() { return m_method; }

 private:
  void Setup();
  bool SetupTimed();
  void OnMethod(uint32_t uOption);
  void ShowMode();
  void StoreMeasured();

  pagestack m_root;
  caltimeprsubpg m_timed;
  calmeasprsubpg m_measured;
  cmnctl::radio m_method;
  int32_t m_iValve;
  int32_t m_iMode;
  uint8_t m_bSave;
  const cfgmodelvalve* m_pModel;
  cfgvalve* m_pValve;
};
