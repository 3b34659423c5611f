/*
 * Expands a compact list of state transitions into a full matrix, then strikes out or redirects
 * entries according to the definition's flags, so that the selection record needs table lookups
 * instead of flag tests. BuildStateTable has to fill the matrix before uisel walks it. Its rules
 * run in sequence on the same cells, and some read what earlier ones left. In uisel, the state,
 * main selection, flavour mask and water choice describe one situation and must change together:
 * methods look up the next state first and leave the record as it was when the entry is 0.
 */
#include "pages/uistate.h"

#include <string.h>

#include <initializer_list>

namespace {

// One row of the base table: its flags and up to ten (column, next state).
struct baserow {
  // Pairs not filled in are zero, and column 0 holds the flags and is no event, so a zero column
  // marks an unused pair. Row 3 already uses all ten.
  uint8_t uState;
  uint8_t uFlags;
  uint8_t aExit[10][2];
};

// States 3 to 6: flavours without a base; 7 to 18: a water button (10 to 12
// pour while held, 13/15/16 portion pours, 14/17/18 free pours); 19 to 30: a
// brand; 31 to 42: a brand taking a water choice; 43 to 57: a water kind
// chosen (43 to 45 without a base); 58 to 60: a water-choice button held.
const baserow BASE[] = {
    {1, 0, {{2, 7}, {4, 10}, {6, 19}, {8, 22}, {10, 31}, {12, 34}, {14, 3}, {18, 5}, {25, 43}}},
    {2, 0, {{5, 1}, {9, 1}, {13, 1}, {19, 1}}},
    {3, 8, {{2, 8}, {4, 11}, {6, 20}, {8, 23}, {10, 32}, {12, 35}, {15, 1}, {16, 4}, {22, 6}, {25, 44}}},
    {4, 16, {{2, 9}, {4, 12}, {6, 21}, {8, 24}, {10, 33}, {12, 36}, {17, 3}, {25, 45}}},
    {5, 8, {{19, 1}}},
    {6, 8, {{23, 3}}},
    {7, 4, {{3, 1}, {14, 8}, {20, 13}, {22, 14}}},
    {8, 12, {{3, 3}, {15, 7}, {16, 9}, {20, 15}, {22, 17}}},
    {9, 20, {{3, 4}, {17, 8}, {20, 16}, {22, 18}}},
    {10, 4, {{5, 1}}},
    {11, 12, {{5, 3}}},
    {12, 20, {{5, 4}}},
    {13, 4, {{21, 7}, {24, 7}}},
    {14, 4, {{23, 7}}},
    {15, 12, {{21, 8}, {24, 8}}},
    {16, 20, {{21, 9}, {24, 9}}},
    {17, 12, {{23, 8}}},
    {18, 20, {{23, 9}}},
    {19, 1, {{7, 1}, {14, 20}, {20, 25}, {22, 26}}},
    {20, 9, {{7, 3}, {15, 19}, {16, 21}, {20, 27}, {22, 29}}},
    {21, 17, {{7, 4}, {17, 20}, {20, 28}, {22, 30}}},
    {22, 1, {{9, 1}}},
    {23, 9, {{9, 3}}},
    {24, 17, {{9, 4}}},
    {25, 1, {{21, 19}, {24, 19}}},
    {26, 1, {{23, 19}}},
    {27, 9, {{21, 20}, {24, 20}}},
    {28, 17, {{21, 21}, {24, 21}}},
    {29, 9, {{23, 20}}},
    {30, 17, {{23, 21}}},
    {31, 2, {{11, 1}, {14, 32}, {20, 37}, {22, 38}, {25, 46}, {27, 58}}},
    {32, 10, {{11, 3}, {15, 31}, {16, 33}, {20, 39}, {22, 41}, {25, 47}, {27, 59}}},
    {33, 18, {{11, 4}, {17, 32}, {20, 40}, {22, 42}, {25, 48}, {27, 60}}},
    {34, 2, {{13, 1}}},
    {35, 10, {{13, 3}}},
    {36, 18, {{13, 4}}},
    {37, 2, {{21, 31}, {24, 31}}},
    {38, 2, {{23, 31}}},
    {39, 10, {{21, 32}, {24, 32}}},
    {40, 18, {{21, 33}, {24, 33}}},
    {41, 10, {{23, 32}}},
    {42, 18, {{23, 33}}},
    {43, 32, {{10, 46}, {12, 49}, {14, 44}, {26, 1}}},
    {44, 40, {{10, 47}, {12, 50}, {15, 43}, {16, 45}, {26, 3}}},
    {45, 48, {{10, 48}, {12, 51}, {17, 44}, {26, 4}}},
    {46, 34, {{11, 43}, {14, 47}, {20, 52}, {22, 53}, {26, 31}}},
    {47, 42, {{11, 44}, {15, 46}, {16, 48}, {20, 54}, {22, 56}, {26, 32}}},
    {48, 50, {{11, 45}, {17, 47}, {20, 55}, {22, 57}, {26, 33}}},
    {49, 34, {{13, 43}}},
    {50, 42, {{13, 44}}},
    {51, 50, {{13, 45}}},
    {52, 34, {{21, 46}, {24, 46}}},
    {53, 34, {{23, 46}}},
    {54, 42, {{21, 47}, {24, 47}}},
    {55, 50, {{21, 48}, {24, 48}}},
    {56, 42, {{23, 47}}},
    {57, 50, {{23, 48}}},
    {58, 34, {{28, 31}}},
    {59, 42, {{28, 32}}},
    {60, 50, {{28, 33}}},
};

// Sets the listed columns to 0 in every row whose flags pass the test.
template <typename T>
void ClearCols(uistatemtx& m, T bRow, std::initializer_list<uint32_t> cols) {
  // The test sees the row's flags, not its number, so a rule covers the pouring states of a kind
  // as well as the resting ones.
  for (uint32_t r = 0; r < UISTATE_ROWS; r++) {
    if (!bRow(m[r][UICOL_FLAGS])) continue;
    for (uint32_t c : cols) m[r][c] = 0;
  }
}

bool Any(uint32_t) { return true; }

bool NeverSoldOut(uint32_t, void*) { return false; }

int32_t PopCount(uint32_t u) { return __builtin_popcount(u); }

}  // namespace

