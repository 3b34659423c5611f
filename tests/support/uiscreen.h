// The screen set-up of toolkit and page tests: the application's screen
// description (1024 x 768, cells of 50 x 50, gap 1, its five text styles
// and three hierarchy levels), and the user-interface texts bound for the
// scope of a test in a chosen language.
#pragma once

#include <wchar.h>

#include "cmnctl/scrndesc.h"

const scrndesc* TestScrnDesc();

// Binds vPhraseTable to the compiled languages with the language of that
// code current; unbinds at the end of the scope.
class uiphrases {
 public:
  explicit uiphrases(const wchar_t* pszCode = L"en");
  ~uiphrases();
  uiphrases(const uiphrases&) = delete;
  uiphrases& operator=(const uiphrases&) = delete;
  // Another language, as the language setting would choose it; controls
  // hear of it by notifycode::LANGUAGE.
  void SetLanguage(const wchar_t* pszCode);
};
