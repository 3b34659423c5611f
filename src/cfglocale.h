// The locale list and the current locale. Until the locale loader exists this
// unit holds a list of ids that tests set (cfglocaleseam) and records every
// selection; selecting another locale tells every page, as the real unit does.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "base/widestr.h"

class cfglocale {
 public:
  cfglocale();

  // Locales including the built-in default at index 0.
  uint32_t GetLocaleCount() const;
  uint32_t GetCurrentLocale() const;
  // Index of the current locale's language in the text tables (0 default).
  uint32_t GetCurrentLanguage() const;
  // Index of the first locale with that id; 0 when none.
  uint32_t FindLocale(const wchar_t* pszId) const;
  widestr GetLocaleId(uint32_t uLocale) const;
  // An index at or above the count selects 0; selecting another locale posts
  // the language event to every page.
  void SetLocale(uint32_t uLocale, bool bQuiet);

 private:
  friend struct cfglocaleseam;
  std::vector<widestr> m_vIds;  // entry 0 is the default locale's empty id
  uint32_t m_uCurrent;
  uint32_t m_uLanguage = 0;
};

extern cfglocale vCfgLocale;

struct cfglocaleseam {
  // Replaces the list by the default locale and these ids; locale 0 current.
  static void SetIds(const std::vector<widestr>& vIds);
  // Every SetLocale call as (index, quiet), in order.
  static std::vector<std::pair<uint32_t, bool>>& Calls();
  // The text-table language the current locale stands for.
  static void SetLanguage(uint32_t uLanguage);
};