namespace uistate {

// Rules that clear whole columns come before the purge rule, which fills only entries still 0. Run
// earlier, its entries would be wiped or would hide a pour that the flags allow.
void BuildStateTable(uint32_t f, uistatemtx& m) {
  memset(m, 0, sizeof(m));
  for (const baserow& b : BASE) {
    m[b.uState][UICOL_FLAGS] = b.uFlags;
    for (const auto& e : b.aExit)
      if (e[0] != 0) m[b.uState][e[0]] = e[1];
  }
  // No flavour on a base; no flavour added to a flavour.
  if (!(f & UIF_BLEND)) {
    // 0x27 covers the three base flags and the water choice, so state 19 loses its exit to 20
    // while state 1 keeps its exit to 3.
    ClearCols(m, [](uint32_t r) { return (r & 0x27) != 0; }, {UICOL_FLAVOR_FIRST});
    ClearCols(m, [](uint32_t r) { return (r & 0x8) != 0; },
              {UICOL_WATER_SEL, UICOL_WATER_HOLD, UICOL_BRAND_SEL, UICOL_BRAND_HOLD, UICOL_BRANDW_SEL,
               UICOL_BRANDW_HOLD, UICOL_WSEL_SET});
    // The states with several flavours are entered from outside only through this column, so
    // clearing it cuts them all off.
    ClearCols(m, Any, {UICOL_FLAVOR_MORE});
  }
  // A flavour flag without a base flag: states 3 to 6, 44 and 45. Among these the base table has a
  // pour exit only in row 3, by UICOL_POUR_HOLD to state 6.
  auto bFlavorsOnly = [](uint32_t r) { return (r & 0x18) != 0 && (r & 0x7) == 0; };
  if (!(f & UIF_SHOT)) {
    ClearCols(m, bFlavorsOnly, {UICOL_SIZE, UICOL_POUR_HOLD});
    ClearCols(m, Any, {UICOL_FLAVOR_HOLD});
  }
  // One way of pouring a lone flavour is left at most: holding its own button (state 5) or
  // selecting it and holding pour (state 6).
  if (f & UIF_SHOTSELF)
    ClearCols(m, bFlavorsOnly, {UICOL_SIZE, UICOL_POUR_HOLD});
  else
    ClearCols(m, Any, {UICOL_FLAVOR_HOLD});
  // Selecting a flavour makes sense only if it can join a base or be poured by the pour button.
  // With f & 0x6 equal to 0x2 the second holds; with 0x6 the flavour button itself pours, so
  // nothing remains to select.
  if (!(f & UIF_BLEND) && (f & 0x6) != 0x2) ClearCols(m, Any, {UICOL_FLAVOR_FIRST});
  // A base button either selects or pours while held, so one of the two column sets goes.
  if (f & UIF_BRANDSELF)
    ClearCols(m, Any, {UICOL_WATER_SEL, UICOL_BRAND_SEL, UICOL_BRANDW_SEL});
  else
    ClearCols(m, Any, {UICOL_WATER_HOLD, UICOL_BRAND_HOLD, UICOL_BRANDW_HOLD});
  // A flavour only after its base: dropping the base drops the flavours.
  if ((f & 0x1A) == 0x10) {
    // The mask 0x1A means brand first is on, while shots and self-pouring brands are off. State 32
    // then deselects to 1 instead of 3, and state 47, which has a water choice, to 43 instead of
    // 44. Entries of 0 stay refused.
    for (uint32_t r = 0; r < UISTATE_ROWS; r++) {
      uint32_t uRow = m[r][UICOL_FLAGS];
      if ((uRow & 0x7) == 0) {
        m[r][UICOL_FLAVOR_FIRST] = 0;
      } else if (uRow & 0x18) {
        if (m[r][UICOL_BRANDW_DESEL] > 1) m[r][UICOL_BRANDW_DESEL] = (uRow & 0x20) ? 43 : 1;
        if (m[r][UICOL_WATER_DESEL] > 1) m[r][UICOL_WATER_DESEL] = 1;
        if (m[r][UICOL_BRAND_DESEL] > 1) m[r][UICOL_BRAND_DESEL] = 1;
      }
    }
  }
  if (!(f & UIF_WATERSEL)) {
    // States 43 to 60 are entered from the lower ones only through these two columns, so without
    // them no water choice can arise.
    ClearCols(m, Any, {UICOL_WSEL_SET, UICOL_WSEL_HOLD});
  } else {
    if (f & UIF_WATERPOUR) {
      ClearCols(m, Any, {UICOL_WSEL_SET});
    } else {
      ClearCols(m, Any, {UICOL_WSEL_HOLD});
      if (f & UIF_BRANDWATER) {
        // The water choice goes with the brand: deselecting the brand leaves
        // for where the brand's deselection without the choice leads.
        for (uint32_t r = 0; r < UISTATE_ROWS; r++) {
          uint32_t uRow = m[r][UICOL_FLAGS];
          uint32_t uClear = m[r][UICOL_WSEL_CLEAR];
          // State 46 shows the detour: clearing its choice leads to 31, whose deselection leads to
          // 1, so 46 now deselects to 1 instead of 43. The rows read here have no water choice and
          // are not redirected by this loop, so row order does not matter, but the brand-first
          // rule must already have adjusted them.
          if ((uRow & 0x2) && (uRow & 0x20) && m[r][UICOL_BRANDW_DESEL] > 1 && uClear != 0) {
            uint32_t v = m[uClear][UICOL_BRANDW_DESEL];
            m[r][UICOL_BRANDW_DESEL] = v != 0 ? v : 1;
          }
          // Without a brand that takes a choice, none can be set, so states 1, 3 and 4 lose this
          // exit.
          if (!(uRow & 0x2)) m[r][UICOL_WSEL_SET] = 0;
        }
      }
    }
    // As long as no water kind is chosen, such a brand must not pour. State 31 loses its exits to
    // 37 and 38 but keeps those by which a water kind is set or held, as far as the rules above
    // left them.
    if (f & (UIF_WATERIGNORE | UIF_WATERPOUR)) {
      for (uint32_t r = 0; r < UISTATE_ROWS; r++) {
        uint32_t uRow = m[r][UICOL_FLAGS];
        if (uRow & 0x20) continue;
        m[r][UICOL_BRANDW_HOLD] = 0;
        if (uRow & 0x2) m[r][UICOL_SIZE] = m[r][UICOL_POUR_HOLD] = 0;
      }
    }
  }
  if (f & UIF_CANPURGE) {
    // State 2 is left only by releasing the button. A hold that already pours from state 1 keeps
    // its meaning, because only empty entries are filled.
    if (m[1][UICOL_BRAND_HOLD] == 0) m[1][UICOL_BRAND_HOLD] = 2;
    if (m[1][UICOL_BRANDW_HOLD] == 0) m[1][UICOL_BRANDW_HOLD] = 2;
    if (m[1][UICOL_FLAVOR_HOLD] == 0 && (f & (UIF_BLEND | UIF_SHOT))) m[1][UICOL_FLAVOR_HOLD] = 2;
  }
}

// All four columns are UICOL_NONE, which is 0 in each row, so any event of this kind is refused
// without a special test.
const uikindrec KIND_NONE = {NeverSoldOut, 0, 1, 1, 1, 1};
// A null sold-out test makes Advance skip the check for this kind.
const uikindrec KIND_WATER = {nullptr, UISTATE_WATER, 2, 3, 4, 5};
const uikindrec KIND_BRAND = {nullptr, UISTATE_BRAND, 6, 7, 8, 9};
const uikindrec KIND_BRANDW = {nullptr, UISTATE_BRANDW, 10, 11, 12, 13};

// Choices 1 and 2 swap with kinds 2 and 1: choice 1 is kind 2, and ChoiceOfWaterKind(2) gives 1
// again. The two tables must stay inverse to each other. An index out of range gives -1.
int32_t WaterKindOfChoice(uint32_t k) {
  static const int32_t KINDS[WATERSEL_CNT] = {0, 2, 1};
  return k < WATERSEL_CNT ? KINDS[k] : -1;
}

uint32_t ChoiceOfWaterKind(int32_t iKind) {
  static const uint32_t CHOICES[4] = {0, 2, 1, 4};
  return iKind >= 0 && iKind < 4 ? CHOICES[iKind] : 4;
}

}  // namespace uistate

