// The conditioning page: a QZK valve that was installed, removed or opened
// is run repeatedly to drive out air before it is calibrated. The current
// valve alone or every QZK valve of the machine pours in batches of at most
// four, twelve cycles of six seconds pouring and two resting per batch,
// with a progress bar and the time left; then the calibration page of the
// current valve takes this page's place.
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

class myscrnman;

constexpr int32_t CONDITION_ONE_ID = 1, CONDITION_ALL_ID = 2, CONDITION_SKIP_ID = 3;

class conditionpg : public controlstack {
 public:
  explicit conditionpg(myscrnman* pMan);

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  // States: idle, the two start requests, stopping, next batch, pouring,
  // resting, done.
  enum : int32_t { IDLE, START_ONE, START_ALL, STOPPING, NEXT_BATCH, POURING, RESTING, DONE };
  int32_t GetState() const { return m_iState; }
  const int32_t* GetBatch() const { return m_aiBatch; }
  uint32_t GetTotal() const { return m_uTotal; }
  const controlfill& GetBar() const { return m_bar; }
  const cmnctl::txtlabel& GetTime() const { return m_time; }
  cmnctl::menubtn& GetButton(uint32_t n) { return n == 0 ? m_one : n == 1 ? m_all : m_skip; }

 private:
  void OnShown();
  void ShowProgress(bool bShown);
  void StartRun(bool bAll);
  void NextBatch();
  void ShowRemaining(int64_t iRemaining);
  void Pour();

  cmnctl::txtlabel m_info;
  cmnctl::menubtn m_one;
  cmnctl::menubtn m_all;
  cmnctl::menubtn m_skip;
  controlfill m_frame;
  controlfill m_bar;
  cmnctl::txtlabel m_time;
  int32_t m_iState;
  uint32_t m_uGeneral;
  uint32_t m_uPriority;
  int32_t m_aiBatch[7];
  uint32_t m_uTotal;
  uint32_t m_uBatchesLeft;
  uint32_t m_uCyclesLeft;
  uint32_t m_uPhaseStart;
};
