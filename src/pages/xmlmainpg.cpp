/*
 * Runs the customer's main screen, whose buttons are built from a layout file. Touches and
 * keyboard presses reach OnMessage as the same notifications; it passes them to the uicustomer
 * object, and Redraw then derives each button's look from the selection state held there. The
 * keyboard cursor reads those looks to find buttons it may stand on, so Redraw has to come before
 * a cursor search. Tick drives idle times, the pour and the key polling, and OnGesture recognises
 * the hidden gestures that open the keypad.
 */
#include "pages/xmlmainpg.h"

#include <math.h>
#include <stdio.h>

#include <vector>

#include "base/filesys.h"
#include "base/os.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "datalog.h"
#include "images.h"
#include "keystroke.h"
#include "lighting.h"
#include "pages.h"
#include "pages/scrnman.h"
#include "pour.h"
#include "secure.h"
#include "so.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

// Built-in menu images of the customer buttons, versions 0, 1, 2.
struct menuset {
  uint32_t a[3];
};
// Indexed by button id minus 400. The entries for 405 and 407 use the same images.
const menuset SIZE_CREW[8] = {{{27, 34, 39}}, {{28, 35, 40}}, {{29, 36, 41}}, {{30, 37, 42}},
                              {{31, 38, 43}}, {{54, 55, 56}}, {{51, 52, 53}}, {{54, 55, 56}}};
const menuset POUR_SELF = {{48, 49, 50}};
const menuset SODA = {{32, 44, 45}};
const menuset WATER = {{33, 46, 47}};
const menuset NOFLAVOR = {{69, 70, 71}};
const menuset WATERSEL[3] = {{{60, 61, 62}}, {{66, 67, 68}}, {{63, 64, 65}}};  // by choice index

void ItemGraphics(int32_t iId, uint32_t uCookie, uint32_t uVersion, uint32_t* puSet, int32_t* piIndex, void* p) {
  static_cast<const xmlmainpg*>(p)->GetItemGraphics(uCookie, iId, uVersion, puSet, piIndex);
}

// The status icons: one line centred on (0, 384), the middle of the bottom
// edge of the portrait screen, above the buttons.
constexpr int32_t ICONS_ANCHOR = 3;
constexpr uint32_t ICONS_PER_ROW = 8;
constexpr int32_t ICONS_X = 0, ICONS_Y = 384, ICONS_Z = 100;

// The hidden gestures' cells: the corners, and the edge drag's column.
constexpr int32_t EDGE_COL = 6, LAST_ROW = 4;
// The circle's centre from the first touch, and its ring.
constexpr float CIRCLE_DX = 125.0f, CIRCLE_DY = -125.0f;
// The radii are kept squared, so that TrackCircle can compare them with dx * dx + dy * dy and
// needs no root.
constexpr float RING_IN2 = 50.0f * 50.0f, RING_OUT2 = 250.0f * 250.0f;
// A flick: still turning backwards faster than this (radians per second).
constexpr float FLICK_SPEED = -2.0f;
constexpr float PI_F = 3.14159265358979f;

struct cell {
  int32_t c, r;
};
// The cell under a position of the control coordinates.
cell CellOf(float x, float y) {
  // Conversion and division both round toward zero, so a position just off the left or top edge
  // still counts as cell 0.
  return cell{static_cast<int32_t>(x) / xmlmainpg::CELL_W, static_cast<int32_t>(y) / xmlmainpg::CELL_H};
}

// The sold-out twin of a look.
int32_t SoldOut(int32_t iLook, bool bOut) {
  // Looks 0, 1 and 3 become 4, 5 and 6. Look 2, which Redraw gives to a selected or running
  // button, has no twin and stays.
  if (!bOut) return iLook;
  return iLook == 0 ? 4 : iLook == 1 ? 5 : iLook == 3 ? 6 : iLook;
}

}  // namespace

xmlmainpg::xmlmainpg(cmnctl::screenman* pMan, uint32_t, const wchar_t* pszFile)
    : m_Root(nullptr, false, rect{0, 0, 1024, 768}),
      m_Back(&m_Root, 0xFF000000),
      m_Buttons(this, 1, false, rect{0, 0, 1024, 768}),
      m_Nutrition(this, 2, false, rect{0, 0, 1024, 768}),
      m_Overlay(this, 3, false, rect{0, 0, 1024, 768}),
      m_Icons(&m_Overlay, ICONS_ANCHOR, 0, ICONS_PER_ROW),
      m_TouchError(&m_Overlay),
      m_Keypad(pMan, &m_Overlay),
      m_wsFile(pszFile) {
  m_Buttons.SetParent(&m_Root);
  m_Nutrition.SetParent(&m_Root);
  m_Overlay.SetParent(&m_Root);
  m_Nutrition.SetVisible(false);
  m_Icons.SetPos(ICONS_X, ICONS_Y);
  m_Icons.SetZ(ICONS_Z);
  // The page passes itself as the untyped pointer that ItemGraphics casts back, so this must stay
  // an xmlmainpg pointer.
  m_pBuild.reset(new uibuild(pMan, &m_Overlay, &m_Buttons, &m_Nutrition, uilayoutpage{ItemGraphics, this}));
  // The customer object works on the builder, so it is made after it and destroyed before it.
  m_pCust.reset(new uicustomer(m_pBuild.get()));
}

