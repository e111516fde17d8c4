// EDID Discovered and EDID Active: a display's description, as read and as used.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gEdidDiscoveredProtocolGuid = "1c0c34f6-d380-41fa-a049-8ad06c1a66aa"_guid;
inline constexpr EFI_GUID gEdidActiveProtocolGuid = "bd8c1056-9f36-44ec-92a8-a6337f817986"_guid;

// Both have this layout.
struct EFI_EDID_PROTOCOL {
    uint32_t SizeOfEdid;
    const uint8_t* Edid;
};
