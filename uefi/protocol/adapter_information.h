// Adapter Information: typed blocks of facts about an adapter, such as whether its cable is in.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gAdapterInformationProtocolGuid =
    "e5dd1403-d622-c24e-8488-c71b17f5e802"_guid;

inline constexpr EFI_GUID gAdapterInfoMediaStateGuid = "d7c74207-a831-4a26-b1f5-d193065ce8b6"_guid;
inline constexpr EFI_GUID gAdapterInfoNetworkBootGuid = "1fbd2960-4130-41e5-94ac-d2cf037fb37c"_guid;
inline constexpr EFI_GUID gAdapterInfoSanMacAddressGuid =
    "114da5ef-2cf1-4e12-9bbb-c470b55205d9"_guid;
inline constexpr EFI_GUID gAdapterInfoUndiIpv6SupportGuid =
    "4bd56be3-4975-4d8a-a0ad-c491204b5d4d"_guid;

struct EFI_ADAPTER_INFO_MEDIA_STATE {
    EFI_STATUS MediaState; // EFI_SUCCESS, EFI_NO_MEDIA, or EFI_NOT_READY while it is being found
};

struct EFI_ADAPTER_INFO_NETWORK_BOOT {
    uint8_t iScsiIpv4BootCapablity;
    uint8_t iScsiIpv6BootCapablity;
    uint8_t FCoeBootCapablity;
    uint8_t OffloadCapability;
    uint8_t iScsiMpioCapability;
    uint8_t iScsiIpv4Boot;
    uint8_t iScsiIpv6Boot;
    uint8_t FCoeBoot;
};

struct EFI_ADAPTER_INFO_UNDI_IPV6_SUPPORT {
    uint8_t Ipv6Support;
};

// The caller frees what the two getters give.
struct EFI_ADAPTER_INFORMATION_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gAdapterInformationProtocolGuid;
    using SELF = EFI_ADAPTER_INFORMATION_PROTOCOL;

    EFI_STATUS (*GetInformation)(SELF* self, const EFI_GUID* type, void** block, size_t* blockSize);
    EFI_STATUS(*SetInformation)
    (SELF* self, const EFI_GUID* type, const void* block, size_t blockSize);
    EFI_STATUS (*GetSupportedTypes)(SELF* self, EFI_GUID** types, size_t* count);
};
static_assert(sizeof(EFI_ADAPTER_INFORMATION_PROTOCOL) == 24);