xmlmainpg::~xmlmainpg() {
  m_pCust.reset();
  m_pBuild.reset();
}

page* xmlmainpg::Make(myscrnman* pMan) { return new xmlmainpg(pMan, 1, L"ui.xml"); }

control* xmlmainpg::GetControl(uint32_t uScreen) { return uScreen == 0 ? &m_Root : nullptr; }

void xmlmainpg::LoadUi() {
  // The order matters: the customer state is reset for the new layout, and the row order is read
  // from the new flags before the cursor is placed by it.
  m_pBuild->Load(filesys::GetPathW(FSDIR_CUSTOM, nullptr, m_wsFile, false));
  m_pCust->Reset();
  SetRowOrder();
  if (m_pBuild->IsLoaded()) {
    // Only the first four rows are tried. In a loaded layout the fifth is nutrition, so the cursor
    // does not start there.
    for (uint32_t i = 0; i < 4; i++)
      if (CursorToRow(m_auRowOrder[i])) break;
  }
}

// Cursor rows: 0 main items, 1 flavours, 2 size bar, 3 nutrition, 4 water choices.
void xmlmainpg::SetRowOrder() {
  static const uint32_t ORDERS[5][5] = {
      {0, 4, 1, 2, 3}, {1, 4, 0, 2, 3}, {0, 1, 4, 2, 3}, {1, 0, 4, 2, 3}, {0, 1, 2, 3, 4}};
  uint32_t f = m_pBuild->GetDef().uUiFlags;
  bool bSelf = (f & UIF_BRANDSELF) != 0;
  // With water choices that do not pour by themselves, row 4 comes second; otherwise it follows
  // both the main items and the flavours. The self-serve brand flag swaps rows 0 and 1.
  uint32_t uPick = !m_pBuild->IsLoaded()                                   ? 4
                   : ((f & UIF_WATERSEL) && !(f & UIF_WATERPOUR)) ? (bSelf ? 1 : 0)
                                                                  : (bSelf ? 3 : 2);
  for (uint32_t i = 0; i < 5; i++) m_auRowOrder[i] = ORDERS[uPick][i];
}

// Turns a row and index into a button id. In row 0 the waters come first: with 2 waters, index 3
// is the second brand, uBrandBase + 1. Flavour index 8 gives 308, the no-flavour button. Row 3 has
// no id in this stack and gives -1.
int32_t xmlmainpg::CursorId(uint32_t uRow, uint32_t uIndex) const {
  const uidefinfo& d = m_pBuild->GetDef();
  uint32_t W = m_pBuild->GetWaterCount();
  switch (uRow) {
    case 0:
      return static_cast<int32_t>(uIndex < W ? d.uWaterBase + uIndex : d.uBrandBase + uIndex - W);
    case 1:
      return static_cast<int32_t>(300 + uIndex);
    case 2:
      return static_cast<int32_t>(400 + uIndex);
    case 4:
      return static_cast<int32_t>(500 + uIndex);
    default:
      return -1;
  }
}

flexibtn* xmlmainpg::CursorButton(uint32_t uRow, uint32_t uIndex) const {
  if (uRow == 3) return m_pBuild->IsNutritionAvailable() ? &m_pBuild->GetNutritionButton() : nullptr;
  return m_pBuild->GetStack(1).FindButton(CursorId(uRow, uIndex));
}

// A button is open when it is ready or inactive; a missing one, or one in another state, is not.
bool xmlmainpg::IsOpen(uint32_t uRow, uint32_t uIndex) const {
  flexibtn* p = CursorButton(uRow, uIndex);
  return p != nullptr && (p->GetState() == flexibtnstate::READY || p->GetState() == flexibtnstate::INACTIVE);
}

