// Network Interface Identifier, revision 3.1: what an adapter's UNDI says of itself.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gNetworkInterfaceIdentifierProtocolGuid =
    "1aced566-76ed-4218-bc81-767f1f977a89"_guid;

struct EFI_NETWORK_INTERFACE_IDENTIFIER_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gNetworkInterfaceIdentifierProtocolGuid;

    uint64_t Revision;
    uint64_t Id;
    uint64_t ImageAddr;
    uint32_t ImageSize;
    char StringId[4];
    uint8_t Type;
    uint8_t MajorVer;
    uint8_t MinorVer;
    bool Ipv6Supported;
    uint16_t IfNum;
};
static_assert(sizeof(EFI_NETWORK_INTERFACE_IDENTIFIER_PROTOCOL) == 40);