// Out-of-range input reads as a refusal. Row 0 is all zero, so a refused state can be passed
// straight into a second lookup, as Select does.
uint32_t uisel::Entry(uint32_t uState, uint32_t uCol) const {
  if (m_pMtx == nullptr || uState >= UISTATE_ROWS || uCol >= UISTATE_COLS) return 0;
  return m_pMtx[uState][uCol];
}

// The result is never null, so callers use its columns unchecked.
const uikindrec* uisel::Kind(uint32_t uSelection) const {
  if (uSelection == 0 || m_Hooks.pfnKind == nullptr) return &uistate::KIND_NONE;
  const uikindrec* p = m_Hooks.pfnKind(uSelection, m_Hooks.pCtx);
  return p != nullptr ? p : &uistate::KIND_NONE;
}

void uisel::Reset() {
  m_uSelection = 0;
  m_uState = 1;
  m_uFlavorMask = 0;
  m_uWaterSel = 0;
  m_bWaterSelExplicit = false;
}

// The target state's flags decide what survives: from 20 to 3 the flavour stays, from 20 to 1 the
// mask is emptied.
bool uisel::Deselect(bool bWaterFollowUp) {
  uint32_t v = Entry(Kind(m_uSelection)->uDeselect);
  if (v == 0) return false;
  m_uSelection = 0;
  if (!(Flags(v) & 0x18)) m_uFlavorMask = 0;
  if (!(Flags(v) & UISTATE_WSEL)) {
    m_uWaterSel = 0;
    m_bWaterSelExplicit = false;
    m_uState = v;
    return true;
  }
  m_uState = v;
  // A water choice that was not made explicitly goes with its brand: state 46 first drops to 43,
  // then on to 1. An explicit one stays in 43.
  if (bWaterFollowUp && m_uWaterSel != 0 && !m_bWaterSelExplicit && Entry(v, UICOL_WSEL_CLEAR) != 0) {
    m_uWaterSel = 0;
    m_bWaterSelExplicit = false;
    m_uState = Entry(v, UICOL_WSEL_CLEAR);
  }
  return true;
}