// Finds the best place for the cursor in a row. The cursor moves only on success; on false the old
// row and index stand, so callers can try one row after another.
bool xmlmainpg::CursorToRow(uint32_t uRow) {
  const uisel& s = m_pCust->Sel();
  uint32_t W = m_pBuild->GetWaterCount(), B = m_pBuild->GetBrandCount(), F = m_pBuild->GetFlavorCount();
  // True if one of the state entries a to b is nonzero; a row whose entries are zero is skipped.
  auto any = [&](uint32_t a, uint32_t b) {
    for (uint32_t c = a; c <= b; c++)
      if (s.Entry(c) != 0) return true;
    return false;
  };
  int32_t iFound = -1;
  switch (uRow) {
    case 0:
      // m_uSelection counts from 1 and 0 means none. A selected item wins at once, as its active
      // look would fail the IsOpen test.
      if (s.m_uSelection != 0) {
        iFound = static_cast<int32_t>(s.m_uSelection - 1);
        break;
      }
      // Brands are searched before waters, although waters have the lower indexes.
      for (uint32_t i = W; i < W + B && iFound < 0; i++)
        if (IsOpen(0, i)) iFound = static_cast<int32_t>(i);
      for (uint32_t i = 0; i < W && iFound < 0; i++)
        if (IsOpen(0, i)) iFound = static_cast<int32_t>(i);
      break;
    case 1:
      if (!any(14, 19)) break;
      // The lowest selected flavour comes first, then the first open one.
      for (uint32_t f = 0; f < F && iFound < 0; f++)
        if (s.m_uFlavorMask & (1u << f)) iFound = static_cast<int32_t>(f);
      for (uint32_t f = 0; f < F && iFound < 0; f++)
        if (IsOpen(1, f)) iFound = static_cast<int32_t>(f);
      break;
    case 2: {
      if (!any(20, 24)) break;
      // Buttons 404 and 406 are preferred, then 400 to 403. Here it is enough that the button
      // exists; its look is not tested.
      static const uint32_t ORDER[8] = {4, 6, 0, 1, 2, 3, 5, 7};
      for (uint32_t n : ORDER)
        if (iFound < 0 && CursorButton(2, n) != nullptr) iFound = static_cast<int32_t>(n);
      break;
    }
    case 3:
      if (m_pBuild->IsNutritionAvailable()) iFound = 0;
      break;
    case 4:
      if (!any(25, 28)) break;
      if (s.m_uWaterSel != 0) {
        iFound = static_cast<int32_t>(s.m_uWaterSel - 1);
        break;
      }
      for (uint32_t k = 0; k < WATERSEL_CNT && iFound < 0; k++)
        if (IsOpen(4, k)) iFound = static_cast<int32_t>(k);
      break;
    default:
      break;
  }
  if (iFound < 0) return false;
  m_uCursorRow = uRow;
  m_uCursorIndex = static_cast<uint32_t>(iFound);
  return true;
}

void xmlmainpg::CursorNextRow(uint32_t uRow) {
  // CursorToRow judges buttons by their looks, so these must first reflect the press just handled.
  Redraw();
  uint32_t uPlace = 0;
  for (uint32_t i = 0; i < 4; i++)
    if (m_auRowOrder[i] == uRow) uPlace = i + 1;
  // Starts behind the completed row and wraps within the first four. With the order 0, 4, 1, 2, 3
  // and row 4 completed, rows 1, 2, 0 and 4 are tried.
  for (uint32_t i = 0; i < 4; i++)
    if (CursorToRow(m_auRowOrder[(uPlace + i) % 4])) break;
  UpdateCursor();
}

void xmlmainpg::UpdateCursor() {
  printf("UpdateCursor %u,%u\n", m_uCursorRow, m_uCursorIndex);
  uilayout& stack = m_pBuild->GetStack(1);
  for (uint32_t i = 0; i < stack.GetCount(); i++) {
    int32_t id = stack.GetButtonId(i);
    // Row 3 is left out here because the nutrition button lies outside this stack; it is handled
    // after the loop.
    bool bOn = m_bCursor && id >= 0 && CursorId(m_uCursorRow, m_uCursorIndex) == id && m_uCursorRow != 3;
    stack.GetButton(i)->SetHighlight(bOn);
  }
  m_pBuild->GetNutritionButton().SetHighlight(m_bCursor && m_uCursorRow == 3);
}

// Sends the cursor's button press to the button's parent, as if the button had been touched. The
// return value tells whether a notification went out; bCheckState is for the start of a press.
bool xmlmainpg::PressCursor(int iCode, int iArg2, bool bCheckState) {
  flexibtn* p = CursorButton(m_uCursorRow, m_uCursorIndex);
  if (p == nullptr || p->GetParent() == nullptr) return false;
  // Only what a finger could press: a button not ready or sold out passes
  // nothing on.
  const int32_t iState = p->GetState();
  if (bCheckState && iState != flexibtnstate::READY && iState != flexibtnstate::ACTIVE &&
      iState != flexibtnstate::INACTIVE)
    return false;
  // The nutrition button reports as 1, the number OnMessage tests for the overlay.
  int32_t iId = m_uCursorRow == 3 ? 1 : CursorId(m_uCursorRow, m_uCursorIndex);
  control::Notify(p->GetParent(), notifydir::UP, p, iCode, iId, iArg2);
  return true;
}

