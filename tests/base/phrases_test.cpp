#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/phrases.h"
#include "base/phrasetable.h"
#include "gfx/bmpfont.h"

namespace {

// Ids without a German or Spanish text: units, format patterns, codes, the
// version text and the payment texts.
std::set<uint32_t> UntranslatedIds(bool bMidcarbTranslated) {
  std::set<uint32_t> ids = {27,  28,  52,  57,  62,  74,  79,  88,  89,  90,  118, 124, 134, 135,
                            157, 159, 161, 178, 185, 186, 187, 276, 279, 287, 290, 292};
  for (uint32_t u = 251; u <= 261; ++u) ids.insert(u);
  if (bMidcarbTranslated) ids.erase(118);
  return ids;
}

struct langcase {
  const wchar_t* pszCode;
  const wchar_t* const* ppszTexts;
  uint32_t uLastId;
  std::set<uint32_t> nullIds;
};

const langcase* Languages() {
  static const langcase LANGS[] = {
      {L"Default", PHRASES_EN, PHRASE_LAST_ID, {159}},
      {L"en", PHRASES_EN, PHRASE_LAST_ID, {159}},
      {L"de", PHRASES_DE, PHRASE_LAST_ID, UntranslatedIds(false)},
      {L"es", PHRASES_ES, PHRASE_LAST_ID, UntranslatedIds(false)},
      {L"fr", PHRASES_FR, PHRASE_LAST_ID_FR, UntranslatedIds(true)},
      {L"ko", PHRASES_KO, PHRASE_LAST_ID, UntranslatedIds(true)},
      {L"nl", PHRASES_NL, PHRASE_LAST_ID, UntranslatedIds(true)},
      {L"sv", PHRASES_SV, PHRASE_LAST_ID, UntranslatedIds(true)},
      {L"ru", PHRASES_RU, PHRASE_LAST_ID, UntranslatedIds(true)},
  };
  return LANGS;
}
const unsigned LANG_COUNT = 9;

// Occurrences of "{1}".."{4}" and of line breaks: what a translation must keep.
struct shape {
  unsigned auArgs[4] = {0, 0, 0, 0};
  unsigned uBreaks = 0;
  bool operator==(const shape& o) const {
    for (int i = 0; i < 4; ++i)
      if (auArgs[i] != o.auArgs[i]) return false;
    return uBreaks == o.uBreaks;
  }
};

shape ShapeOf(const wchar_t* psz) {
  shape s;
  for (const wchar_t* p = psz; *p != 0; ++p) {
    if (p[0] == L'{' && p[1] >= L'1' && p[1] <= L'4' && p[2] == L'}') ++s.auArgs[p[1] - L'1'];
    if (p[0] == L'\r' && p[1] == L'\n') ++s.uBreaks;
  }
  return s;
}

// Characters the built-in fonts draw (Hangul checked by block only); U+200B
// marks where a long compound may break.
bool IsDrawable(wchar_t wc) {
  uint32_t u = static_cast<uint32_t>(wc);
  return u == '\r' || u == '\n' || (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0x17F) ||
         (u >= 0x400 && u <= 0x463) || u == 0x200B || (u >= 0x2018 && u <= 0x201F) || (u >= 0xAC00 && u <= 0xD7A3);
}

}  // namespace

TEST(BuiltInTexts, LanguageRecords) {
  const langcase* pLangs = Languages();
  for (unsigned u = 0; u < LANG_COUNT; ++u) {
    EXPECT_EQ(std::wstring(PHRASE_LANGUAGES[u].m_pszCode), pLangs[u].pszCode);
    EXPECT_EQ(PHRASE_LANGUAGES[u].m_ppszTexts, pLangs[u].ppszTexts) << u;
    EXPECT_EQ(PHRASE_LANGUAGES[u].m_uLastId, pLangs[u].uLastId) << u;
  }
  EXPECT_EQ(PHRASE_LANGUAGES[LANG_COUNT].m_pszCode, nullptr);
  EXPECT_EQ(PHRASE_LANGUAGES[LANG_COUNT].m_ppszTexts, nullptr);
  EXPECT_EQ(PHRASE_LANGUAGES[LANG_COUNT].m_uLastId, 0u);
}

TEST(BuiltInTexts, TextsPresentExactlyWhereExpected) {
  const langcase* pLangs = Languages();
  for (unsigned u = 0; u < LANG_COUNT; ++u) {
    const langcase& l = pLangs[u];
    for (uint32_t uId = 0; uId <= l.uLastId; ++uId) {
      const wchar_t* psz = l.ppszTexts[uId];
      if (l.nullIds.count(uId) != 0) {
        EXPECT_EQ(psz, nullptr) << std::wstring(l.pszCode) << " id " << uId;
      } else {
        ASSERT_NE(psz, nullptr) << std::wstring(l.pszCode) << " id " << uId;
        EXPECT_NE(psz[0], L'\0') << std::wstring(l.pszCode) << " id " << uId;
      }
    }
  }
}

