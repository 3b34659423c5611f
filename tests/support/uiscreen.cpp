/*
 * Supplies one fixed screen description, built on first use and shared by all callers, and binds
 * the phrase table for the life of a scope object.
 */
#include "support/uiscreen.h"

#include "base/phrasetable.h"
#include "gfx/bmpfont.h"

namespace {

scrndesc MakeDesc() {
  // Static because the description keeps only a pointer to the levels, which must outlive this
  // call.
  static hierlevel aLevels[3] = {
      {0, 0, 20, -3, 40, 10, 5, vFontLarge},
      {35, 0, 20, -3, 35, 10, 5, vFontMedium},
      {60, 0, 20, -3, 27, 10, 5, vFontSmall},
  };
  scrndesc d = {};
  d.m_auScale[0] = d.m_auScale[1] = 123;
  d.m_uWidth = 1024;
  d.m_uHeight = 768;
  d.m_uCellW = d.m_uCellH = 50;
  d.m_uGap = 1;
  d.m_aStyles[0] = {vFontSmall, 5, 5, 22};
  d.m_aStyles[1] = {vFontMedium, 2, 2, 21};
  d.m_aStyles[2] = {vFontSmall, 5, 5, 22};
  d.m_aStyles[3] = {vFontTiny, 5, 5, 19};
  d.m_aStyles[4] = {vFontMedium, 7, 7, 47};
  d.m_pLevels = aLevels;
  d.m_uLevelCount = 3;
  return d;
}

}  // namespace

const scrndesc* TestScrnDesc() {
  static const scrndesc d = MakeDesc();
  return &d;
}

uiphrases::uiphrases(const wchar_t* pszCode) {
  // Binding comes first, since SetLanguage looks the code up in the table.
  vPhraseTable.BindStatic(PHRASE_LANGUAGES);
  SetLanguage(pszCode);
}

uiphrases::~uiphrases() { vPhraseTable.Clear(); }

void uiphrases::SetLanguage(const wchar_t* pszCode) { vPhraseTable.SetLanguage(vPhraseTable.FindLanguage(pszCode)); }
