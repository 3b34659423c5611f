// What the customer's presses do on the customer page: the buttons' clicks,
// holds and releases move the UI state machine, start portion pours at once
// and leave held pours and purges to the tick, which starts each of them
// once per hold. The page owns one and hands it its buttons' notifications,
// the pour-finished and sold-out events and its ticks.
#pragma once

#include <stdint.h>

#include "pages/uibuild.h"
#include "pages/uistate.h"

class uicustomer {
 public:
  // How the running or requested pour was asked for.
  enum : uint32_t { POUR_NONE = 0, POUR_HELD_BUTTON = 5, POUR_HELD_BASE = 6, POUR_HELD_FLAVOR = 7 };
  static constexpr uint32_t PURGE_HOLD_MS = 5000;

  explicit uicustomer(uibuild* pBuild);

  // After every load and every showing: state 1, nothing chosen.
  void Reset();
  // Rows of the keyboard cursor.
  enum : int32_t { ROW_MAIN = 0, ROW_FLAVORS = 1, ROW_SIZES = 2, ROW_NUTRITION = 3, ROW_WATERSEL = 4, ROW_NONE = -1 };
  // A button's CLICK, HOLD or RELEASE (arg2 1: the click that ends a hold).
  // A choice that completes its row (a base chosen, the last flavour that
  // may be added, a water kind chosen) answers that row, so the keyboard
  // cursor moves on to the next one; otherwise ROW_NONE.
  int32_t OnButton(int iCode, int32_t iId, int iArg2);
  void OnPourDone();
  void OnSoldOut();
  // No held pour to start, and the running pour stops.
  void StopPour();
  // The purge check and the start of a requested held pour.
  void Tick();

  const uisel& Sel() const { return m_Sel; }
  uisel& Sel() { return m_Sel; }
  uint32_t GetPourKind() const { return m_uPourKind; }
  bool IsPourRequested() const { return m_bPourRequest; }
  const uikindrec* GetKindRecord(uint32_t uSelection) const;
  bool IsBrandWSoldOut(uint32_t uSelection) const;
  bool IsWaterSelSoldOut(uint32_t k) const;
  // Main item index i (selection i + 1) may be chosen with the flavours and
  // the water choice in force: its valve offers every flavour and the
  // chosen water kind.
  bool IsCompatible(uint32_t i) const;
  // Flavour f may go with the selected base (any flavour without one).
  bool IsFlavorAllowed(uint32_t f) const;
  // After a selection: the brand's own water kind, when the document asks
  // for it, the kind has a choice button and its water has not run out.
  void PresetWaterSel();

 private:
  bool CheckState();
  int32_t OnBaseButton(int iCode, uint32_t s, int iArg2);
  int32_t OnFlavorButton(int iCode, uint32_t f, int iArg2);
  void OnSizeButton(int iCode, uint32_t n);
  void OnPourButton(int iCode);
  void OnCancelButton(int iCode);
  void OnPourHoldButton(int iCode, int iArg2);
  int32_t OnWaterSelButton(int iCode, uint32_t c, int iArg2);
  void EnterPurge();
  // A purge hold let go before its purge started was a tap on its button.
  bool IsPurgeTap() const { return m_Sel.m_uState == 2 && !m_bPurgeStarted; }
  bool StartHeldPour();
  int32_t WaterKindOfSelection() const;
  uint32_t Entry(uint32_t uCol) const { return m_Sel.Entry(uCol); }

  uibuild* m_pBuild;
  uisel m_Sel;
  uint32_t m_uPourKind = POUR_NONE;
  bool m_bPourRequest = false;
  bool m_bPurgeStarted = false;
  uint32_t m_uPurgeStart = 0;
};
