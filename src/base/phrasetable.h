// Language text tables: every user-visible text is addressed by a numeric
// text id and resolved in the current language, falling back to language 0
// and then to the empty text. A table is bound either to the compiled
// languages (PHRASE_LANGUAGES) or to a dictionary of columns built at run
// time; it never owns what it is bound to.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include <vector>

#include "base/widestr.h"

// One language of the compiled table. A null code ends the table.
struct phraselang {
  const wchar_t* const* m_ppszTexts;  // text of each id; null: no text for it
  uint32_t m_uLastId;                 // highest id m_ppszTexts holds
  const wchar_t* m_pszCode;           // language code, e.g. "de"
};

// One language of a dictionary, indexed by text id.
struct phrasecolumn {
  std::vector<widestr> m_vTexts;
  widestr m_wsCode;
};

class phrasetable {
 public:
  constexpr phrasetable() : m_pStatic(nullptr), m_pDict(nullptr), m_uCount(0), m_uLang(0) {}

  // Unbinds: every lookup gives the empty text.
  void Clear();
  // Binds to compiled records up to the first null code, language 0. A null
  // argument unbinds.
  void BindStatic(const phraselang* pLangs);
  // Binds to dictionary columns, language 0. A null argument unbinds. The
  // columns must outlive the binding.
  void BindDictionary(const std::vector<phrasecolumn>* pDict);

  uint32_t GetLanguageCount() const { return m_uCount; }
  // Code of a language; null when the index is not below the count.
  const wchar_t* GetLanguageCode(uint32_t uIdx) const;
  // Index of the first language whose code is exactly pszCode; 0 when none.
  uint32_t FindLanguage(const wchar_t* pszCode) const;
  // Makes a language current (0 for an index not below the count) and
  // returns the previous one.
  uint32_t SetLanguage(uint32_t uIdx);

  // Text of an id in the current language, else language 0's, else "".
  // Never null; valid while the bound data lives.
  const wchar_t* GetText(uint32_t uId) const;
  widestr GetTextCopy(uint32_t uId) const;
  // The id's text with "{1}".."{4}" replaced by the arguments; a null
  // argument counts as the empty text.
  widestr Format(uint32_t uId, const wchar_t* psz1 = nullptr, const wchar_t* psz2 = nullptr,
                 const wchar_t* psz3 = nullptr, const wchar_t* psz4 = nullptr) const;
  // As Format, into a caller's buffer of uSize characters including the
  // terminator; returns the buffer, or "" when there is no room at all.
  const wchar_t* FormatInto(wchar_t* pOut, unsigned uSize, uint32_t uId, const wchar_t* psz1 = nullptr,
                            const wchar_t* psz2 = nullptr, const wchar_t* psz3 = nullptr,
                            const wchar_t* psz4 = nullptr) const;

  // Copies pszText into pOut with each placeholder replaced by its argument
  // (inserted unchanged). Writes at most uSize - 1 characters and always
  // terminates when uSize > 0; returns the number of characters written.
  static unsigned ExpandArgs(wchar_t* pOut, unsigned uSize, const wchar_t* pszText, const wchar_t* psz1,
                             const wchar_t* psz2, const wchar_t* psz3, const wchar_t* psz4);

 private:
  const phraselang* m_pStatic;
  const std::vector<phrasecolumn>* m_pDict;
  uint32_t m_uCount;
  uint32_t m_uLang;
};

// The compiled texts of eight languages: "Default" (English), "en", "de",
// "es", "fr", "ko", "nl", "sv", "ru", then the null record.
extern const phraselang PHRASE_LANGUAGES[];

// The user-interface table; unbound until the application start binds it.
extern phrasetable vPhraseTable;
