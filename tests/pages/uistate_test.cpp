#include "pages/uistate.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <initializer_list>

#include <string>
#include <vector>

namespace {

// The base table written down again as text, "column>next" per exit.
const char* const BASE_TEXT[] = {
    "", "0 | 2>7 4>10 6>19 8>22 10>31 12>34 14>3 18>5 25>43", "0 | 5>1 9>1 13>1 19>1",
    "8 | 2>8 4>11 6>20 8>23 10>32 12>35 15>1 16>4 22>6 25>44", "16 | 2>9 4>12 6>21 8>24 10>33 12>36 17>3 25>45",
    "8 | 19>1", "8 | 23>3", "4 | 3>1 14>8 20>13 22>14", "12 | 3>3 15>7 16>9 20>15 22>17",
    "20 | 3>4 17>8 20>16 22>18", "4 | 5>1", "12 | 5>3", "20 | 5>4", "4 | 21>7 24>7", "4 | 23>7",
    "12 | 21>8 24>8", "20 | 21>9 24>9", "12 | 23>8", "20 | 23>9", "1 | 7>1 14>20 20>25 22>26",
    "9 | 7>3 15>19 16>21 20>27 22>29", "17 | 7>4 17>20 20>28 22>30", "1 | 9>1", "9 | 9>3", "17 | 9>4",
    "1 | 21>19 24>19", "1 | 23>19", "9 | 21>20 24>20", "17 | 21>21 24>21", "9 | 23>20", "17 | 23>21",
    "2 | 11>1 14>32 20>37 22>38 25>46 27>58", "10 | 11>3 15>31 16>33 20>39 22>41 25>47 27>59",
    "18 | 11>4 17>32 20>40 22>42 25>48 27>60", "2 | 13>1", "10 | 13>3", "18 | 13>4", "2 | 21>31 24>31",
    "2 | 23>31", "10 | 21>32 24>32", "18 | 21>33 24>33", "10 | 23>32", "18 | 23>33",
    "32 | 10>46 12>49 14>44 26>1", "40 | 10>47 12>50 15>43 16>45 26>3", "48 | 10>48 12>51 17>44 26>4",
    "34 | 11>43 14>47 20>52 22>53 26>31", "42 | 11>44 15>46 16>48 20>54 22>56 26>32",
    "50 | 11>45 17>47 20>55 22>57 26>33", "34 | 13>43", "42 | 13>44", "50 | 13>45", "34 | 21>46 24>46",
    "34 | 23>46", "42 | 21>47 24>47", "50 | 21>48 24>48", "42 | 23>47", "50 | 23>48", "34 | 28>31",
    "42 | 28>32", "50 | 28>33"};

uint32_t Base(uint32_t r, uint32_t c) {
  const char* p = BASE_TEXT[r];
  if (*p == 0) return 0;
  char* pEnd;
  uint32_t uFlags = strtoul(p, &pEnd, 10);
  if (c == 0) return uFlags;
  p = pEnd + 3;
  while (*p) {
    uint32_t uCol = strtoul(p, &pEnd, 10);
    uint32_t uNext = strtoul(pEnd + 1, &pEnd, 10);
    if (uCol == c) return uNext;
    p = *pEnd ? pEnd + 1 : pEnd;
  }
  return 0;
}

bool In(uint32_t c, std::initializer_list<uint32_t> l) {
  for (uint32_t x : l)
    if (x == c) return true;
  return false;
}

// One entry worked out on its own from the base entry and the flags, each
// rule read as a condition on that one cell.
uint32_t Expected(uint32_t f, uint32_t r, uint32_t c) {
  uint32_t rf = Base(r, 0);
  if (c == 0) return rf;
  uint32_t v = Base(r, c);
  bool bFlavOnly = (rf & 0x18) && !(rf & 0x7);
  if (!(f & 0x1) && ((c == 14 && (rf & 0x27)) || ((rf & 8) && In(c, {2, 4, 6, 8, 10, 12, 25})) || c == 16)) v = 0;
  if (!(f & 0x2) && ((bFlavOnly && In(c, {20, 22})) || c == 18)) v = 0;
  if ((f & 0x4) ? (bFlavOnly && In(c, {20, 22})) : c == 18) v = 0;
  if (!(f & 0x1) && (f & 0x6) != 0x2 && c == 14) v = 0;
  if ((f & 0x8) ? In(c, {2, 6, 10}) : In(c, {4, 8, 12})) v = 0;
  if ((f & 0x1A) == 0x10) {
    if (!(rf & 0x7)) {
      if (c == 14) v = 0;
    } else if (rf & 0x18) {
      if (c == 11 && v > 1) v = (rf & 0x20) ? 43 : 1;
      if ((c == 3 || c == 7) && v > 1) v = 1;
    }
  }
  if (!(f & 0x40)) {
    if (In(c, {25, 27})) v = 0;
  } else {
    if (f & 0x800) {
      if (c == 25) v = 0;
    } else {
      if (c == 27) v = 0;
      if (f & 0x80) {
        if (c == 11 && (rf & 0x2) && (rf & 0x20) && v > 1) {
          uint32_t uClear = Expected(f, r, 26);
          if (uClear != 0) {
            uint32_t w = Expected(f, uClear, 11);
            v = w != 0 ? w : 1;
          }
        }
        if (c == 25 && !(rf & 0x2)) v = 0;
      }
    }
    if ((f & 0x900) && !(rf & 0x20)) {
      if (c == 12) v = 0;
      if ((rf & 0x2) && In(c, {20, 22})) v = 0;
    }
  }
  if ((f & 0x20) && r == 1 && v == 0 && (c == 8 || c == 12 || (c == 18 && (f & 0x3)))) v = 2;
  return v;
}

TEST(UiStateTable, EveryFlagCombinationMatchesTheCellByCellTable) {
  static uistatemtx m;
  for (uint32_t f = 0; f < 0x1000; f++) {
    uistate::BuildStateTable(f, m);
    for (uint32_t c = 0; c < UISTATE_COLS; c++) ASSERT_EQ(m[0][c], 0u) << "flags " << f;
    for (uint32_t r = 1; r < UISTATE_ROWS; r++)
      for (uint32_t c = 0; c < UISTATE_COLS; c++)
        ASSERT_EQ(m[r][c], Expected(f, r, c)) << "flags 0x" << std::hex << f << std::dec << " state " << r
                                              << " column " << c;
  }
}

// Rows written out whole for the flags a customer meets most.
TEST(UiStateTable, RowsOfKnownSettings) {
  struct row {
    uint32_t uFlags;
    uint32_t uState;
    std::vector<std::pair<uint32_t, uint32_t>> exits;  // every non-zero column
  };
  const row cases[] = {
      // defaults: only selections from the start, no hold
      {0x11, 1, {{2, 7}, {6, 19}, {10, 31}}},
      // with purging, a held brand or flavour enters the purge hold
      {0x31, 1, {{2, 7}, {6, 19}, {8, 2}, {10, 31}, {12, 2}, {18, 2}}},
      // brand buttons pour while held
      {0x09, 1, {{4, 10}, {8, 22}, {12, 34}, {14, 3}}},
      // shots poured by holding the flavour button
      {0x06, 1, {{2, 7}, {6, 19}, {10, 31}, {18, 5}}},
      // brand first: dropping the brand drops its flavour
      {0x11, 20, {{7, 1}, {15, 19}, {16, 21}, {20, 27}, {22, 29}}},
      // water choice with the brand: leaving the brand leaves the choice
      {0xD1, 46, {{11, 1}, {14, 47}, {20, 52}, {22, 53}, {26, 31}}},
      // a water kind must be chosen first
      {0x151, 31, {{11, 1}, {14, 32}, {25, 46}}},
  };
  static uistatemtx m;
  for (const row& t : cases) {
    uistate::BuildStateTable(t.uFlags, m);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (uint32_t c = 1; c < UISTATE_COLS; c++)
      if (m[t.uState][c]) got.push_back({c, m[t.uState][c]});
    EXPECT_EQ(got, t.exits) << "flags 0x" << std::hex << t.uFlags << std::dec << " state " << t.uState;
  }
}

TEST(UiStateTable, WaterChoiceIndexAndKind) {
  const int32_t kinds[] = {0, 2, 1};
  for (uint32_t k = 0; k < 3; k++) {
    EXPECT_EQ(uistate::WaterKindOfChoice(k), kinds[k]);
    EXPECT_EQ(uistate::ChoiceOfWaterKind(kinds[k]), k);
  }
  EXPECT_EQ(uistate::ChoiceOfWaterKind(3), 4u);
}

// A machine of one water button (selection 1) and brands 2 (plain), 3
// (takes a water choice); what has run out is set per case.
struct world {
  uint32_t uFlavorOut = 0;
  bool bWaterSelOut = false;
  bool bBrandOut = false;
  static bool BrandOut(uint32_t, void* p) { return static_cast<world*>(p)->bBrandOut; }
  static const uikindrec* Kind(uint32_t s, void*) {
    static const uikindrec water = {BrandOut, UISTATE_WATER, 2, 3, 4, 5};
    static const uikindrec brand = {BrandOut, UISTATE_BRAND, 6, 7, 8, 9};
    static const uikindrec brandw = {BrandOut, UISTATE_BRANDW, 10, 11, 12, 13};
    return s == 1 ? &water : s == 2 ? &brand : &brandw;
  }
  static bool FlavorOut(uint32_t i, void* p) { return static_cast<world*>(p)->uFlavorOut & (1u << i); }
  static bool WaterSelOut(uint32_t, void* p) { return static_cast<world*>(p)->bWaterSelOut; }
};

struct selfix {
  uistatemtx m;
  world w;
  uisel s;
  explicit selfix(uint32_t uFlags, uint32_t uMaxFlav = 2) {
    uistate::BuildStateTable(uFlags, m);
    s = uisel{m, {world::Kind, world::FlavorOut, world::WaterSelOut, nullptr, &w}, 0, 0, 0, false, 0, uMaxFlav};
    s.Reset();
  }
};

TEST(UiSelection, SelectionsAndFlavoursMoveTheState) {
  // Each step: 'S' select n, 'F' set flavour mask n; expected result and state.
  struct step {
    char cOp;
    uint32_t uArg;
    bool bOk;
    uint32_t uState;
    uint32_t uMask;
  };
  struct script {
    const char* pszWhat;
    uint32_t uFlags;
    uint32_t uMaxFlav;
    std::vector<step> steps;
  };
  const script cases[] = {
      {"brand, flavour, second flavour, back to one, none",
       0x11, 2, {{'S', 2, true, 19, 0}, {'F', 1, true, 20, 1}, {'F', 3, true, 21, 3}, {'F', 2, true, 20, 2},
                 {'F', 0, true, 19, 0}}},
      {"brand first: no flavour before a base", 0x11, 2, {{'F', 1, false, 1, 0}, {'S', 1, true, 7, 0}}},
      {"brand first: deselecting the brand drops the flavour",
       0x11, 2, {{'S', 2, true, 19, 0}, {'F', 4, true, 20, 4}, {'S', 0, true, 1, 0}}},
      {"switching from water to brand keeps the flavour when it may come first",
       0x01, 2, {{'F', 1, true, 3, 1}, {'S', 1, true, 8, 1}, {'S', 2, true, 20, 1}}},
      {"one flavour at most: a second click swaps without a state change",
       0x11, 1, {{'S', 2, true, 19, 0}, {'F', 1, true, 20, 1}, {'F', 2, true, 20, 2}, {'F', 3, false, 20, 2}}},
      {"no flavour may be added at all", 0x11, 0, {{'S', 2, true, 19, 0}, {'F', 1, false, 19, 0}}},
      {"flavours none", 0x10, 2, {{'S', 2, true, 19, 0}, {'F', 1, false, 19, 0}}},
      {"deselect with nothing selected", 0x11, 2, {{'S', 0, false, 1, 0}}},
  };
  for (const script& t : cases) {
    selfix f(t.uFlags, t.uMaxFlav);
    int i = 0;
    for (const step& st : t.steps) {
      bool bOk = st.cOp == 'S' ? f.s.Select(st.uArg) : f.s.SetFlavorMask(st.uArg);
      EXPECT_EQ(bOk, st.bOk) << t.pszWhat << " step " << i;
      EXPECT_EQ(f.s.m_uState, st.uState) << t.pszWhat << " step " << i;
      EXPECT_EQ(f.s.m_uFlavorMask, st.uMask) << t.pszWhat << " step " << i;
      i++;
    }
  }
}

TEST(UiSelection, SoldOutReChecks) {
  {  // two flavours, the second runs out: one-flavour state in the same pass
    selfix f(0x11);
    f.s.Select(2);
    f.s.SetFlavorMask(1);
    ASSERT_TRUE(f.s.SetFlavorMask(3));
    f.w.uFlavorOut = 2;
    EXPECT_TRUE(f.s.Advance());
    EXPECT_EQ(f.s.m_uState, 20u);
    EXPECT_EQ(f.s.m_uFlavorMask, 1u);
  }
  {  // the chosen flavour and a higher one run out: column 15 once, valid
    selfix f(0x11);
    f.s.Select(2);
    f.s.SetFlavorMask(1);
    f.w.uFlavorOut = 3;
    EXPECT_TRUE(f.s.Advance());
    EXPECT_EQ(f.s.m_uState, 19u);
    EXPECT_EQ(f.s.m_uFlavorMask, 0u);
  }
  {  // the selected brand runs out: deselected, flavours gone
    selfix f(0x11);
    f.s.Select(2);
    f.s.SetFlavorMask(1);
    f.w.bBrandOut = true;
    f.s.Advance();
    EXPECT_EQ(f.s.m_uState, 1u);
    EXPECT_EQ(f.s.m_uSelection, 0u);
    EXPECT_EQ(f.s.m_uFlavorMask, 0u);
  }
  {  // the chosen water kind runs out: the choice is dropped
    selfix f(0x51);
    f.s.Select(3);
    ASSERT_EQ(f.s.m_uState, 31u);
    f.s.m_uState = f.m[31][UICOL_WSEL_SET];
    f.s.m_uWaterSel = 1;
    f.w.bWaterSelOut = true;
    f.s.Advance();
    EXPECT_EQ(f.s.m_uState, 31u);
    EXPECT_EQ(f.s.m_uWaterSel, 0u);
  }
  {  // an invalid state is reported for reset
    selfix f(0x11);
    f.s.m_uState = 61;
    EXPECT_FALSE(f.s.Advance());
  }
}

TEST(UiSelection, ClearingDropsEverythingTheTableAllows) {
  selfix f(0x51);
  EXPECT_FALSE(f.s.ClearSelections());
  f.s.Select(3);
  f.s.m_uState = f.m[31][UICOL_WSEL_SET];  // 46: water kind chosen
  f.s.m_uWaterSel = 2;
  f.s.m_bWaterSelExplicit = true;
  f.s.SetFlavorMask(1);
  ASSERT_EQ(f.s.m_uState, 47u);
  EXPECT_TRUE(f.s.ClearSelections());
  EXPECT_EQ(f.s.m_uState, 1u);
  EXPECT_EQ(f.s.m_uSelection, 0u);
  EXPECT_EQ(f.s.m_uFlavorMask, 0u);
  EXPECT_EQ(f.s.m_uWaterSel, 0u);
}

}  // namespace
