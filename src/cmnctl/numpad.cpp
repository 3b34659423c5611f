/*
 * Builds a docked number keypad from one table of keys. OnScreenChanged creates a button for each
 * table row and uses the row index as button id, Layout places the buttons for the docked side,
 * and RefreshKeys sets labels and enabled states from the flags the screen manager holds. A click
 * comes back through OnNotify, where the id picks the row and so the character, command or custom
 * key passed to the screen manager. Layout and RefreshKeys return early until the buttons exist.
 */
#include "cmnctl/numpad.h"

#include "cmnctl/menubtn.h"
#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "winman/notifycode.h"

namespace {

constexpr uint32_t ALL = 0x7fffffff;
constexpr int32_t KEY = 107;  // key size in pixels

}  // namespace

// Rows cannot be reordered freely: NUMPAD_SEPARATOR_KEY (12) must stay the index of the point row.
// Custom rows have mask 0 because their enabled state comes from the screen manager's custom key
// instead.
const numpadkey NUMPAD_KEYS[NUMPAD_KEY_COUNT] = {
    {numpadkey::COMMAND, 1, ALL, 0, nullptr, 4, 0, 0, 1, 0, 1},  // Clear
    {numpadkey::CHARACTER, L'-', KPF_MINUS, 0, L"-", 0, 3, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'0', KPF_DIGITS, 0, L"0", 1, 3, 1, 0, 1, 0},
    {numpadkey::CHARACTER, L'1', KPF_DIGITS, 0, L"1", 1, 2, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'2', KPF_DIGITS, 0, L"2", 2, 2, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'3', KPF_DIGITS, 0, L"3", 3, 2, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'4', KPF_DIGITS, 0, L"4", 1, 1, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'5', KPF_DIGITS, 0, L"5", 2, 1, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'6', KPF_DIGITS, 0, L"6", 3, 1, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'7', KPF_DIGITS, 0, L"7", 1, 0, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'8', KPF_DIGITS, 0, L"8", 2, 0, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'9', KPF_DIGITS, 0, L"9", 3, 0, 0, 0, 1, 0},
    {numpadkey::CHARACTER, L'.', KPF_SEPARATOR, 0, L".", 3, 3, 0, 0, 1, 0},
    {numpadkey::COMMAND, 2, ALL, 1, nullptr, 0, 0, 0, 0, 0, 0},  // Backspace
    {numpadkey::COMMAND, 0, ALL, 2, nullptr, 4, 2, 0, 1, 0, 1},  // Enter
    {numpadkey::CUSTOM, 0, 0, 0, nullptr, 0, 1, 0, 0, 0, 0},
    {numpadkey::CUSTOM, 1, 0, 0, nullptr, 0, 2, 0, 0, 0, 0},
};

// The phrases are stored as Clear, Backspace, Enter, not in parameter order, because m_uPhraseSlot
// of the table indexes this array.
numpad::numpad(uint32_t uBackspacePhrase, uint32_t uEnterPhrase, uint32_t uClearPhrase)
    : keypad(false, KPF_DIGITS | KPF_SEPARATOR | KPF_POINT | KPF_COMMA | KPF_MINUS | KPF_COLON, 2),
      m_apKeys{},
      m_auPhrases{uClearPhrase, uBackspacePhrase, uEnterPhrase},
      m_bKeysCreated(0),
      m_cOwnSeparator(L'.'),
      m_cSeparator(L'.') {}

// Needed here because the panel destructor undocks without calling OnScreenChanged, which
// otherwise deletes the buttons.
numpad::~numpad() { DeleteKeys(); }

void numpad::DeleteKeys() {
  for (cmnctl::menubtn*& p : m_apKeys) {
    delete p;
    p = nullptr;
  }
  m_bKeysCreated = 0;
}

void numpad::OnScreenChanged(cmnctl::screenman*, cmnctl::screenman* pNew) {
  // The buttons are constructed with a screen manager, so a change of manager discards and
  // recreates them; with no new one the array stays null.
  DeleteKeys();
  if (!pNew) return;
  const uint32_t uOrient = pNew->GetOrientation();
  for (uint32_t i = 0; i < NUMPAD_KEY_COUNT; ++i) {
    const numpadkey& k = NUMPAD_KEYS[i];
    m_apKeys[i] = new cmnctl::menubtn(pNew, k.m_bTurned ? uOrient ^ orient::SWAP : uOrient, this, static_cast<int32_t>(i));
    m_apKeys[i]->SetFont(k.m_uFont ? vFontHuge : vFontMedium);
  }
  m_bKeysCreated = 1;
}