bool uisel::Select(uint32_t s) {
  const uikindrec* pNew = Kind(s);
  if (m_uSelection == 0) {
    if (s == 0) return false;
    uint32_t v = Entry(pNew->uSelect);
    if (v == 0) return false;
    m_uSelection = s;
    m_uState = v;
  } else if (s == 0) {
    return Deselect(true);
  } else {
    // Changing the selection runs through the state between the two: from 20, a water button goes
    // by 3 to 8 and keeps the flavour. Both steps are looked up before anything is written, so a
    // refusal leaves the old selection whole.
    uint32_t v = Entry(Kind(m_uSelection)->uDeselect);
    uint32_t u = Entry(v, pNew->uSelect);
    if (v == 0 || u == 0) return false;
    m_uSelection = s;
    if (!(Flags(v) & 0x18)) m_uFlavorMask = 0;
    if (!(Flags(v) & UISTATE_WSEL)) {
      m_uWaterSel = 0;
      m_bWaterSelExplicit = false;
    }
    m_uState = u;
  }
  // The hook runs after the new selection and state are in place; a deselection has returned
  // before this.
  if (m_Hooks.pfnPresetWaterSel != nullptr) m_Hooks.pfnPresetWaterSel(m_Hooks.pCtx);
  return true;
}

bool uisel::TakeFlavorColumn(uint32_t uCol, uint32_t uMask) {
  uint32_t v = Entry(uCol);
  if (v == 0) return false;
  m_uFlavorMask = uMask;
  m_uState = v;
  return true;
}

