// The measured-pour part of the calibration page: the technician starts a
// test pour into a graduated cylinder, enters the volume that came out, sees
// the resulting calibration value classified against a legend of expected
// values, and sets it. What the test pour is and how the value follows from
// the volume belong to a pourer; the number format, unit and legend to a
// descriptor. The sub-page never stores the value: it tells its parent with
// EDIT_DONE (its id, 0) and the parent stores it.
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/numedit.h"
#include "cmnctl/txtlabel.h"
#include "controls/scaleimg.h"
#include "winman/control.h"

class myscrnman;

// One line of a legend: a range of expected values and its symbol.
struct calmeaslegend {
  float fLow;
  float fHigh;
  float fNominal;
  uint32_t uPhrase;  // "{1}" is the nominal value
  uint32_t uImageSet;
  uint32_t uImage;
  uint8_t bCatchAll;  // matches any value
};

// How a measured method shows its values.
struct calmeasdesc {
  uint32_t uDecimals;
  uint32_t uUnitPhrase;
  uint32_t uLegendCount;
  const calmeaslegend* pLegend;
};

class calmeasprsubpg : public controlstack {
 public:
  // What differs between the measured methods: the test pour, what the
  // controller reports back, how the pour is judged and the value computed.
  class pourer {
   public:
    virtual ~pourer() {}
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // True while the test pour runs.
    virtual bool Poll() = 0;
    // True when the test pour is unusable; the message is then set.
    virtual bool CheckResult(widestr& wsMessage) = 0;
    // The calibration value for the volume measured, in ml.
    virtual float Compute(float fMl) = 0;
  };

  calmeasprsubpg(myscrnman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r);

  // A new calibration with this pourer, descriptor and current value.
  void Setup(pourer* pPourer, const calmeasdesc* pDesc, float fCurrent);
  // Stops the pourer and forgets it.
  void Stop();
  // The value last set.
  float GetValue() const { return m_fCurrent; }
  // The current value shown (the parent gives back what it stored).
  void SetCurrent(float fValue);

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  float GetNewValue() const { return m_fNew; }
  bool IsPouring() const { return m_bPouring != 0; }
  cmnctl::menubtn& GetStart() { return m_start; }
  cmnctl::menubtn& GetSet() { return m_set; }
  cmnctl::numedit& GetVolume() { return m_volume; }
  const cmnctl::txtlabel& GetMessage() const { return m_message; }
  const cmnctl::txtlabel& GetCurrentLabel() const { return m_current; }
  const cmnctl::txtlabel& GetNewLabel() const { return m_new; }
  const scaleimg& GetCurrentSymbol() const { return m_currentSym; }
  const scaleimg& GetNewSymbol() const { return m_newSym; }
  const cmnctl::txtlabel& GetLegendCaption() const { return m_legendCaption; }
  const cmnctl::txtlabel& GetLegend(uint32_t k) const { return m_aLegend[k]; }
  const scaleimg& GetLegendSymbol(uint32_t k) const { return m_aLegendSym[k]; }

 private:
  void ShowClass(float fValue, scaleimg& symbol);
  void HideEntry();
  void PlaceSymbol(scaleimg& s, int32_t dx, int32_t dy);

  myscrnman* m_pMan;
  uint32_t m_uOrient;
  cmnctl::txtlabel m_instructions;
  cmnctl::menubtn m_start;
  cmnctl::txtlabel m_message;
  cmnctl::txtlabel m_currentCaption;
  cmnctl::txtlabel m_current;
  scaleimg m_currentSym;
  cmnctl::txtlabel m_volumeCaption;
  cmnctl::numedit m_volume;
  cmnctl::txtlabel m_volumeUnit;
  cmnctl::txtlabel m_new;
  scaleimg m_newSym;
  cmnctl::menubtn m_set;
  cmnctl::txtlabel m_legendCaption;
  cmnctl::txtlabel m_aLegend[3];
  scaleimg m_aLegendSym[3];
  int32_t m_iId;
  float m_fCurrent;
  float m_fNew;
  uint8_t m_bPouring;
  pourer* m_pPourer;
  const calmeasdesc* m_pDesc;
};