void numpad::QueryFit(uint32_t* puFlags, uint32_t* puCustomKeys, uint32_t* puMatched, uint32_t* puUnmatched) {
  const uint32_t w = *puFlags;
  if (*puCustomKeys > 2) *puCustomKeys = 2;
  // Of the separator, point and comma bits at most one is handed back, tested in that order; a
  // request with none of them and no colon gets the separator.
  const uint32_t uBase = w & ~static_cast<uint32_t>(KPF_SEPARATOR | KPF_POINT | KPF_COMMA);
  uint32_t uProvided;
  uint32_t uMatching;
  if (w & KPF_SEPARATOR) {
    uProvided = uBase | KPF_SEPARATOR;
    uMatching = w | KPF_SEPARATOR;
  } else if (w & KPF_POINT) {
    uProvided = uBase | KPF_POINT;
    uMatching = w | KPF_SEPARATOR;
  } else if (w & KPF_COMMA) {
    uProvided = uBase | KPF_COMMA;
    uMatching = w | KPF_SEPARATOR;
  } else if (w & KPF_COLON) {
    uProvided = uBase;  // the colon bit stays
    uMatching = w | KPF_SEPARATOR;
  } else {
    uProvided = uBase | KPF_SEPARATOR;
    uMatching = w;
  }
  uint32_t uMatched = 0;
  uint32_t uUnmatched = 0;
  for (const numpadkey& k : NUMPAD_KEYS) {
    if (k.m_uKind != numpadkey::CHARACTER) continue;
    // Digits and the decimal key are counted for every request, minus only when it is asked for.
    // Digits alone give 10 matched and 1 unmatched, the unused decimal key; digits with a point
    // give 11 and 0.
    if (!(k.m_uMask & (w | KPF_DIGITS | KPF_SEPARATOR))) continue;
    if (k.m_uMask & uMatching)
      ++uMatched;
    else
      ++uUnmatched;
  }
  *puMatched = uMatched;
  *puUnmatched = uUnmatched;
  *puFlags = uProvided;
}

int32_t numpad::Layout(uint32_t uSide, uint32_t uLength, bool bProbe, uint32_t uFlags, uint32_t uCustomKeys) {
  cmnctl::screenman* pMan = GetScreenMan();
  if (!m_bKeysCreated || !pMan) return 0;
  if (uSide == side::LEFT || uSide == side::RIGHT) return 0;
  const int32_t g = static_cast<int32_t>(pMan->GetDesc().m_uGap);
  // Four 107-pixel rows make 428, plus three gaps, plus one pixel; at the bottom side iDown spends
  // that pixel above the keys.
  const int32_t iThickness = 429 + 3 * g;
  if (bProbe) return iThickness;
  const uint32_t uOrient = pMan->GetOrientation();
  const int32_t iPitch = KEY + g;
  const int32_t iDouble = 2 * KEY + g;
  const int32_t iDown = uSide == side::BOTTOM ? 1 : 0;
  // Places columns 1 to 4 from the far end. With uLength 800 and a gap of 5 the block starts at
  // 799 - 494 = 305, is 443 wide and ends at 748, leaving 52 pixels.
  const int32_t iBlockX = (static_cast<int32_t>(uLength) - 1) - (479 + 3 * g);
  // The keypad's own area once docked: the keys are placed in its logical
  // coordinates before the screen manager gives it its strip.
  rect rPad;
  geom::SizeRect(&rPad, uOrient, static_cast<int>(uLength), iThickness);
  auto place = [&](cmnctl::menubtn* pKey, int32_t x, int32_t y, int32_t w, int32_t h) {
    point q;
    geom::AnchorPoint(&q, uOrient, &rPad, anchor::TOPLEFT);
    geom::OffsetPoint(&q, &q, uOrient, x, y + iDown);
    rect r;
    geom::RectAtPoint(&r, uOrient, &q, anchor::TOPLEFT, w, h);
    pKey->SetRect(r);
    // RefreshKeys changes the state of visible buttons only, so a key hidden by an earlier layout
    // must be shown before that call.
    if (pKey->GetState() == BTN_HIDDEN) pKey->SetState(BTN_NORMAL);
  };
  // The left column, top to bottom by grid row: Backspace, the custom keys
  // asked for, minus when negative values are allowed.
  const uint32_t uKeys = uCustomKeys < 2 ? uCustomKeys : 2;
  bool abShown[NUMPAD_KEY_COUNT] = {};
  for (uint32_t i = 0; i < NUMPAD_KEY_COUNT; ++i) {
    const numpadkey& k = NUMPAD_KEYS[i];
    if (k.m_uCol != 0) continue;
    if (k.m_uKind == numpadkey::CUSTOM)
      abShown[i] = k.m_uCode < uKeys;
    else if (k.m_uKind == numpadkey::CHARACTER)
      abShown[i] = (uFlags & KPF_MINUS) != 0;
    else
      abShown[i] = true;
  }
  int32_t n = 0;
  for (uint32_t i = 0; i < NUMPAD_KEY_COUNT; ++i)
    if (abShown[i]) ++n;
  for (uint32_t uRow = 0, j = 0; uRow < 4; ++uRow)
    for (uint32_t i = 0; i < NUMPAD_KEY_COUNT; ++i) {
      const numpadkey& k = NUMPAD_KEYS[i];
      if (k.m_uCol != 0 || k.m_uRow != uRow) continue;
      if (!abShown[i]) {
        m_apKeys[i]->SetState(BTN_HIDDEN);
        continue;
      }
      // Spreads the shown keys evenly over the height of the four rows. With a pitch of 112, three
      // keys land at 0, 168 and 336; a single key takes 0, which also avoids dividing by zero.
      const int32_t y = n > 1 ? static_cast<int32_t>(j) * 3 * iPitch / (n - 1) : 0;
      place(m_apKeys[i], 51, y, iDouble, KEY);
      ++j;
    }
  for (uint32_t i = 0; i < NUMPAD_KEY_COUNT; ++i) {
    const numpadkey& k = NUMPAD_KEYS[i];
    if (k.m_uCol == 0) continue;
    place(m_apKeys[i], iBlockX + static_cast<int32_t>(k.m_uCol - 1) * iPitch, static_cast<int32_t>(k.m_uRow) * iPitch,
          k.m_uExtraCols ? iDouble : KEY, k.m_uExtraRows ? iDouble : KEY);
  }
  RefreshKeys();
  return iThickness;
}

