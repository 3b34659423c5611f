/*
 * Checks text lookup and placeholder filling in phrasetable. A table is bound either to compiled
 * language records or to dictionary columns, a current language is selected by index, and GetText,
 * Format and FormatInto look ids up in that language first. Language 0 is the fallback, and a text
 * found nowhere comes back empty, not null. The two kinds of binding differ in how they treat an
 * id beyond the current language's texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/phrasetable.h"

namespace {

// Gives null a visible form, because a wstring can't be built from it and the tests must tell it
// from an empty text.
std::wstring Str(const wchar_t* psz) { return psz != nullptr ? std::wstring(psz) : std::wstring(L"<null>"); }

// A small compiled table whose gaps are known: language 1 has an empty text
// for id 1, no text for id 2 and stops at id 2; language 0 stops at id 3.
const wchar_t* const DEF_TEXTS[] = {L"zero", L"one", L"two", L"three"};
const wchar_t* const XX_TEXTS[] = {L"nul", L"", nullptr};
// The number is the last valid id, not a count, so four texts give 3. The null row ends the list
// and isn't counted as a language.
const phraselang SMALL_LANGS[] = {
    {DEF_TEXTS, 3, L"Default"},
    {XX_TEXTS, 2, L"xx"},
    {nullptr, 0, nullptr},
};

}  // namespace

TEST(PhraseTable, UnboundGivesEmptyTexts) {
  // The shared table has to be unbound here, so nothing may bind it earlier in the same process.
  EXPECT_EQ(vPhraseTable.GetLanguageCount(), 0u);
  EXPECT_EQ(Str(vPhraseTable.GetText(0)), L"");

  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  EXPECT_EQ(table.GetLanguageCount(), 9u);
  table.BindStatic(nullptr);
  EXPECT_EQ(table.GetLanguageCount(), 0u);
  EXPECT_EQ(Str(table.GetText(0)), L"");
  EXPECT_EQ(table.GetLanguageCode(0), nullptr);
  EXPECT_EQ(table.SetLanguage(3), 0u);
  EXPECT_EQ(table.Format(4, L"A"), L"");

  table.BindStatic(PHRASE_LANGUAGES);
  table.SetLanguage(2);
  table.Clear();
  EXPECT_EQ(Str(table.GetText(0)), L"");
  // SetLanguage returns the previous index, so 0 shows that Clear dropped the selection of 2 as
  // well.
  EXPECT_EQ(table.SetLanguage(0), 0u);
}

TEST(PhraseTable, CompiledLookupFallsBackToDefaultThenEmpty) {
  struct lookupcase {
    const wchar_t* pszLang;
    uint32_t uId;
    const wchar_t* pszWant;
  };
  // A miss in the current language is retried in language 0 alone. German at 314 is past the last
  // id in both, so the answer is empty although French has a text there.
  const lookupcase CASES[] = {
      {L"Default", 0, L"Lighting"},
      {L"en", 0, L"Lighting"},
      {L"de", 27, L"s"},        // German has no unit texts
      {L"de", 79, L"ml/s"},
      {L"de", 118, L"Midcarb"},
      {L"de", 159, L""},        // no text in any language
      {L"de", 400, L""},        // beyond every table
      {L"fr", 314, L"X"},       // French marks its missing 12-hour clock
      {L"de", 314, L""},        // beyond German's and English's last id
      {L"Default", 314, L""},
  };
  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  for (const lookupcase& c : CASES) {
    uint32_t uLang = table.FindLanguage(c.pszLang);
    table.SetLanguage(uLang);
    EXPECT_EQ(Str(table.GetText(c.uId)), c.pszWant) << Str(c.pszLang) << " id " << c.uId;
    EXPECT_EQ(table.GetTextCopy(c.uId), c.pszWant) << Str(c.pszLang) << " id " << c.uId;
  }

  // Current language's own text wins over English.
  table.SetLanguage(table.FindLanguage(L"de"));
  EXPECT_NE(Str(table.GetText(0)), L"Lighting");
  EXPECT_NE(Str(table.GetText(0)), L"");
}

TEST(PhraseTable, CompiledGapsAndShortRecords) {
  // Language 1 is current: an empty text, an absent one and an id past its last one, such as 3
  // after 2, are each looked up again in language 0.
  const struct {
    uint32_t uId;
    const wchar_t* pszWant;
  } CASES[] = {
      {0, L"nul"},    // own text
      {1, L"one"},    // own text empty
      {2, L"two"},    // own text absent
      {3, L"three"},  // beyond own last id
      {4, L""},       // beyond language 0's last id
  };
  phrasetable table;
  table.BindStatic(SMALL_LANGS);
  ASSERT_EQ(table.GetLanguageCount(), 2u);
  table.SetLanguage(1);
  for (const auto& c : CASES) EXPECT_EQ(Str(table.GetText(c.uId)), c.pszWant) << "id " << c.uId;
}

TEST(PhraseTable, LanguageSelectionAndCodes) {
  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  const wchar_t* const CODES[] = {L"Default", L"en", L"de", L"es", L"fr", L"ko", L"nl", L"sv", L"ru"};
  for (uint32_t u = 0; u < 9; ++u) EXPECT_EQ(Str(table.GetLanguageCode(u)), CODES[u]);
  EXPECT_EQ(table.GetLanguageCode(9), nullptr);

  // Codes match whole and case-sensitively. An unknown, empty or null code gives 0, the same
  // answer as for Default, so the result alone doesn't show a failed search.
  const struct {
    const wchar_t* pszCode;
    uint32_t uWant;
  } FINDS[] = {{L"xx", 0}, {L"de", 2}, {L"Default", 0}, {L"ru", 8}, {L"DE", 0}, {L"d", 0}, {L"", 0}, {nullptr, 0}};
  for (const auto& f : FINDS) EXPECT_EQ(table.FindLanguage(f.pszCode), f.uWant) << Str(f.pszCode);

  // Each call returns the index that was current before it: 9 is out of range, so that call
  // returns 2 and selects 0, which the call with 1000 then returns.
  EXPECT_EQ(table.SetLanguage(2), 0u);
  EXPECT_EQ(table.SetLanguage(9), 2u);  // out of range selects Default
  EXPECT_EQ(Str(table.GetText(0)), L"Lighting");
  EXPECT_EQ(table.SetLanguage(1000), 0u);
  EXPECT_EQ(table.SetLanguage(8), 0u);
  EXPECT_EQ(table.SetLanguage(0), 8u);
}

TEST(PhraseTable, DictionaryLookup) {
  std::vector<phrasecolumn> vDict(3);
  vDict[0].m_wsCode = L"Default";
  vDict[0].m_vTexts = {L"d0", L"d1", L"d2"};
  vDict[1].m_wsCode = L"de";
  vDict[1].m_vTexts = {L"g0", L"", L"g2", L""};
  vDict[2].m_wsCode = L"fr";
  vDict[2].m_vTexts = {L"f0"};

  phrasetable table;
  table.BindDictionary(&vDict);
  EXPECT_EQ(table.GetLanguageCount(), 3u);
  EXPECT_EQ(Str(table.GetLanguageCode(1)), L"de");
  EXPECT_EQ(table.GetLanguageCode(3), nullptr);
  EXPECT_EQ(table.FindLanguage(L"fr"), 2u);

  // Only an empty text inside the current column falls back. Column 1 has four entries, so its
  // empty id 1 becomes d1, but id 1 is past the end of the one-entry column 2 and stays empty,
  // unlike in compiled tables.
  const struct {
    uint32_t uLang;
    uint32_t uId;
    const wchar_t* pszWant;
  } CASES[] = {
      {1, 0, L"g0"},
      {1, 1, L"d1"},  // empty text falls back to column 0
      {1, 3, L""},    // empty, and column 0 is shorter than the id
      {1, 4, L""},    // beyond the column
      {2, 1, L""},    // beyond the current column: no fallback even though column 0 has it
      {0, 2, L"d2"},
      {0, 3, L""},
  };
  for (const auto& c : CASES) {
    table.SetLanguage(c.uLang);
    EXPECT_EQ(Str(table.GetText(c.uId)), c.pszWant) << "lang " << c.uLang << " id " << c.uId;
  }

  table.SetLanguage(1);
  EXPECT_EQ(table.Format(2, L"x"), L"g2");

  table.BindDictionary(nullptr);
  EXPECT_EQ(table.GetLanguageCount(), 0u);
  EXPECT_EQ(Str(table.GetText(0)), L"");
}

TEST(PhraseTable, EmptyDictionaryIsSafe) {
  std::vector<phrasecolumn> vDict;
  phrasetable table;
  table.BindDictionary(&vDict);
  // With no columns even index 0 doesn't exist, so the lookup can't rely on the fallback column
  // being there.
  EXPECT_EQ(table.SetLanguage(1), 0u);
  EXPECT_EQ(Str(table.GetText(0)), L"");
  EXPECT_EQ(table.GetLanguageCode(0), nullptr);
}

TEST(PhraseTable, FormatFillsPlaceholders) {
  struct formatcase {
    const wchar_t* pszText;
    const wchar_t* apszArgs[4];
    const wchar_t* pszWant;
  };
  // Only {1} to {4} are placeholders; other braces are copied as they stand. In {{1}} the first
  // brace is plain text, {1} becomes A and the last brace follows, giving {A}. A null argument
  // fills in nothing.
  const formatcase CASES[] = {
      {L"{1}: {2} {3}", {L"A", L"B", nullptr, nullptr}, L"A: B "},
      {L"{4}{3}{2}{1}", {L"a", L"bb", L"ccc", L"dddd"}, L"ddddcccbba"},
      {L"{1}-{1}", {L"xy", nullptr, nullptr, nullptr}, L"xy-xy"},
      {L"{5} {0} {} {", {L"A", nullptr, nullptr, nullptr}, L"{5} {0} {} {"},
      {L"a{1", {L"A", nullptr, nullptr, nullptr}, L"a{1"},
      {L"{{1}}", {L"A", nullptr, nullptr, nullptr}, L"{A}"},
      {L"<{1}>", {L"{2}", L"B", nullptr, nullptr}, L"<{2}>"},  // arguments are not expanded
      {L"{1}", {nullptr, nullptr, nullptr, nullptr}, L""},
      {L"{1}", {L"", nullptr, nullptr, nullptr}, L""},
      {L"", {L"A", nullptr, nullptr, nullptr}, L""},
      {L"\x00E9\x0436\xD55C {2}", {nullptr, L"\xAC00", nullptr, nullptr}, L"\x00E9\x0436\xD55C \xAC00"},
  };
  for (const formatcase& c : CASES) {
    const wchar_t* const TEXTS[] = {c.pszText};
    const phraselang LANGS[] = {{TEXTS, 0, L"Default"}, {nullptr, 0, nullptr}};
    phrasetable table;
    table.BindStatic(LANGS);
    widestr ws = table.Format(0, c.apszArgs[0], c.apszArgs[1], c.apszArgs[2], c.apszArgs[3]);
    EXPECT_EQ(ws, c.pszWant) << Str(c.pszText);
    EXPECT_EQ(ws.GetLength(), wcslen(c.pszWant)) << Str(c.pszText);

    wchar_t awc[64];
    EXPECT_EQ(Str(table.FormatInto(awc, 64, 0, c.apszArgs[0], c.apszArgs[1], c.apszArgs[2], c.apszArgs[3])),
              c.pszWant);
  }

  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  EXPECT_EQ(table.Format(74, L"A", L"B", nullptr), L"A: B ");
  EXPECT_EQ(table.Format(4, L"12"), L"Valve 12");
  EXPECT_EQ(table.Format(17), L"Save Settings\r\nand Exit");
}

TEST(PhraseTable, ExpandArgsStopsAtCapacity) {
  struct expandcase {
    unsigned uSize;
    const wchar_t* pszText;
    const wchar_t* pszWant;
  };
  // The size includes the terminator, the return value doesn't. With size 4, x{1}y has room for
  // three characters, x, A and B; size 6 holds xABCy exactly.
  const expandcase CASES[] = {
      {1, L"abc", L""},         // only the terminator
      {3, L"abc", L"ab"},       // ends inside the text
      {4, L"x{1}y", L"xAB"},    // ends inside the argument
      {3, L"{1}{2}", L"AB"},    // ends where the argument does
      {6, L"x{1}y", L"xABCy"},  // exact fit
      {5, nullptr, L""},
  };
  for (const expandcase& c : CASES) {
    wchar_t awc[16];
    wmemset(awc, L'#', 16);
    unsigned n = phrasetable::ExpandArgs(awc, c.uSize, c.pszText, L"ABC", L"D", nullptr, nullptr);
    EXPECT_EQ(Str(awc), c.pszWant) << c.uSize << " " << Str(c.pszText);
    EXPECT_EQ(n, wcslen(c.pszWant));
    // The buffer was prefilled, so the element just past the capacity shows an overrun.
    EXPECT_EQ(awc[c.uSize], L'#') << "wrote past the capacity";
  }

  wchar_t wc = L'#';
  EXPECT_EQ(phrasetable::ExpandArgs(&wc, 0, L"abc", nullptr, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(wc, L'#');

  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  // A zero capacity leaves wc alone, so the empty string returned by FormatInto can't be the
  // caller's buffer.
  EXPECT_EQ(Str(table.FormatInto(&wc, 0, 0)), L"");
  EXPECT_EQ(wc, L'#');
  wchar_t awc[5];
  EXPECT_EQ(Str(table.FormatInto(awc, 5, 4, L"7")), L"Valv");
}