// Moves the cursor sideways with wrap-around over the row's indexes. Row 3 has a single button and
// is left alone.
void xmlmainpg::StepInRow(int iDir) {
  uint32_t W = m_pBuild->GetWaterCount(), B = m_pBuild->GetBrandCount(), F = m_pBuild->GetFlavorCount();
  std::vector<uint32_t> v;
  switch (m_uCursorRow) {
    case 0:
      for (uint32_t i = 0; i < W + B; i++) v.push_back(i);
      break;
    case 1:
      for (uint32_t f = 0; f < F; f++) v.push_back(f);
      // Index 8 leads to id 308, the no-flavour button, whatever the number of flavours.
      if (m_pBuild->HasNoFlavorButton()) v.push_back(8);
      break;
    case 2:
      for (uint32_t n = 0; n < 8; n++)
        if (CursorButton(2, n) != nullptr) v.push_back(n);
      break;
    case 4:
      for (uint32_t k = 0; k < WATERSEL_CNT; k++)
        if (CursorButton(4, k) != nullptr) v.push_back(k);
      break;
    default:
      return;
  }
  if (v.empty()) return;
  // An index no longer in the list counts as position 0.
  size_t uAt = 0;
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == m_uCursorIndex) uAt = i;
  // Adding the size first allows a step back from 0: with 5 entries, 0 + 5 - 1 gives 4.
  uAt = (uAt + v.size() + static_cast<size_t>(iDir < 0 ? -1 : 1)) % v.size();
  m_uCursorIndex = v[uAt];
}

void xmlmainpg::ClearSelections() {
  // Nothing to clear means no redraw, so frequent calls cost little.
  if (!m_pCust->Sel().ClearSelections()) return;
  Redraw();
  for (uint32_t i = 0; i < 4; i++)
    if (CursorToRow(m_auRowOrder[i])) break;
  Redraw();
}

void xmlmainpg::EndSelectHold() {
  if (!m_bSelectHeld) return;
  // Cleared before the release goes out, so one hold yields one release.
  m_bSelectHeld = false;
  PressCursor(notifycode::RELEASE, 0, false);
}

void xmlmainpg::HandleKey(uint32_t uKey) {
  // Key 0 means no key; PollKeys passes it on unfiltered.
  if (uKey == 0) return;
  if (!m_bCursor) {
    // The first key only shows the cursor, and stops any pour.
    m_pCust->StopPour();
    m_bCursor = true;
    UpdateCursor();
    keystroke::Reset();
    return;
  }
  switch (uKey) {
    case 1:
    case 2: {
      Redraw();
      uint32_t uPlace = 0;
      for (uint32_t i = 0; i < 5; i++)
        if (m_auRowOrder[i] == m_uCursorRow) uPlace = i;
      // Tries the other rows in turn and the current one last, here including nutrition. Going
      // back from place 1, i = 1 gives place 0 and i = 2 gives place 4.
      for (uint32_t i = 1; i <= 5; i++) {
        uint32_t u = uKey == 2 ? (uPlace + i) % 5 : (uPlace + 5 - i % 5) % 5;
        if (CursorToRow(m_auRowOrder[u])) break;
      }
      break;
    }
    case 3:
    case 4:
      StepInRow(uKey == 3 ? -1 : 1);
      break;
    case 5:
      ClearSelections();
      break;
    case 6:
      // The hold is noted only if it was passed on, so a refused press causes no release later.
      // The click is sent without the state check because handling the hold may already have
      // changed the look.
      if (PressCursor(notifycode::HOLD, 0, true)) {
        m_bSelectHeld = true;
        PressCursor(notifycode::CLICK, 0, false);
      }
      break;
    default:
      break;
  }
  UpdateCursor();
}

void xmlmainpg::PollKeys() {
  // While select is held, other keys are not read and the cursor does not time out.
  if (m_bSelectHeld) {
    if (!m_bCursor) keystroke::Reset();
    if (keystroke::IsKeyHeld(6)) return;
    EndSelectHold();
    return;
  }
  // After 8 seconds without a key the cursor is hidden.
  if (m_bCursor && os::GetTimeMs() - keystroke::GetLastActivity() >= 8000) {
    m_bCursor = false;
    UpdateCursor();
  }
  HandleKey(keystroke::GetKey());
}

