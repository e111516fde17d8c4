// The Unicode collation through which the shell and its commands compare names.
#pragma once

#include "uefi/protocol/unicode_collation.h"

namespace shell {

// Null until one is chosen.
extern EFI_UNICODE_COLLATION_PROTOCOL* gCollation;

// Prefers the instance for the platform's language, and keeps its first choice. EFI_UNSUPPORTED
// when there is none.
EFI_STATUS ChooseUnicodeCollation();

// Three-way, without regard to case. Until one is chosen, any collation serves.
int64_t CompareNames(const char16_t* a, const char16_t* b);

inline bool NamesEqual(const char16_t* a, const char16_t* b)
{
    return CompareNames(a, b) == 0;
}

} // namespace shell
