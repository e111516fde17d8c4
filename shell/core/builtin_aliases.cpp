#include "shell/core/builtin_aliases.h"

#include "base/array.h"
#include "shell/support/collation.h"

namespace shell {
namespace {

constinit Array<BUILTIN_ALIAS_ENTRY> gAliases;

} // namespace

EFI_STATUS RegisterBuiltInAlias(const char16_t* command, const char16_t* alias)
{
    size_t place = 0;
    while (place < gAliases.Size() && CompareNames(gAliases[place].Alias, alias) < 0)
        place++;
    return Allocated(gAliases.Insert(place, {command, alias}));
}

std::span<const BUILTIN_ALIAS_ENTRY> BuiltInAliasList()
{
    return gAliases.Span();
}

bool IsBuiltInAlias(const char16_t* name)
{
    return std::any_of(gAliases.begin(), gAliases.end(), [name](const BUILTIN_ALIAS_ENTRY& entry) {
        return NamesEqual(entry.Command, name) || NamesEqual(entry.Alias, name);
    });
}

void FreeBuiltInAliases()
{
    gAliases = {};
}

} // namespace shell
