#include "base/phrases.h"

#include "base/phrasetable.h"

// English serves both as language 0, the fallback of every lookup, and as
// "en" so that a locale can name it.
const phraselang PHRASE_LANGUAGES[] = {
    {PHRASES_EN, PHRASE_LAST_ID, L"Default"},
    {PHRASES_EN, PHRASE_LAST_ID, L"en"},
    {PHRASES_DE, PHRASE_LAST_ID, L"de"},
    {PHRASES_ES, PHRASE_LAST_ID, L"es"},
    {PHRASES_FR, PHRASE_LAST_ID_FR, L"fr"},
    {PHRASES_KO, PHRASE_LAST_ID, L"ko"},
    {PHRASES_NL, PHRASE_LAST_ID, L"nl"},
    {PHRASES_SV, PHRASE_LAST_ID, L"sv"},
    {PHRASES_RU, PHRASE_LAST_ID, L"ru"},
    {nullptr, 0, nullptr},
};
