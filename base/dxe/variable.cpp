#include "base/dxe/variable.h"

#include "base/byte_reader.h"

Result<PoolArray<uint8_t>> ReadVariableAlloc(const char16_t* name, const EFI_GUID& vendor,
                                             uint32_t* attributes)
{
    return FetchIntoPool([&](size_t* size, void* data) {
        return gRuntimeServices->GetVariable(name, &vendor, attributes, size, data);
    });
}

EFI_STATUS ReadVariableExactly(const char16_t* name, const EFI_GUID& vendor, MutableBytes buffer)
{
    size_t size = buffer.size();
    const EFI_STATUS status =
        gRuntimeServices->GetVariable(name, &vendor, nullptr, &size, buffer.data());
    return size == buffer.size() ? status : EFI_BAD_BUFFER_SIZE;
}

EFI_STATUS ReplaceVariable(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes,
                           Bytes data)
{
    const EFI_STATUS refusal = WriteVariable(name, vendor, attributes, data);
    if (refusal != EFI_INVALID_PARAMETER)
        return refusal;

    uint32_t oldAttributes = 0;
    const auto old = ReadVariableAlloc(name, vendor, &oldAttributes);
    TRY(Allocated(old.Status() != EFI_OUT_OF_RESOURCES));
    if (!old || oldAttributes == attributes)
        return refusal;
    TRY(DeleteVariable(name, vendor));
    const EFI_STATUS status = WriteVariable(name, vendor, attributes, data);
    if (IsError(status))
        WriteVariable(name, vendor, oldAttributes, old->Span());
    return status;
}

Result<Array<VARIABLE_NAME>> ListVariables(const EFI_GUID* vendor)
{
    constexpr size_t kUsualNameChars = 64;
    Array<char16_t> name;
    TRY(Allocated(name.Resize(kUsualNameChars)));

    Array<VARIABLE_NAME> variables;
    for (EFI_GUID owner = {};;) {
        size_t size = name.Span().size_bytes();
        const EFI_STATUS status = gRuntimeServices->GetNextVariableName(&size, name.Data(), &owner);
        if (status == EFI_NOT_FOUND)
            return variables;
        if (status == EFI_BUFFER_TOO_SMALL) {
            // Growing keeps the name, from which the walk goes on.
            TRY(Allocated(name.Resize(std::max(2 * name.Size(), size / sizeof(char16_t)))));
            continue;
        }
        TRY(status);
        if (!vendor || owner == *vendor) {
            WideString copy = TRY(Allocated(WideString(ViewOf(name.Data(), name.Size()))));
            TRY(Allocated(variables.Append({std::move(copy), owner})));
        }
    }
}

NarrowString PlatformLanguage()
{
    auto data = ReadGlobalVariableAlloc(u"PlatformLang");
    return NarrowString::Adopt(data ? reinterpret_cast<char*>(data->Release()) : nullptr);
}

Result<PoolArray<uint8_t>> BuildVariableLockRule(const VARIABLE_LOCK& lock)
{
    TRY(Require(lock.LockType <= VARIABLE_LOCK_TYPE::OnCreate, EFI_INVALID_PARAMETER));
    const WideView name = ViewOf(lock.Name, UINT16_MAX);
    const size_t size =
        sizeof(VARIABLE_LOCK_RULE) + (lock.Name ? (name.size() + 1) * sizeof(char16_t) : 0);
    TRY(Require(size <= UINT16_MAX, EFI_BUFFER_TOO_SMALL));

    const VARIABLE_LOCK_RULE header = {
        .Revision = VARIABLE_LOCK_RULE_REVISION,
        .Size = static_cast<uint16_t>(size),
        .NameOffset = sizeof(header),
        .Namespace = lock.Namespace,
        .MinSize = lock.MinSize,
        .MaxSize = lock.MaxSize == 0 ? UINT32_MAX : lock.MaxSize,
        .AttributesMustHave = lock.AttributesMustHave,
        .AttributesCantHave = lock.AttributesCantHave,
        .LockType = lock.LockType,
    };
    auto rule = TRY(Allocated(PoolArray<uint8_t>::Allocate(size)));
    ByteWriter(rule.Span()).Write(header).Write(name);
    return rule;
}

EFI_STATUS RegisterVariableLockRule(VARIABLE_RULES_PROTOCOL* rules, const VARIABLE_LOCK& lock)
{
    TRY(Require(rules, EFI_INVALID_PARAMETER));
    const PoolArray<uint8_t> rule = TRY(BuildVariableLockRule(lock));
    return rules->RegisterRule(OverlayAt<VARIABLE_LOCK_RULE>(rule.Span()));
}
