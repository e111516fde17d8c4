// SMBIOS protocol: the structures that describe the machine.
#pragma once

#include "uefi/smbios.h"

inline constexpr EFI_GUID gSmbiosProtocolGuid = "03583ff6-cb36-4940-947e-b9b39f4afaf7"_guid;

// Starts a walk with GetNext, and is the handle once the walk has ended.
constexpr uint16_t SMBIOS_HANDLE_PI_RESERVED = 0xFFFE;

struct EFI_SMBIOS_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSmbiosProtocolGuid;
    using SELF = EFI_SMBIOS_PROTOCOL;

    EFI_STATUS(*Add)
    (SELF* self, EFI_HANDLE producer, uint16_t* handle, const SMBIOS_HEADER* structure);
    EFI_STATUS (*UpdateString)(SELF* self, uint16_t* handle, size_t* number, const char* text);
    EFI_STATUS (*Remove)(SELF* self, uint16_t handle);
    EFI_STATUS(*GetNext)
    (SELF* self, uint16_t* handle, const uint8_t* type, SMBIOS_HEADER** structure,
     EFI_HANDLE* producer);
    uint8_t MajorVersion;
    uint8_t MinorVersion;
};
static_assert(sizeof(EFI_SMBIOS_PROTOCOL) == 40);
