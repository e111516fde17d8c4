// IPsec II: protecting and checking the datagrams of an IP driver.
#pragma once

#include "uefi/protocol/service_binding.h"

inline constexpr EFI_GUID gIpsec2ProtocolGuid = "a3979e64-ace8-4ddc-bc07-4d66b8fd0977"_guid;

enum EFI_IPSEC_TRAFFIC_DIR : uint32_t { EfiIPsecInBound, EfiIPsecOutBound };

struct EFI_IPSEC2_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gIpsec2ProtocolGuid;
    using SELF = EFI_IPSEC2_PROTOCOL;

    EFI_STATUS(*ProcessExt)
    (SELF* self, EFI_HANDLE nic, uint8_t ipVersion, void* header, uint8_t* lastProtocol,
     void** options, uint32_t* optionsLength, EFI_FRAGMENT_DATA** fragments,
     uint32_t* fragmentCount, EFI_IPSEC_TRAFFIC_DIR direction, EFI_EVENT* recycleSignal);
    EFI_EVENT DisabledEvent;
    bool DisabledFlag;
};
static_assert(sizeof(EFI_IPSEC2_PROTOCOL) == 24);
