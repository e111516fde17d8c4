// Reading, writing and locking UEFI variables.
#pragma once

#include "base/dxe/pool.h"
#include "base/pool_string.h"
#include "uefi/protocol/variable_rules.h"

// The usual attributes. Only the first two are visible to an operating system.
constexpr uint32_t kVolatile = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr uint32_t kNonVolatile = EFI_VARIABLE_NON_VOLATILE | kVolatile;
constexpr uint32_t kVolatileBootOnly = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t kNonVolatileBootOnly = EFI_VARIABLE_NON_VOLATILE | kVolatileBootOnly;

constexpr bool IsVolatileVariable(uint32_t attributes)
{
    return (attributes & EFI_VARIABLE_NON_VOLATILE) == 0;
}

constexpr uint32_t BootOnlyAttributes(bool isVolatile)
{
    return isVolatile ? kVolatileBootOnly : kNonVolatileBootOnly;
}

// Zero bytes follow the data, uncounted, so that a text in it is terminated.
Result<PoolArray<uint8_t>> ReadVariableAlloc(const char16_t* name, const EFI_GUID& vendor,
                                             uint32_t* attributes = nullptr);

inline Result<PoolArray<uint8_t>> ReadGlobalVariableAlloc(const char16_t* name)
{
    return ReadVariableAlloc(name, gGlobalVariableGuid);
}

// A variable of any other size than the buffer's gives EFI_BAD_BUFFER_SIZE.
EFI_STATUS ReadVariableExactly(const char16_t* name, const EFI_GUID& vendor, MutableBytes buffer);

template <typename T>
Result<T> ReadVariable(const char16_t* name, const EFI_GUID& vendor)
{
    T value = {};
    TRY(ReadVariableExactly(name, vendor, MutableBytesOf(value)));
    return value;
}

// Empty data deletes the variable.
inline EFI_STATUS WriteVariable(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes,
                                Bytes data)
{
    return gRuntimeServices->SetVariable(name, &vendor, attributes, data.size(), data.data());
}

// EFI_NOT_FOUND when there is no such variable.
inline EFI_STATUS DeleteVariable(const char16_t* name, const EFI_GUID& vendor)
{
    return WriteVariable(name, vendor, 0, {});
}

// WriteVariable, also over a variable with other attributes. A failure leaves the old one as it
// was.
EFI_STATUS ReplaceVariable(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes,
                           Bytes data);

struct VARIABLE_NAME {
    WideString Name;
    EFI_GUID Vendor;
};

// The variables of one vendor, or of all for null, in the firmware's order.
Result<Array<VARIABLE_NAME>> ListVariables(const EFI_GUID* vendor = nullptr);

// Missing when "PlatformLang" cannot be read.
NarrowString PlatformLanguage();

struct VARIABLE_LOCK {
    EFI_GUID Namespace;
    const char16_t* Name = nullptr; // null covers the whole namespace
    uint32_t MinSize = 0;
    uint32_t MaxSize = 0; // 0 sets no limit
    uint32_t AttributesMustHave = 0;
    uint32_t AttributesCantHave = 0;
    VARIABLE_LOCK_TYPE LockType = VARIABLE_LOCK_TYPE::None;
};

// A VARIABLE_LOCK_RULE with its name.
Result<PoolArray<uint8_t>> BuildVariableLockRule(const VARIABLE_LOCK& lock);
EFI_STATUS RegisterVariableLockRule(VARIABLE_RULES_PROTOCOL* rules, const VARIABLE_LOCK& lock);
