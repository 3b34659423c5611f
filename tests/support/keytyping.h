// Keypad keys as a string, sent to the screen manager's edit target as the
// numeric keypad would send them: characters as they are, '<' backspace,
// '#' clear, '=' Enter, 'A' and 'P' the first and second custom key, and
// '|' closes the keypad.
#pragma once

#include "cmnctl/screenman.h"

inline void TypeKeys(cmnctl::screenman& man, const char* pszKeys) {
  for (const char* p = pszKeys; *p; ++p) {
    switch (*p) {
      case '<': man.SendKeyCommand(cmnctl::keycmd::BACKSPACE); break;
      case '#': man.SendKeyCommand(cmnctl::keycmd::CLEAR); break;
      case '=': man.SendKeyCommand(cmnctl::keycmd::ACCEPT); break;
      case 'A': man.SendCustomKey(0); break;
      case 'P': man.SendCustomKey(1); break;
      case '|': man.EndEdit(man.GetEditTarget()); break;
      default: man.SendKeyChar(static_cast<wchar_t>(*p)); break;
    }
  }
}