// The argument is the whole new mask, not a change to it. The column depends on how many flavours
// were set and how many will be.
bool uisel::SetFlavorMask(uint32_t m) {
  int32_t n = PopCount(m);
  int32_t o = PopCount(m_uFlavorMask);
  if (n > static_cast<int32_t>(m_uMaxFlavorSel)) return false;
  if (o == 1) {
    if (m == 0) return TakeFlavorColumn(UICOL_FLAVOR_NONE, 0);
    if (n == 1) {
      // Swapping one flavour for another keeps the state, but is allowed only where the flavour
      // could also be dropped. State 27, a portion pour, has no such exit and refuses.
      if (Entry(UICOL_FLAVOR_NONE) == 0) return false;
      m_uFlavorMask = m;
      return true;
    }
    return TakeFlavorColumn(UICOL_FLAVOR_MORE, m);
  }
  if (o == 0) {
    if (n == 1) return TakeFlavorColumn(UICOL_FLAVOR_FIRST, m);
    if (n >= 2) return TakeFlavorColumn(UICOL_FLAVOR_MORE, m);
    return false;
  }
  // Base rows with several flavours have no exit to none, so there an empty mask falls through to
  // the final refusal.
  if (m == 0 && Entry(UICOL_FLAVOR_NONE) != 0) return TakeFlavorColumn(UICOL_FLAVOR_NONE, 0);
  if (n == 1) return TakeFlavorColumn(UICOL_FLAVOR_ONE, m);
  if (n >= 2) {
    if (Entry(UICOL_FLAVOR_ONE) == 0) return false;
    m_uFlavorMask = m;
    return true;
  }
  return false;
}

