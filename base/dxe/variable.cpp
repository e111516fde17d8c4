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
