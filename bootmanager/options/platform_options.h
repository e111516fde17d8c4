// The protocol by which a platform filters or extends the automatic boot options.
#pragma once

#include "bootmanager/options/load_option.h"

namespace boot {

inline constexpr EFI_GUID gPlatformBootOptionsProtocolGuid =
    "aa17add4-756c-460d-94b8-4388d7fb3e59"_guid;

// A LOAD_OPTION_RECORD as it crosses that protocol.
struct PLAIN_LOAD_OPTION {
    size_t OptionNumber;
    LOAD_OPTION_KIND OptionKind;
    uint32_t Attributes;
    const char16_t* Description;
    DpView FilePath;
    const uint8_t* OptionalData;
    uint32_t OptionalDataSize;
    EFI_GUID VendorGuid;
    EFI_STATUS Status;
    char16_t* ExitData;
    size_t ExitDataSize;
};
static_assert(sizeof(PLAIN_LOAD_OPTION) == 88);

struct PLATFORM_BOOT_OPTIONS_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPlatformBootOptionsProtocolGuid;

    uint64_t Revision;

    // The new array, and each description, path and optional data in it, are for the caller to
    // free.
    EFI_STATUS(*RefreshBootOptions)
    (const PLAIN_LOAD_OPTION* options, size_t count, PLAIN_LOAD_OPTION** updated,
     size_t* updatedCount);
};

} // namespace boot
