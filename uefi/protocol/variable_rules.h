// The firmware's variable rules: limits and locks that a variable's writers must respect.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gVariableRulesProtocolGuid = "81d1675c-86f6-48df-bd95-9a6e4f0925c3"_guid;

constexpr uint32_t VARIABLE_LOCK_RULE_REVISION = 0x10000;

enum class VARIABLE_LOCK_TYPE : uint8_t { None, Now, OnCreate };

// The variable's name follows, unless the rule covers the whole namespace.
struct [[gnu::packed]] VARIABLE_LOCK_RULE {
    uint32_t Revision;
    uint16_t Size; // with the name
    uint16_t NameOffset;
    EFI_GUID Namespace;
    uint32_t MinSize;
    uint32_t MaxSize;
    uint32_t AttributesMustHave;
    uint32_t AttributesCantHave;
    VARIABLE_LOCK_TYPE LockType;
    uint8_t Reserved[3];
};
static_assert(sizeof(VARIABLE_LOCK_RULE) == 44);

struct VARIABLE_RULES_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gVariableRulesProtocolGuid;

    uint64_t Revision;
    void* NotUsed[2];
    EFI_STATUS (*RegisterRule)(const VARIABLE_LOCK_RULE* rule);
};
