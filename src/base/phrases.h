// The compiled text arrays of the eight user-interface languages, indexed by
// text id; PHRASE_LANGUAGES (base/phrasetable.h) binds them to their codes.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Highest text id of every language but French.
constexpr uint32_t PHRASE_LAST_ID = 313;
// French has one text more: the no-12-hour-clock marker.
constexpr uint32_t PHRASE_LAST_ID_FR = 314;
// A non-empty text of this id means the language has no 12-hour clock.
constexpr uint32_t PHRASE_ID_NO_12HOUR = 314;

extern const wchar_t* const PHRASES_EN[];
extern const wchar_t* const PHRASES_DE[];
extern const wchar_t* const PHRASES_ES[];
extern const wchar_t* const PHRASES_FR[];
extern const wchar_t* const PHRASES_KO[];
extern const wchar_t* const PHRASES_NL[];
extern const wchar_t* const PHRASES_SV[];
extern const wchar_t* const PHRASES_RU[];