// Chooses the image set and index for a button id. Both stay 0 when the version is above 2, the id
// is unknown, or a valve or its syrup is missing.
void xmlmainpg::GetItemGraphics(uint32_t uCookie, int32_t iId, uint32_t uVersion, uint32_t* puSet,
                                int32_t* piIndex) const {
  *puSet = 0;
  *piIndex = 0;
  if (uVersion > 2) return;
  const uidefinfo& d = m_pBuild->GetDef();
  uint32_t u = static_cast<uint32_t>(iId);
  auto menu = [&](const menuset& m) {
    // Built-in menu images exist for cookie 1 only; cookie 2 asks for nutrition images, which
    // syrup supplies.
    if (uCookie != 1) return;
    *puSet = IMGCAT_MENU;
    *piIndex = static_cast<int32_t>(m.a[uVersion]);
  };
  auto syrup = [&](int32_t iValve, const uint32_t aSets[3], uint32_t uNut) {
    if (iValve < 0) return;
    int32_t iSyrup = vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetSyrup();
    if (iSyrup < 0) return;
    if (uCookie == 2) {
      // Nutrition images have only version 0, while the button sets differ by version.
      if (uVersion != 0) return;
      *puSet = uNut;
    } else {
      *puSet = aSets[uVersion];
    }
    *piIndex = iSyrup;
  };
  static const uint32_t BRAND[3] = {IMGCAT_BRAND_GFX, IMGCAT_BRAND_PRESSGFX, IMGCAT_BRAND_OUTGFX};
  static const uint32_t FLAVOR[3] = {IMGCAT_FLAVOR_GFX, IMGCAT_FLAVOR_PRESSGFX, IMGCAT_FLAVOR_OUTGFX};
  uint32_t B = vCfgSetting.GetBrandCount(), W = d.uWaterButtons, F = vCfgSetting.GetFlavorCount();
  if (iId < 0) return;
  if (u >= d.uBrandBase && u < d.uBrandBase + B) {
    syrup(vCfgSetting.GetBrandValve(u - d.uBrandBase), BRAND, IMGCAT_BRAND_NUTGFX);
  } else if (u >= d.uWaterBase && u < d.uWaterBase + W) {
    menu(vCfgSetting.IsSodaButton(u - d.uWaterBase) ? SODA : WATER);
  } else if (u >= 300 && u < 300 + F) {
    syrup(vCfgSetting.GetFlavorValve(u - 300), FLAVOR, IMGCAT_FLAVOR_NUTGFX);
  } else if (u == 308) {
    menu(NOFLAVOR);
  } else if (u >= 400 && u <= 407) {
    // Crew layouts have an image for each of the eight size buttons, others only for 404 and 406.
    if (d.bCrew)
      menu(SIZE_CREW[u - 400]);
    else if (u == 404 || u == 406)
      menu(POUR_SELF);
  } else if (u >= 500 && u <= 502) {
    menu(WATERSEL[u - 500]);
  }
}

bool xmlmainpg::IsCompatible(uint32_t i) const { return m_pCust->IsCompatible(i); }

void xmlmainpg::SetLook(int32_t iId, int32_t iState) {
  flexibtn* p = m_pBuild->GetStack(1).FindButton(iId);
  if (p != nullptr) p->SetState(iState);
}

// Recomputes the looks from the selection state, the sold-out flags and the pour. Look 2 is
// selected or running, 1 closed, 0 open, and 3 open but in second place, as when another item is
// already chosen. SetLook skips ids the layout does not have.
void xmlmainpg::Redraw() {
  if (!m_pBuild->IsLoaded()) return;
  const uisel& s = m_pCust->Sel();
  const uidefinfo& d = m_pBuild->GetDef();
  uint32_t W = m_pBuild->GetWaterCount(), B = m_pBuild->GetBrandCount();
  const uikindrec* pCur = m_pCust->GetKindRecord(s.m_uSelection);
  uint32_t uSwitch = s.Entry(pCur->uDeselect);
  // i counts from 1 like m_uSelection, waters first; IsCompatible takes the index from 0.
  for (uint32_t i = 1; i <= W + B; i++) {
    int32_t iId = static_cast<int32_t>(i <= W ? d.uWaterBase + i - 1 : d.uBrandBase + i - W - 1);
    const uikindrec* k = m_pCust->GetKindRecord(i);
    bool bOut = k->pfnSoldOut != nullptr && k->pfnSoldOut(i, m_pCust.get());
    int32_t iLook;
    if (i == s.m_uSelection) {
      iLook = 2;
    } else if (!IsCompatible(i - 1)) {
      iLook = SoldOut(1, bOut);
    } else {
      uint32_t uHold = s.Entry(k->uHold);
      // An item is open if it could be selected once the current one is deselected, if it can be
      // selected or deselected directly, or if its hold entry is something other than 0 or 2. It
      // then gets 0 with nothing selected and 3 otherwise, or 4 and 6 when sold out.
      bool bOn = (uSwitch != 0 && s.Entry(uSwitch, k->uSelect) != 0) || s.Entry(k->uSelect) != 0 ||
                 s.Entry(k->uDeselect) != 0 || (uHold != 0 && uHold != 2);
      iLook = SoldOut(!bOn ? 1 : s.m_uSelection == 0 ? 0 : 3, bOut);
    }
    SetLook(iId, iLook);
  }
  uint32_t uFlavors = static_cast<uint32_t>(__builtin_popcount(s.m_uFlavorMask));
  for (uint32_t f = 0; f < 8; f++) {
    bool bOut = so::IsFlavorSoldOut(f);
    int32_t iLook;
    const bool bAllowed = m_pCust->IsFlavorAllowed(f);
    bool bCols = s.Entry(14) || s.Entry(15) || s.Entry(16) || s.Entry(17);
    uint32_t uHold = s.Entry(UICOL_FLAVOR_HOLD);
    if (s.m_uFlavorMask & (1u << f))
      iLook = 2;
    else if (!bAllowed || (!bCols && (uHold == 0 || uHold == 2)))
      iLook = SoldOut(1, bOut);
    else if (uFlavors < s.m_uMaxFlavorSel && (uFlavors != 1 || s.Entry(UICOL_FLAVOR_MORE) != 0))
      iLook = SoldOut(0, bOut);
    else
      iLook = SoldOut(3, bOut);
    SetLook(static_cast<int32_t>(300 + f), iLook);
  }
  if (!(d.uUiFlags & UIF_BLEND))
    SetLook(308, flexibtnstate::HIDDEN);
  else
    SetLook(308, !(s.Entry(14) || s.Entry(15) || s.Entry(16) || s.Entry(17)) ? 1 : s.m_uFlavorMask == 0 ? 2 : 0);
  bool bWselCols = s.Entry(25) || s.Entry(26) || s.Entry(27) || s.Entry(28);
  for (uint32_t k = 0; k < WATERSEL_CNT; k++) {
    if (m_pBuild->GetStack(1).FindButton(static_cast<int32_t>(500 + k)) == nullptr) continue;
    int32_t iLook = !bWselCols ? 1 : s.m_uWaterSel != 0 ? 3 : 0;
    bool bOut = m_pCust->IsWaterSelSoldOut(k);
    // With such a brand selected, a water choice also needs a water valve that fits the brand's
    // valve: none closes the choice, a sold-out one marks it.
    if (pCur->uKind == UISTATE_BRANDW) {
      // Waters come first in the selection: with 2 waters, selection 4 is brand index 1.
      int32_t iValve = vCfgSetting.GetBrandValve(s.m_uSelection - 1 - W);
      int32_t iWater = iValve < 0 ? -1
                                  : vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(iValve),
                                                                 uistate::WaterKindOfChoice(k));
      if (iWater < 0) iLook = 1;
      if (iWater >= 0 && so::IsValveSoldOut(static_cast<uint32_t>(iWater))) bOut = true;
    }
    SetLook(static_cast<int32_t>(500 + k), s.m_uWaterSel == k + 1 ? 2 : SoldOut(iLook, bOut));
  }
  uint32_t uKind = m_pCust->GetPourKind();
  for (uint32_t n = 1; n <= 4; n++) {
    int32_t iLook = uKind == n ? 2 : (!s.Entry(20) && !s.Entry(21)) ? 1 : pour::IsIdle() ? 0 : 3;
    // Pour kinds 1 to 4 belong to the size buttons 400 to 403.
    SetLook(static_cast<int32_t>(399 + n), iLook);
  }
  SetLook(404, uKind == uicustomer::POUR_HELD_BUTTON ? 2
               : (!s.Entry(22) && !s.Entry(23) && !s.Entry(24)) ? 1
               : (!pour::IsIdle() && !s.Entry(24)) ? 3
                                                   : 0);
  SetLook(405, s.Entry(24) ? 0 : 1);
  SetLook(407, s.Entry(24) ? 0 : 1);
  SetLook(406, uKind == uicustomer::POUR_HELD_BUTTON ? 2 : (!s.Entry(22) && !s.Entry(23)) ? 1 : 0);
}