void numpad::RefreshKeys() {
  cmnctl::screenman* pMan = GetScreenMan();
  if (!m_bKeysCreated || !pMan) return;
  uint32_t f = pMan->GetKeyFlags();
  if (f & KPF_SEPARATOR) {
    m_cSeparator = m_cOwnSeparator;
  } else if (f & KPF_POINT) {
    m_cSeparator = L'.';
    // The decimal key's mask in the table is KPF_SEPARATOR alone, so the bit is added for a point,
    // comma or colon request; otherwise the key would be disabled.
    f |= KPF_SEPARATOR;
  } else if (f & KPF_COMMA) {
    m_cSeparator = L',';
    f |= KPF_SEPARATOR;
  } else if (f & KPF_COLON) {
    m_cSeparator = L':';
    f |= KPF_SEPARATOR;
  } else {
    m_cSeparator = m_cOwnSeparator;
  }
  const uint32_t uCustom = pMan->GetCustomKeyCount();
  for (uint32_t i = 0; i < NUMPAD_KEY_COUNT; ++i) {
    const numpadkey& k = NUMPAD_KEYS[i];
    cmnctl::menubtn* pKey = m_apKeys[i];
    if (pKey->IsVisible()) {
      if (k.m_uKind == numpadkey::CUSTOM)
        pKey->SetState(k.m_uCode < uCustom && pMan->GetCustomKey(k.m_uCode)->m_bEnabled ? BTN_NORMAL : BTN_DISABLED);
      else if (k.m_uMask && !(k.m_uMask & f))
        pKey->SetState(BTN_DISABLED);
      else
        pKey->SetState(BTN_NORMAL);
    }
    if (k.m_uKind == numpadkey::CUSTOM) {
      if (k.m_uCode < uCustom)
        pKey->SetPhrase(pMan->GetCustomKey(k.m_uCode)->m_uPhrase);
      else
        pKey->SetText(L"");
    } else if (i == NUMPAD_SEPARATOR_KEY) {
      const wchar_t sz[2] = {m_cSeparator, 0};
      pKey->SetText(sz);
    } else if (k.m_uKind == numpadkey::COMMAND) {
      pKey->SetPhrase(m_auPhrases[k.m_uPhraseSlot]);
    } else {
      pKey->SetText(k.m_pszLabel);
    }
  }
}

int numpad::OnNotify(control*, int iCode, int iArg1, int) {
  if (iCode != static_cast<int>(notifycode::CLICK)) return 0;
  cmnctl::screenman* pMan = GetScreenMan();
  if (iArg1 < 0 || iArg1 >= static_cast<int>(NUMPAD_KEY_COUNT) || !pMan) return 1;
  const numpadkey& k = NUMPAD_KEYS[iArg1];
  switch (k.m_uKind) {
    case numpadkey::CHARACTER:
      // The decimal key sends the character RefreshKeys last put on it, not the table's point, so
      // label and input agree.
      pMan->SendKeyChar(iArg1 == static_cast<int>(NUMPAD_SEPARATOR_KEY) ? m_cSeparator : static_cast<wchar_t>(k.m_uCode));
      break;
    case numpadkey::COMMAND: pMan->SendKeyCommand(static_cast<int>(k.m_uCode)); break;
    default: pMan->SendCustomKey(k.m_uCode); break;
  }
  return 1;
}
