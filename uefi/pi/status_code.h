// Status codes: their classes, the header of their extended data, and the DXE phase's reporter.
#pragma once

#include "uefi/types.h"

constexpr uint32_t EFI_STATUS_CODE_TYPE_MASK = 0x000000FF;
constexpr uint32_t EFI_PROGRESS_CODE = 1;
constexpr uint32_t EFI_ERROR_CODE = 2;
constexpr uint32_t EFI_DEBUG_CODE = 3;

constexpr uint32_t EFI_ERROR_MINOR = 0x40000000;
constexpr uint32_t EFI_ERROR_MAJOR = 0x80000000;
constexpr uint32_t EFI_ERROR_UNRECOVERED = 0x90000000;

inline constexpr EFI_GUID gStatusCodeSpecificDataGuid = "335984bd-e805-409a-b8f8-d27ece5ff7a6"_guid;
inline constexpr EFI_GUID gStatusCodeDataTypeDebugGuid =
    "9a4e9246-d553-11d5-87e2-00062945c3b9"_guid;
inline constexpr EFI_GUID gStatusCodeDataTypeStringGuid =
    "92d11080-496f-4d95-be7e-037488382b0a"_guid;

// Size bytes of data follow.
struct EFI_STATUS_CODE_DATA {
    uint16_t HeaderSize;
    uint16_t Size;
    EFI_GUID Type;
};
static_assert(sizeof(EFI_STATUS_CODE_DATA) == 20);

inline constexpr EFI_GUID gStatusCodeRuntimeProtocolGuid =
    "d2b2b828-0826-48a7-b3df-983c006024f0"_guid;

struct EFI_STATUS_CODE_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gStatusCodeRuntimeProtocolGuid;

    EFI_STATUS(*ReportStatusCode)
    (uint32_t type, uint32_t value, uint32_t instance, const EFI_GUID* callerId,
     const EFI_STATUS_CODE_DATA* data);
};