void xmlmainpg::OnShown() {
  datalog::SetMode(0, L"normal");
  m_pCust->Reset();
  // Without access the off page is shown before the layout is loaded or drawn.
  if (secure::GetAccessState() == 0) {
    pages::ShowPage(pageid::OFF);
    return;
  }
  // The layout is read again only when flagged, by MAIN_CHANGED or a login on the overlay.
  if (m_bReload) {
    LoadUi();
    m_bReload = false;
  }
  m_Nutrition.SetVisible(false);
  Redraw();
  for (uint32_t i = 0; i < 4; i++) {
    if (CursorToRow(m_auRowOrder[i])) {
      UpdateCursor();
      break;
    }
  }
  lighting::SetState(0);
  so::UpdateSoldOut();
}

int xmlmainpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    switch (iCode) {
      case notifycode::SHOWN:
        OnShown();
        // Asked again because OnShown may have left for the off page; 1 tells the caller so.
        return secure::GetAccessState() == 0 ? 1 : 0;
      case notifycode::MAIN_CHANGED:
        pages::PostToPage(this, false, &m_Root, notifycode::IMAGES, 0x7FFF, 0);
        pages::PostToPage(this, false, &m_Root, notifycode::LANGUAGE, 0, 0);
        LoadUi();
        m_bReload = true;
        return 1;
      case notifycode::SOLDOUT:
        m_pCust->OnSoldOut();
        Redraw();
        return 0;
      case notifycode::POUR_DONE:
        m_pCust->OnPourDone();
        Redraw();
        pages::ResetIdleTime();
        return 0;
      default:
        return 0;
    }
  }
  bool bPress = iCode == notifycode::CLICK || iCode == notifycode::HOLD || iCode == notifycode::RELEASE;
  if (uSource == 1 && bPress) {
    const int32_t iRow = m_pCust->OnButton(iCode, iArg1, iArg2);
    // A completed row hands the keyboard cursor on to the next one.
    if (iRow != uicustomer::ROW_NONE) CursorNextRow(static_cast<uint32_t>(iRow));
    Redraw();
    return 1;
  }
  if (uSource == 3 && bPress) {
    // The nutrition panel is visible only while its button is held: HOLD shows it, RELEASE hides
    // it, and a click changes nothing.
    if (iArg1 == 1 && m_pBuild->IsNutritionAvailable()) {
      if (iCode == notifycode::HOLD) {
        m_Nutrition.SetVisible(true);
        m_pBuild->GetNutritionButton().SetState(flexibtnstate::ACTIVE);
      } else if (iCode == notifycode::RELEASE) {
        m_Nutrition.SetVisible(false);
        m_pBuild->GetNutritionButton().SetState(flexibtnstate::READY);
      }
    }
    Redraw();
    return 1;
  }
  if (uSource == 3 && iCode == notifycode::LOGIN_OK) m_bReload = true;
  return 0;
}

