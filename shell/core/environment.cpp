#include "shell/core/environment.h"

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "shell/core/buffer_free_list.h"

namespace shell {

constinit bool gNoNestingIsReadOnly = true;

namespace {

constexpr WideView kReadOnlyNames[] = {
    u"cwd", u"lasterror", u"profiles", u"uefishellsupport", u"uefishellversion", u"uefiversion"};

constinit Environment gCache;

// Hidden or not.
ENVIRONMENT_NODE* FindNode(const Environment& environment, WideView name)
{
    for (ENVIRONMENT_NODE& node : environment) {
        if (node.Name == name)
            return &node;
    }
    return nullptr;
}

bool IsHidden(WideView name)
{
    const ENVIRONMENT_NODE* node = FindNode(gCache, name);
    return node && node->Hidden;
}

Result<ENVIRONMENT_NODE> MakeNode(WideView name, WideView value, uint32_t attributes,
                                  bool hidden = false)
{
    ENVIRONMENT_NODE node = {WideString(name), WideString(value), attributes, hidden};
    TRY(Allocated(node.Name && node.Value));
    return node;
}

// In place of a node of that name, else at the end.
EFI_STATUS PutNode(Environment& environment, ENVIRONMENT_NODE node)
{
    ENVIRONMENT_NODE* old = FindNode(environment, node.Name);
    if (!old)
        return Allocated(environment.Append(std::move(node)));
    *old = std::move(node);
    return EFI_SUCCESS;
}

Result<ENVIRONMENT_NODE> ReadNode(const char16_t* name)
{
    uint32_t attributes = 0;
    const PoolArray<uint8_t> data = TRY(ReadVariableAlloc(name, gShellVariableGuid, &attributes));
    return MakeNode(name, TextIn<char16_t>(data.Span()), attributes, IsHidden(name));
}

EFI_STATUS WriteNode(const ENVIRONMENT_NODE& node)
{
    return ReplaceVariable(node.Name.CStr(), gShellVariableGuid,
                           BootOnlyAttributes(IsVolatileVariable(node.Attributes)),
                           BytesOf(node.Value.View()));
}

EFI_STATUS DeleteShellVariable(const char16_t* name)
{
    TRY(Require(!IsHidden(name), EFI_NOT_FOUND));
    const EFI_STATUS status = DeleteVariable(name, gShellVariableGuid);
    if (!IsError(status) || status == EFI_NOT_FOUND)
        gCache.RemoveIf([name](const ENVIRONMENT_NODE& node) { return node.Name == name; });
    return status;
}

// Each name with its NUL, and one more at the end.
WideString VariableNameList()
{
    WideString names;
    for (const ENVIRONMENT_NODE& node : gCache) {
        if (!node.Hidden)
            names.Append(node.Name).Append(u'\0');
    }
    names.Append(u'\0');
    return names;
}

} // namespace

const char16_t* GetEnv(const char16_t* name)
{
    return GetEnvEx(name, nullptr);
}

const char16_t* GetEnvEx(const char16_t* name, uint32_t* attributes)
{
    if (!name)
        return AddBufferToFreeList(VariableNameList());

    // Another image has written to the store, and may have written more.
    if (!FindNode(gCache, name) && ReadNode(name))
        LoadEnvironmentCache();

    const ENVIRONMENT_NODE* node = FindCachedVariable(name);
    if (node && attributes)
        *attributes = node->Attributes;
    return node ? AddBufferToFreeList(node->Value.Clone()) : nullptr;
}

EFI_STATUS SetEnv(const char16_t* name, const char16_t* value, bool isVolatile)
{
    TRY(Require(name && name[0] != 0 && !IsReadOnlyShellVariable(name), EFI_INVALID_PARAMETER));
    return StoreShellVariable(name, ViewOf(value), isVolatile);
}

bool IsReadOnlyShellVariable(WideView name)
{
    if (name == u"nonesting")
        return gNoNestingIsReadOnly;
    return std::find(std::begin(kReadOnlyNames), std::end(kReadOnlyNames), name) !=
           std::end(kReadOnlyNames);
}

EFI_STATUS StoreShellVariable(const char16_t* name, WideView value, bool isVolatile)
{
    if (value.empty())
        return DeleteShellVariable(name);

    // All that can fail in the cache comes before the store changes.
    ENVIRONMENT_NODE node = TRY(MakeNode(name, value, BootOnlyAttributes(isVolatile)));
    TRY(Allocated(gCache.Reserve(gCache.Size() + 1)));
    TRY(WriteNode(node));
    return PutNode(gCache, std::move(node));
}

Result<bool> ShellVariableIsVolatile(const char16_t* name)
{
    const Result<ENVIRONMENT_NODE> node = ReadNode(name);
    if (node.Status() == EFI_NOT_FOUND)
        return true;
    TRY(node.Status());
    return IsVolatileVariable(node->Attributes);
}

EFI_STATUS LoadEnvironmentCache()
{
    gCache = TRY(ReadAllShellVariables());
    return EFI_SUCCESS;
}

void ClearEnvironmentCache()
{
    gCache = {};
}

const ENVIRONMENT_NODE* FindCachedVariable(WideView name)
{
    const ENVIRONMENT_NODE* node = FindNode(gCache, name);
    return node && !node->Hidden ? node : nullptr;
}

std::span<const ENVIRONMENT_NODE> CachedVariables()
{
    return gCache.Span();
}

Result<Environment> ReadAllShellVariables()
{
    const Array<VARIABLE_NAME> names = TRY(ListVariables(&gShellVariableGuid));
    Environment environment;
    for (const VARIABLE_NAME& variable : names) {
        ENVIRONMENT_NODE node = TRY(ReadNode(variable.Name.CStr()));
        TRY(Allocated(environment.Append(std::move(node))));
    }
    return environment;
}

EFI_STATUS ReplaceAllShellVariables(const Environment& wanted)
{
    EFI_STATUS result = EFI_SUCCESS;
    const auto note = [&result](EFI_STATUS status) { result = IsError(result) ? result : status; };

    const Environment stored = TRY(ReadAllShellVariables());
    for (const ENVIRONMENT_NODE& node : stored) {
        if (!FindNode(wanted, node.Name))
            note(DeleteVariable(node.Name.CStr(), gShellVariableGuid));
    }
    // What is already as wanted is left alone: a reset in between then cannot lose it.
    for (const ENVIRONMENT_NODE& node : wanted) {
        const ENVIRONMENT_NODE* old = FindNode(stored, node.Name);
        if (!old || old->Value != node.Value.View() || old->Attributes != node.Attributes)
            note(WriteNode(node));
    }

    note(LoadEnvironmentCache());
    for (ENVIRONMENT_NODE& node : gCache) {
        const ENVIRONMENT_NODE* original = FindNode(wanted, node.Name);
        node.Hidden = original && original->Hidden;
    }
    return result;
}

EFI_STATUS SetEnvironmentFromPairs(const char16_t* const* pairs)
{
    TRY(Require(pairs != nullptr, EFI_INVALID_PARAMETER));
    Environment wanted = TRY(ReadAllShellVariables());
    wanted.RemoveIf(
        [](const ENVIRONMENT_NODE& node) { return IsVolatileVariable(node.Attributes); });
    for (ENVIRONMENT_NODE& node : wanted)
        node.Hidden = true;

    for (; *pairs; pairs++) {
        WideView value = *pairs;
        TRY(Require(value.find(u'=') != WideView::npos, EFI_OUT_OF_RESOURCES));
        const WideView name = TakeField(value, u'=');
        if (value.empty())
            continue; // the store has no empty variables
        ENVIRONMENT_NODE node = TRY(MakeNode(name, value, kVolatileBootOnly));
        TRY(PutNode(wanted, std::move(node)));
    }
    return ReplaceAllShellVariables(wanted);
}

EFI_STATUS TemporaryEnvironment::Enter(const char16_t* const* pairs)
{
    if (!pairs)
        return EFI_SUCCESS;
    saved_ = TRY(ReadAllShellVariables());
    return SetEnvironmentFromPairs(pairs);
}

TemporaryEnvironment::~TemporaryEnvironment()
{
    if (saved_)
        ReplaceAllShellVariables(*saved_);
}

} // namespace shell