TEST(BuiltInTexts, TranslationsKeepPlaceholdersAndLineBreaks) {
  const langcase* pLangs = Languages();
  for (unsigned u = 2; u < LANG_COUNT; ++u) {
    const langcase& l = pLangs[u];
    for (uint32_t uId = 0; uId <= PHRASE_LAST_ID; ++uId) {
      if (l.ppszTexts[uId] == nullptr || PHRASES_EN[uId] == nullptr) continue;
      EXPECT_TRUE(ShapeOf(l.ppszTexts[uId]) == ShapeOf(PHRASES_EN[uId]))
          << std::wstring(l.pszCode) << " id " << uId << ": " << std::wstring(l.ppszTexts[uId]);
    }
  }
}

TEST(BuiltInTexts, EveryCharacterIsDrawable) {
  const langcase* pLangs = Languages();
  for (unsigned u = 1; u < LANG_COUNT; ++u) {
    const langcase& l = pLangs[u];
    for (uint32_t uId = 0; uId <= l.uLastId; ++uId) {
      const wchar_t* psz = l.ppszTexts[uId];
      for (; psz != nullptr && *psz != 0; ++psz)
        EXPECT_TRUE(IsDrawable(*psz)) << std::wstring(l.pszCode) << " id " << uId << " U+" << std::hex
                                      << static_cast<uint32_t>(*psz);
    }
  }
}

TEST(BuiltInTexts, OnlyFrenchLacksTheTwelveHourClock) {
  phrasetable table;
  table.BindStatic(PHRASE_LANGUAGES);
  for (uint32_t u = 0; u < table.GetLanguageCount(); ++u) {
    table.SetLanguage(u);
    bool bFrench = std::wstring(table.GetLanguageCode(u)) == L"fr";
    EXPECT_EQ(table.GetText(PHRASE_ID_NO_12HOUR)[0] != 0, bFrench) << u;
  }
}

// Texts on the service pages' narrow places, in every language: a label
// that does not wrap holds its whole text, and a button that wraps breaks
// only at spaces and U+200B, so none of its words may be wider than it.
TEST(BuiltInTexts, TextsFitTheirPlaces) {
  struct place {
    const char* pszWhere;
    std::vector<uint32_t> vIds;
    const bmpfont* pFont;
    int32_t iWidth;  // pixels for the text
    bool bWraps;
  } const PLACES[] = {
      // The valve tiles' solenoid and water labels: 75 long, 5 padding each end.
      {"solenoid label", {35, 36, 37, 38, 39, 54}, vFontDefault, 65, false},
      {"water label", {33, 34, 118, 158}, vFontDefault, 65, false},
      // The data page's item buttons (300 wide), the sold-out page's and the
      // drink options page's buttons (150 wide), 1 pixel in from each edge.
      {"data page button", {141, 228, 6, 5, 7, 8, 9}, vFontMedium, 298, true},
      {"sold-out sensors button", {122, 281}, vFontDefault, 148, true},
      {"use-defaults button", {184}, vFontDefault, 148, true},
      // The syrup tags' name line: the tag's 172 pixels less its 72-pixel
      // thickness, which the picture takes, 1 pixel in from each end.
      {"syrup tag name", {22, 23, 119}, vFontTiny, 98, true},
      // The valve matrix page's captions above the ratio set and the water
      // badges: one line, 150 wide, a line high.
      {"valve matrix caption", {45, 139, 140}, vFontDefault, 150, false},
      {"drag hint", {53}, vFontTiny, 150, false},
  };
  const langcase* pLangs = Languages();
  for (unsigned u = 1; u < LANG_COUNT; ++u) {
    const langcase& l = pLangs[u];
    for (const place& p : PLACES)
      for (uint32_t uId : p.vIds) {
        const wchar_t* psz = l.ppszTexts[uId] ? l.ppszTexts[uId] : PHRASES_EN[uId];
        std::vector<std::wstring> vParts(1);
        for (const wchar_t* q = psz; *q; ++q) {
          if (p.bWraps && (*q == L' ' || *q == 0x200B || *q == L'\r' || *q == L'\n'))
            vParts.emplace_back();
          else
            vParts.back() += *q;
        }
        for (const std::wstring& ws : vParts)
          EXPECT_LE(static_cast<int32_t>(bmpfont::DrawText(nullptr, 0, 0, 0, ws.c_str(), p.pFont).w), p.iWidth)
              << std::wstring(l.pszCode) << " id " << uId << " on the " << p.pszWhere << ": " << ws;
      }
  }
}
