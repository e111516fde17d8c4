// The fixed aliases that command sets give some of their commands.
#pragma once

#include <span>

#include "uefi/types.h"

namespace shell {

// Both texts are static.
struct BUILTIN_ALIAS_ENTRY {
    const char16_t* Command;
    const char16_t* Alias;
};

EFI_STATUS RegisterBuiltInAlias(const char16_t* command, const char16_t* alias);

// In the order of the aliases.
std::span<const BUILTIN_ALIAS_ENTRY> BuiltInAliasList();

// True for either side of a pair, in any case.
bool IsBuiltInAlias(const char16_t* name);

void FreeBuiltInAliases();

} // namespace shell