void xmlmainpg::Tick(uint32_t uCookie) {
  if (uCookie != 1) return;
  // More than ARMED_MS - 1 is the same as at least ARMED_MS for whole milliseconds; the hold test
  // in OnMenuGesture is written likewise.
  if (m_bMenuArmed && os::GetElapsedMs(m_uGestTime) > ARMED_MS - 1) m_bMenuArmed = false;
  const uisel& s = m_pCust->Sel();
  uint32_t uIdle = pages::GetIdleTime();
  // Sleep and the screen saver wait for the end of a pour and do not start in state 2. The keypad
  // is closed first.
  if (pour::IsIdle() && s.m_uState != 2) {
    if (vCfgSetting.GetAutoSleepEnabled() && uIdle >= vCfgSetting.GetAutoSleepTime()) {
      m_Keypad.Close();
      pages::SetSleep(true);
    }
    if (vCfgSetting.GetSSEnabled() && uIdle >= vCfgSetting.GetSSTime()) {
      m_Keypad.Close();
      pages::SetScreenSaver(true);
    }
  }
  if (s.m_uState > 1 && vCfgSetting.GetBrandToEnabled() && uIdle >= vCfgSetting.GetBrandToTime()) ClearSelections();
  // The request is compared before and after the customer tick to notice a pour ending inside it.
  // The idle time then restarts, so the limits count from the end of the pour.
  bool bWasRequested = m_pCust->IsPourRequested();
  m_pCust->Tick();
  if (bWasRequested && !m_pCust->IsPourRequested()) {
    Redraw();
    pages::ResetIdleTime();
  }
  PollKeys();
}

void xmlmainpg::OpenKeypad(uint32_t uModes) {
  // Both gesture states are dropped, so a half-finished sequence does not go on once the keypad
  // has been opened.
  m_uGestStage = 0;
  m_bMenuArmed = false;
  m_Keypad.Open(uModes);
}

// The order of the tests sets who gets a touch: the armed corner taps first, then hiding the
// cursor, then a child that took it. Only a touch on free space while nothing pours clears the
// selections and counts as a hidden gesture.
int xmlmainpg::OnGesture(uint32_t uCookie, int iChildResult, gestureevent* pEvent) {
  if (m_bMenuArmed) return OnCornerGesture(pEvent);
  if (m_bCursor) {
    // A touch only hides the keyboard cursor.
    m_bCursor = false;
    UpdateCursor();
    if (pEvent->m_iType == gesturetype::PRESS) {
      // The press is turned to the root with no flags, so that this touch does not also work a
      // button.
      pEvent->m_pTarget = &m_Root;
      pEvent->m_uFlags = 0;
      return 1;
    }
    return iChildResult;
  }
  if (uCookie != 1) return iChildResult;
  if (iChildResult != 0) return 1;
  if (!pour::IsIdle()) return 0;
  ClearSelections();
  return OnMenuGesture(pEvent);
}

// While armed every touch belongs to the corner taps: a press anywhere goes
// to the button stack, and its tap (or long press) counts by its cell.
int xmlmainpg::OnCornerGesture(gestureevent* pEvent) {
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      pEvent->m_pTarget = &m_Buttons;
      pEvent->m_uFlags |= gestureflag::TAP | gestureflag::DRAG;
      return 1;
    case gesturetype::TAP:
    case gesturetype::DRAGSTART: {
      const cell at = CellOf(pEvent->m_fX, pEvent->m_fY);
      uint32_t uBit = 0;
      if (at.c == EDGE_COL && at.r == LAST_ROW) uBit = 0x1;
      if (at.c == EDGE_COL && at.r == 0) uBit = 0x2;
      if (at.c == 0 && at.r == 0) uBit = 0x4;
      if (at.c == 0 && at.r == LAST_ROW) uBit = 0x8;
      // In the armed phase the stage is a set of bits, one per corner, so the order of taps does
      // not matter. A tap elsewhere empties it; four corners give 0xF.
      m_uGestStage = uBit != 0 ? m_uGestStage | uBit : 0;
      printf("gest %u\n", m_uGestStage);
      if (m_uGestStage == 0xF) OpenKeypad(secmode::NORM);
      return 1;
    }
    default:
      return 1;
  }
}

