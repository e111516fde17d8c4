#include "shell/core/aliases.h"

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "shell/core/buffer_free_list.h"
#include "shell/core/builtin_aliases.h"

namespace shell {
namespace {

Result<WideString> LowerCaseAliasName(WideView alias)
{
    WideString name(alias);
    for (char16_t& c : name)
        c = CharToLower(c);
    return Allocated(std::move(name));
}

Result<WideString> ReadAlias(WideView alias, bool* isVolatile)
{
    const WideString name = TRY(LowerCaseAliasName(alias));
    uint32_t attributes = 0;
    const PoolArray<uint8_t> data =
        TRY(ReadVariableAlloc(name.CStr(), gShellAliasGuid, &attributes));
    if (isVolatile)
        *isVolatile = IsVolatileVariable(attributes);
    return Allocated(WideString(TextIn<char16_t>(data.Span())));
}

} // namespace

const char16_t* GetAlias(const char16_t* alias, bool* isVolatile)
{
    return AddBufferToFreeList(alias ? ReadAlias(alias, isVolatile).ValueOr(WideString::Missing())
                                     : AliasNameList());
}

EFI_STATUS SetAlias(const char16_t* command, const char16_t* alias, bool replace, bool isVolatile)
{
    const char16_t* name = alias ? alias : command;
    TRY(Require(!name || !IsBuiltInAlias(name), EFI_ACCESS_DENIED));
    TRY(Require(command && command[0] != 0, EFI_INVALID_PARAMETER));
    if (alias && !replace) {
        const EFI_STATUS existing = ReadAlias(alias, nullptr).Status();
        if (existing != EFI_NOT_FOUND)
            return IsError(existing) ? existing : EFI_ACCESS_DENIED;
    }
    return WriteAliasVariable(command, alias, isVolatile);
}

WideString AliasNameList()
{
    WideString names;
    for (const VARIABLE_NAME& alias : ListVariables(&gShellAliasGuid).ValueOr({}))
        names.Append(alias.Name).Append(u';');
    return names.IsEmpty() ? WideString::Missing() : std::move(names);
}

EFI_STATUS WriteAliasVariable(const char16_t* command, const char16_t* alias, bool isVolatile)
{
    const WideString name = TRY(LowerCaseAliasName(alias ? alias : command));
    if (!alias)
        return DeleteVariable(name.CStr(), gShellAliasGuid);
    return ReplaceVariable(name.CStr(), gShellAliasGuid, BootOnlyAttributes(isVolatile),
                           BytesAt(command, WideSize(command)));
}

} // namespace shell
