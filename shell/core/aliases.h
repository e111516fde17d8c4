// Aliases. They live only in the firmware's variable store, under their names in lower case.
#pragma once

#include "base/pool_string.h"

namespace shell {

inline constexpr EFI_GUID gShellAliasGuid = "0053d9d6-2659-4599-a26b-ef4536e631a9"_guid;

// The members of the Shell protocol. Texts last until the command line ends.
const char16_t* GetAlias(const char16_t* alias, bool* isVolatile);
EFI_STATUS SetAlias(const char16_t* command, const char16_t* alias, bool replace, bool isVolatile);

// "a;b;". Missing when there is no alias.
WideString AliasNameList();

// SetAlias without its rules, which protect the built-in aliases. A null alias deletes the one
// that `command` names.
EFI_STATUS WriteAliasVariable(const char16_t* command, const char16_t* alias, bool isVolatile);

} // namespace shell
