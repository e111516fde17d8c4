// Simple Pointer: a mouse's movement since the last look, and its two buttons.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gSimplePointerProtocolGuid = "31878c87-0b75-11d5-9a4f-0090273fc14d"_guid;

struct EFI_SIMPLE_POINTER_STATE {
    int32_t RelativeMovementX;
    int32_t RelativeMovementY;
    int32_t RelativeMovementZ;
    bool LeftButton;
    bool RightButton;
};

// Resolutions are counts a millimetre; 0 for an axis that the device lacks.
struct EFI_SIMPLE_POINTER_MODE {
    uint64_t ResolutionX;
    uint64_t ResolutionY;
    uint64_t ResolutionZ;
    bool LeftButton;
    bool RightButton;
};

struct EFI_SIMPLE_POINTER_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSimplePointerProtocolGuid;
    using SELF = EFI_SIMPLE_POINTER_PROTOCOL;

    EFI_STATUS (*Reset)(SELF* self, bool extendedVerification);
    EFI_STATUS (*GetState)(SELF* self, EFI_SIMPLE_POINTER_STATE* state);
    EFI_EVENT WaitForInput;
    EFI_SIMPLE_POINTER_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_POINTER_STATE) == 16);
static_assert(sizeof(EFI_SIMPLE_POINTER_PROTOCOL) == 32);