// Follows two gestures with the same finger: the circle in m_uCircleStage and the drag up the edge
// column in m_uGestStage. Which one was meant is decided on release.
int xmlmainpg::OnMenuGesture(gestureevent* pEvent) {
  // The cell is the finger's, taken before the circle's angle replaces x.
  const cell at = CellOf(pEvent->m_fX, pEvent->m_fY);
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      pEvent->m_uFlags |= gestureflag::DRAG;
      // The grab point becomes the circle's centre. A touch at (400, 300) gives (525, 175), about
      // 177 away and so inside the ring of 50 to 250; its angle is an eighth of a turn, quarter 0,
      // where stage 1 waits.
      pEvent->m_fGrabX = pEvent->m_fX + CIRCLE_DX;
      pEvent->m_fGrabY = pEvent->m_fY + CIRCLE_DY;
      m_uCircleStage = 1;
      TrackCircle(pEvent, &m_uCircleStage);
      if (at.c == EDGE_COL && at.r == LAST_ROW) {
        m_uGestStage = 1;
        m_uGestTime = os::GetTimeMs();
      } else {
        m_uGestStage = 0;
      }
      return 1;
    case gesturetype::MOVE:
      TrackCircle(pEvent, &m_uCircleStage);
      return 1;
    case gesturetype::DRAG: {
      TrackCircle(pEvent, &m_uCircleStage);
      // Stage s waits in row 5 - s of the edge column and moves on at the
      // next row up; stage 5 is the top.
      const uint32_t s = m_uGestStage;
      // Outside the edge column the row is -1, which matches no stage and so ends the gesture.
      const int32_t iRow = at.c == EDGE_COL ? at.r : -1;
      if (s >= 1 && s <= 5 && iRow == static_cast<int32_t>(5 - s)) break;
      // Stage 1 keeps in row 4 and becomes 2 in row 3, and so on up to stage 5 in row 0. Skipping
      // a row or turning back gives 0.
      if (s >= 1 && s <= 4 && iRow == static_cast<int32_t>(4 - s)) {
        m_uGestStage = s + 1;
        // The clock restarts at the top, so the release measures the rest there and not the whole
        // drag.
        if (m_uGestStage == 5) m_uGestTime = os::GetTimeMs();
        break;
      }
      m_uGestStage = 0;
      break;
    }
    case gesturetype::RELEASE: {
      printf("%u,%f\n", m_uCircleStage, static_cast<double>(pEvent->m_fX));
      const uint32_t uHeld = os::GetElapsedMs(m_uGestTime);
      if (m_uCircleStage == 7 && pEvent->m_fX < FLICK_SPEED) {
        OpenKeypad(secmode::NORM);
        return 0;
      }
      // Stage 1 means the finger never left its starting cell, so this is a plain long hold in the
      // corner.
      if (m_uGestStage == 1 && uHeld > HOLD_MS - 1) {
        OpenKeypad(secmode::SIMPLE | secmode::SLEEP);
        return 0;
      }
      if (m_uGestStage == 5 && uHeld >= EDGE_HOLD_MS) {
        // The stage must be 0 before arming: a left-over 5 would read as bits 1 and 4, two corners
        // already tapped.
        m_uGestStage = 0;
        m_bMenuArmed = true;
        m_uGestTime = os::GetTimeMs();
        return 0;
      }
      return 1;
    }
    default:
      return 1;
  }
  return 1;
}

void xmlmainpg::TrackCircle(gestureevent* pEvent, uint32_t* puStage) {
  const float dx = pEvent->m_fX - pEvent->m_fGrabX, dy = pEvent->m_fY - pEvent->m_fGrabY;
  // The angle is 0 to the left of the centre and a quarter turn where y is larger; negative
  // results are shifted into 0 to 2 pi.
  float fAngle = atan2f(dy, -dx);
  if (fAngle < 0) fAngle += 2 * PI_F;
  // Done before the ring test, so x carries the angle even when the circle has failed.
  pEvent->m_fX = fAngle;
  const float d2 = dx * dx + dy * dy;
  // Leaving the ring ends the circle until the next press sets stage 1 again.
  if (d2 < RING_IN2 || d2 > RING_OUT2) {
    *puStage = 0;
    return;
  }
  if (*puStage < 1 || *puStage > 7) return;
  uint32_t q = static_cast<uint32_t>(2 * fAngle / PI_F);
  // An angle of a full turn would give 4, beyond the table's columns.
  if (q > 3) q = 3;
  // By stage: the quarter it was entered with keeps it, the next quarter of
  // its way moves it on. Stages 5 to 7 are the gesture's way round; 2 to 4
  // the other way, which opens nothing.
  static const uint8_t NEXT[8][4] = {
      {0, 0, 0, 0}, {1, 2, 0, 5}, {0, 2, 3, 0}, {0, 0, 3, 4}, {0, 0, 0, 4}, {0, 0, 6, 5}, {0, 7, 6, 0}, {0, 7, 0, 0},
  };
  *puStage = NEXT[*puStage][q];
}
