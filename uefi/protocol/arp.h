// ARP: finding the hardware address behind a protocol address.
#pragma once

#include "uefi/protocol/service_binding.h"

inline constexpr EFI_GUID gArpServiceBindingGuid = "f44c00ee-1f2c-4a00-aa09-1c9f3e0800a3"_guid;
inline constexpr EFI_GUID gArpProtocolGuid = "f4b427bb-ba21-4f16-bc4e-43e416ab619c"_guid;

struct EFI_ARP_CONFIG_DATA {
    uint16_t SwAddressType;
    uint8_t SwAddressLength;
    const void* StationAddress;
    uint32_t EntryTimeOut;
    uint32_t RetryCount;
    uint32_t RetryTimeOut;
};
static_assert(sizeof(EFI_ARP_CONFIG_DATA) == 32);

struct EFI_ARP_FIND_DATA;

struct EFI_ARP_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gArpProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gArpServiceBindingGuid;
    using SELF = EFI_ARP_PROTOCOL;

    EFI_STATUS (*Configure)(SELF* self, const EFI_ARP_CONFIG_DATA* config);
    EFI_STATUS(*Add)
    (SELF* self, bool deny, const void* swAddress, const void* hwAddress, uint32_t timeout,
     bool overwrite);
    EFI_STATUS(*Find)
    (SELF* self, bool bySwAddress, const void* address, uint32_t* entryLength, uint32_t* entryCount,
     EFI_ARP_FIND_DATA** entries, bool refresh);
    EFI_STATUS (*Delete)(SELF* self, bool bySwAddress, const void* address);
    EFI_STATUS (*Flush)(SELF* self);
    EFI_STATUS (*Request)(SELF* self, const void* swAddress, EFI_EVENT resolved, void* hwAddress);
    EFI_STATUS (*Cancel)(SELF* self, const void* swAddress, EFI_EVENT resolved);
};
static_assert(sizeof(EFI_ARP_PROTOCOL) == 56);
