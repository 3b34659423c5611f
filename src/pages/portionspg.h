// The portions page: the four cup sizes the customer page pours (small,
// medium, large, extra large), each with its pour volume, settle time and
// top-off volume typed on the numeric keypad, or disabled. Every value is
// written to the settings as it is committed; the keypad's accept key walks
// pour, settle and top-off of one size and on to the next enabled size.
#pragma once

#include <stdint.h>

#include "cfgsetting.h"
#include "cmnctl/numedit.h"
#include "winman/control.h"

class myscrnman;
namespace cmnctl {
class screenman;
}

constexpr uint32_t PORTION_SIZES = 4;
constexpr uint32_t PORTION_STEPS = 3;  // 0 pour, 1 settle, 2 top-off (the edit's id)
constexpr uint32_t PORTION_DISABLE_KEY = 3;

// One size: its cup, the three step icons and the three edits; closed,
// open (its editor has the keypad) or disabled.
class portionpgsub : public control {
 public:
  portionpgsub(cmnctl::screenman* pMan, controlstack* pParent, uint32_t uSize);
  ~portionpgsub() override;

  void Load();
  void SetOpen(bool bOpen);
  bool IsOpen() const { return m_bOpen != 0; }
  bool IsDisabled() const { return m_bDisabled != 0; }
  cmnctl::numedit& GetEdit(uint32_t uStep) { return *m_apEdit[uStep]; }

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

 private:
  // The stored quantity of a step: what its edit shows, in ml or seconds.
  float Stored(uint32_t uStep);
  // Settle needs a pour, top-off a pour and a settle time.
  void EnableDependentSteps();
  void CollapseAll();
  void TellTapped();

  cmnctl::screenman* m_pScreenMan;
  uint32_t m_uSize;
  uint8_t m_bOpen;
  uint8_t m_bDisabled;
  cmnctl::numedit* m_apEdit[PORTION_STEPS];
  const cfgunitvol* m_apUnit[PORTION_STEPS];
};

class portionspg : public controlstack {
 public:
  explicit portionspg(cmnctl::screenman* pMan);
  ~portionspg() override;

  portionpgsub& GetSub(uint32_t uSize) { return *m_apSub[uSize]; }
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

 private:
  cmnctl::screenman* m_pScreenMan;
  portionpgsub* m_apSub[PORTION_SIZES];
};
