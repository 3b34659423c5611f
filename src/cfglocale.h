// The locale list and the current locale. A locale is a market setting: an
// id, a flag image and language codes in order of preference. Selecting one
// selects the user-interface language (the first of its codes the text
// tables know) and, by its index, the per-locale brand texts and images.
// The list is read from locale.xml at start-up; entry 0 is always the
// built-in default locale.
#pragma once

#include <stdint.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/phrasetable.h"
#include "base/widestr.h"

struct cfglocalerec {
  widestr m_wsId;
  uint32_t m_uLanguage = 0;         // index in the text table, 0 the default language
  std::vector<widestr> m_vCodes;    // in the order of the file
  std::vector<const wchar_t*> m_vpszCodes;  // the same as plain pointers, for the data logger
};

class cfglocale {
 public:
  cfglocale();

  // Reads locale.xml of the installation folder; false only when not even
  // an empty list could be made or the image sets cannot be created.
  bool Load();
  // Back to the default locale alone; the brand database goes back to its
  // built-in records with it.
  void Reset();

  // Locales including the built-in default at index 0.
  uint32_t GetLocaleCount() const;
  uint32_t GetCurrentLocale() const;
  // Index of the current locale's language in the text tables (0 default).
  uint32_t GetCurrentLanguage() const;
  // Index of the first locale with that id; 0 when none.
  uint32_t FindLocale(const wchar_t* pszId) const;
  widestr GetLocaleId(uint32_t uLocale) const;
  const std::vector<widestr>& GetLanguages(uint32_t uLocale) const;
  // The first of the locale's codes that the table knows; 0 when none.
  uint32_t FindLanguage(uint32_t uLocale, const phrasetable& table) const;
  // An index at or above the count selects 0; selecting another locale
  // switches the language, tells every page and reloads the images (only
  // the menu images when quiet).
  void SetLocale(uint32_t uLocale, bool bQuiet);

  // Index of a code among the text table's languages (0 when absent), and
  // the code of a text-table language.
  uint32_t FindLanguageCode(const wchar_t* pszCode) const;
  const wchar_t* GetLanguageCode(uint32_t uLanguage) const;

  static constexpr uint32_t INITIAL_CAPACITY = 10;

 private:
  friend struct cfglocaleseam;  // test data of tests/support/cfgseam.h
  // Entry 0 alone, in a new array of the initial capacity.
  void Restart();
  // Appends an entry, doubling the array when it is full.
  void Append(const cfglocalerec& rec);
  void Select(uint32_t uLocale, uint32_t uReloadMask);

  std::unique_ptr<cfglocalerec[]> m_vpLocales;  // entry 0 is the default locale
  uint32_t m_uLocaleCount = 0;
  uint32_t m_uCapacity = 0;
  uint32_t m_uLangCount = 0;
  uint32_t m_uCurrent = 0;
  uint32_t m_uLanguage = 0;
};

extern cfglocale vCfgLocale;
