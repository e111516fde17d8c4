// Driver Diagnostics: a driver's self-tests of its controllers.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDriverDiagnosticsProtocolGuid =
    "0784924f-e296-11d4-9a49-0090273fc14d"_guid;
inline constexpr EFI_GUID gDriverDiagnostics2ProtocolGuid =
    "4d330321-025f-4aac-90d8-5ed900173b63"_guid;

enum EFI_DRIVER_DIAGNOSTIC_TYPE : uint32_t {
    EfiDriverDiagnosticTypeStandard,
    EfiDriverDiagnosticTypeExtended,
    EfiDriverDiagnosticTypeManufacturing,
};

// Both versions have this layout. The first lists ISO 639-2 codes, the second RFC 4646 codes.
struct EFI_DRIVER_DIAGNOSTICS_PROTOCOL {
    using SELF = EFI_DRIVER_DIAGNOSTICS_PROTOCOL;

    EFI_STATUS(*RunDiagnostics)
    (SELF* self, EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_DIAGNOSTIC_TYPE type,
     const char* language, EFI_GUID** errorType, size_t* bufferSize, char16_t** buffer);
    const char* SupportedLanguages;
};
static_assert(sizeof(EFI_DRIVER_DIAGNOSTICS_PROTOCOL) == 16);