// Each step asks for its exit in the state the previous step left, so a pouring state without that
// exit keeps its items even when they have run out.
bool uisel::Advance() {
  if (!IsValidState()) return false;
  if (m_uSelection != 0) {
    const uikindrec* pCur = Kind(m_uSelection);
    if (Entry(pCur->uDeselect) != 0 && pCur->pfnSoldOut != nullptr &&
        pCur->pfnSoldOut(m_uSelection, m_Hooks.pCtx))
      Deselect(false);
  }
  auto bFlavorOut = [this](uint32_t i) {
    return m_Hooks.pfnFlavorSoldOut != nullptr && m_Hooks.pfnFlavorSoldOut(i, m_Hooks.pCtx);
  };
  if (Entry(UICOL_FLAVOR_ONE) != 0 && m_uFlavorMask != 0) {
    // Stops at one flavour, sold out or not, because the next block judges the last one. In state
    // 21 with flavours 1 and 2 both out, 1 goes here (state 20) and 2 below (state 19).
    for (uint32_t i = 0; i < 32 && PopCount(m_uFlavorMask) >= 2; i++)
      if ((m_uFlavorMask & (1u << i)) && bFlavorOut(i)) m_uFlavorMask &= ~(1u << i);
    if (PopCount(m_uFlavorMask) < 2) m_uState = Entry(UICOL_FLAVOR_ONE);
  }
  if (Entry(UICOL_FLAVOR_NONE) != 0 && m_uFlavorMask != 0) {
    for (uint32_t i = 0; i < 32; i++)
      if ((m_uFlavorMask & (1u << i)) && bFlavorOut(i)) m_uFlavorMask &= ~(1u << i);
    if (m_uFlavorMask == 0) m_uState = Entry(UICOL_FLAVOR_NONE);
  }
  // The stored choice counts from 1, the hook from 0.
  if (m_uWaterSel != 0 && Entry(UICOL_WSEL_CLEAR) != 0 && m_Hooks.pfnWaterSelSoldOut != nullptr &&
      m_Hooks.pfnWaterSelSoldOut(m_uWaterSel - 1, m_Hooks.pCtx)) {
    uint32_t v = Entry(UICOL_WSEL_CLEAR);
    m_uWaterSel = 0;
    m_bWaterSelExplicit = false;
    m_uState = v;
  }
  return true;
}

// True means there was something to drop, not that all of it went: a state that is pouring can
// refuse.
bool uisel::ClearSelections() {
  if (m_uSelection == 0 && m_uFlavorMask == 0 && m_uWaterSel == 0) return false;
  if (m_uSelection != 0) Deselect(false);
  if (m_uFlavorMask != 0) {
    // Several flavours leave in two steps, for example 4 to 3 and then 3 to 1; the second lookup
    // already uses the state set by the first.
    if (Entry(UICOL_FLAVOR_ONE) != 0) m_uState = Entry(UICOL_FLAVOR_ONE);
    if (Entry(UICOL_FLAVOR_NONE) != 0) {
      m_uState = Entry(UICOL_FLAVOR_NONE);
      m_uFlavorMask = 0;
    }
  }
  if (m_uWaterSel != 0 && Entry(UICOL_WSEL_CLEAR) != 0) {
    m_uState = Entry(UICOL_WSEL_CLEAR);
    m_uWaterSel = 0;
    m_bWaterSelExplicit = false;
  }
  return true;
}
