// The numeric keypad: 17 menu-button keys (digits, minus, a decimal
// separator, Clear, Backspace, Enter and two custom keys) docked at the top
// or bottom of a screen. The screen manager shows it while an edit wants
// keys; its keys send characters and commands to the edit being edited.
//
//   numpad pad(31, 29, 30);  // Backspace, Enter, Clear phrases
//   pMan->AddKeypad(&pad, side::BOTTOM, 1);
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "cmnctl/keypad.h"

namespace cmnctl {
class menubtn;
}

// One key of the table; the row number is the key's button id.
struct numpadkey {
  enum : uint32_t { CHARACTER = 0, COMMAND = 1, CUSTOM = 2 };
  uint32_t m_uKind;
  uint32_t m_uCode;        // the character; the command; the custom-key index
  uint32_t m_uMask;        // keypad flags that enable the key
  uint32_t m_uPhraseSlot;  // commands: 0 Clear, 1 Backspace, 2 Enter
  const wchar_t* m_pszLabel;
  uint32_t m_uCol;         // grid columns 0-4, rows 0-3 from the logical top
  uint32_t m_uRow;
  uint8_t m_uExtraCols;
  uint8_t m_uExtraRows;
  uint8_t m_uFont;         // 0 the command font, 1 the character font
  uint8_t m_bTurned;       // the label runs along the tall key
};

constexpr uint32_t NUMPAD_KEY_COUNT = 17;
constexpr uint32_t NUMPAD_SEPARATOR_KEY = 12;
extern const numpadkey NUMPAD_KEYS[NUMPAD_KEY_COUNT];

class numpad : public cmnctl::keypad {
 public:
  numpad(uint32_t uBackspacePhrase, uint32_t uEnterPhrase, uint32_t uClearPhrase);
  // Deletes the keys, then undocks.
  ~numpad() override;

  void QueryFit(uint32_t* puFlags, uint32_t* puCustomKeys, uint32_t* puMatched, uint32_t* puUnmatched) override;
  int32_t Layout(uint32_t uSide, uint32_t uLength, bool bProbe, uint32_t uFlags, uint32_t uCustomKeys) override;
  void RefreshKeys() override;
  // Makes the keys on the new screen manager (none when undocked).
  void OnScreenChanged(cmnctl::screenman* pOld, cmnctl::screenman* pNew) override;
  // A key's CLICK: its character, command or custom key to the edit.
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  // Key n of the table, null while not docked.
  cmnctl::menubtn* GetKey(uint32_t n) const { return n < NUMPAD_KEY_COUNT ? m_apKeys[n] : nullptr; }
  wchar_t GetSeparator() const { return m_cSeparator; }

 private:
  void DeleteKeys();

  cmnctl::menubtn* m_apKeys[NUMPAD_KEY_COUNT];
  uint32_t m_auPhrases[3];
  uint8_t m_bKeysCreated;
  wchar_t m_cOwnSeparator;
  wchar_t m_cSeparator;
};
