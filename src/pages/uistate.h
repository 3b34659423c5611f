// The customer page's UI state machine: one table whose rows are the UI
// states 1 to 60 and whose columns are the customer's events, built from a
// fixed base table and the UI flags of the UI definition; an entry is the
// next state and 0 refuses the event. The selection record walks it: a main
// selection (0 none, 1 to W a water button, W + 1 to W + B a brand), the
// flavour mask and the water choice.
#pragma once

#include <stdint.h>

// UI flags, read from the UI definition.
enum : uint32_t {
  UIF_BLEND = 0x1,         // flavours may be added to a brand or water
  UIF_SHOT = 0x2,          // a flavour may be poured on its own
  UIF_SHOTSELF = 0x4,      // a shot pours while its flavour button is held
  UIF_BRANDSELF = 0x8,     // brand and water buttons pour while held
  UIF_BRANDFIRST = 0x10,   // a flavour only after the brand
  UIF_CANPURGE = 0x20,     // a 5 s hold on a brand or flavour purges it
  UIF_WATERSEL = 0x40,     // a water kind can be chosen for some brands
  UIF_BRANDWATER = 0x80,   // the water choice goes with the brand
  UIF_WATERIGNORE = 0x100, // a water kind must be chosen before pouring
  UIF_WATERSELECT = 0x200, // the brand's own water kind is preselected
  UIF_WATERPOUR = 0x800,   // water-choice buttons pour while held
};

// State flags: column 0 of a row.
enum : uint32_t {
  UISTATE_BRAND = 0x1,
  UISTATE_BRANDW = 0x2,
  UISTATE_WATER = 0x4,
  UISTATE_FLAVOR = 0x8,
  UISTATE_FLAVORS = 0x10,
  UISTATE_WSEL = 0x20,
};

// Event columns.
enum : uint32_t {
  UICOL_FLAGS = 0,
  UICOL_NONE = 1,
  UICOL_WATER_SEL = 2,
  UICOL_WATER_DESEL = 3,
  UICOL_WATER_HOLD = 4,
  UICOL_WATER_REL = 5,
  UICOL_BRAND_SEL = 6,
  UICOL_BRAND_DESEL = 7,
  UICOL_BRAND_HOLD = 8,
  UICOL_BRAND_REL = 9,
  UICOL_BRANDW_SEL = 10,
  UICOL_BRANDW_DESEL = 11,
  UICOL_BRANDW_HOLD = 12,
  UICOL_BRANDW_REL = 13,
  UICOL_FLAVOR_FIRST = 14,
  UICOL_FLAVOR_NONE = 15,
  UICOL_FLAVOR_MORE = 16,
  UICOL_FLAVOR_ONE = 17,
  UICOL_FLAVOR_HOLD = 18,
  UICOL_FLAVOR_REL = 19,
  UICOL_SIZE = 20,
  UICOL_POUR_DONE = 21,
  UICOL_POUR_HOLD = 22,
  UICOL_POUR_REL = 23,
  UICOL_CANCEL = 24,
  UICOL_WSEL_SET = 25,
  UICOL_WSEL_CLEAR = 26,
  UICOL_WSEL_HOLD = 27,
  UICOL_WSEL_REL = 28,
};

constexpr uint32_t UISTATE_ROWS = 61;  // row 0 unused
constexpr uint32_t UISTATE_COLS = 29;
constexpr uint32_t UISTATE_MAX = 60;
constexpr uint32_t WATERSEL_CNT = 3;

using uistatemtx = uint32_t[UISTATE_ROWS][UISTATE_COLS];

// What kind of button a main selection is: its sold-out test, its state flag
// and its four columns (select, deselect, hold, release).
struct uikindrec {
  bool (*pfnSoldOut)(uint32_t uSelection, void* pCtx);
  uint32_t uKind;
  uint32_t uSelect;
  uint32_t uDeselect;
  uint32_t uHold;
  uint32_t uRelease;
};

namespace uistate {

// Clears the table, writes the base table and applies the flag rules.
void BuildStateTable(uint32_t uFlags, uistatemtx& mtx);

// The four kind records: none, water, brand, brand with water choice. The
// sold-out tests go to the record's owner through the selection's hooks.
extern const uikindrec KIND_NONE;
extern const uikindrec KIND_WATER;
extern const uikindrec KIND_BRAND;
extern const uikindrec KIND_BRANDW;

// Choice index k (0 to 2) to water kind, and water kind (0 to 3) back; a
// kind without a choice button maps to 4.
int32_t WaterKindOfChoice(uint32_t k);
uint32_t ChoiceOfWaterKind(int32_t iKind);

}  // namespace uistate

// The customer's current selection over a state table. The owner answers
// what the table cannot know: the kind of a selection, whether a flavour or
// a water choice has run out, and the water preselection after a selection.
struct uiselhooks {
  const uikindrec* (*pfnKind)(uint32_t uSelection, void* pCtx);
  bool (*pfnFlavorSoldOut)(uint32_t uFlavor, void* pCtx);
  bool (*pfnWaterSelSoldOut)(uint32_t k, void* pCtx);
  void (*pfnPresetWaterSel)(void* pCtx);
  void* pCtx;
};

struct uisel {
  const uint32_t (*m_pMtx)[UISTATE_COLS];
  uiselhooks m_Hooks;
  uint32_t m_uState;
  uint32_t m_uSelection;
  uint32_t m_uWaterSel;  // 0, or choice 1 to 3
  bool m_bWaterSelExplicit;
  uint32_t m_uFlavorMask;
  uint32_t m_uMaxFlavorSel;

  uint32_t Entry(uint32_t uState, uint32_t uCol) const;
  uint32_t Entry(uint32_t uCol) const { return Entry(m_uState, uCol); }
  uint32_t Flags(uint32_t uState) const { return Entry(uState, UICOL_FLAGS); }
  const uikindrec* Kind(uint32_t uSelection) const;

  // Back to state 1 with nothing chosen.
  void Reset();
  // Selects main item s (1 to W + B), or with 0 deselects the current one.
  bool Select(uint32_t s);
  bool SetFlavorMask(uint32_t uMask);
  // Re-checks the state after sold-out changes and finished pours; false
  // when the state was invalid and had to be reset.
  bool Advance();
  // Drops the selection, the flavours and the water choice as far as the
  // table allows; false when there was nothing to drop.
  bool ClearSelections();
  bool IsValidState() const { return m_uState >= 1 && m_uState <= UISTATE_MAX; }

 private:
  // Deselect through the current kind's column; the water-choice follow-up
  // of a customer's deselection only when asked.
  bool Deselect(bool bWaterFollowUp);
  bool TakeFlavorColumn(uint32_t uCol, uint32_t uMask);
};
