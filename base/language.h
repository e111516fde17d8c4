// Choosing among language codes.
#pragma once

#include <initializer_list>

#include "base/pool_string.h"

// How a list of languages is written: "engfra", or "en-US;fr-FR".
enum class LANGUAGE_CODES : bool { Rfc4646, Iso639 };

constexpr size_t kIso639CodeLength = 3;

// Takes the first language off `list`. Stray separators give empty ones.
NarrowView TakeLanguage(NarrowView& list, LANGUAGE_CODES codes);

// Whether `language` is, as a whole, one of `list`. Of an ISO 639-2 code three letters count.
bool LanguageListContains(NarrowView list, NarrowView language, LANGUAGE_CODES codes);

// The supported language that begins like the first candidate for which there is one: "fr" picks
// "fr-FR", and "en-US" is shortened until it picks "en". Of a candidate that is a list only the
// first language counts, and an empty one is passed over. Missing when none matches.
NarrowString PickBestLanguage(NarrowView supported, LANGUAGE_CODES codes,
                              std::initializer_list<NarrowView> candidates);
