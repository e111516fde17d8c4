// DNS over IPv4 and IPv6. Only what a look-up of a host name needs is spelled out.
#pragma once

#include "uefi/protocol/service_binding.h"

inline constexpr EFI_GUID gDns4ServiceBindingGuid = "b625b186-e063-44f7-8905-6a74dc6f52b4"_guid;
inline constexpr EFI_GUID gDns4ProtocolGuid = "ae3d28cc-e05b-4fa1-a011-7eb55a3f1401"_guid;
inline constexpr EFI_GUID gDns6ServiceBindingGuid = "7f1647c8-b76e-44b2-a565-f70ff19cd19e"_guid;
inline constexpr EFI_GUID gDns6ProtocolGuid = "ca37bc1f-a327-4ae9-828a-8c40d8506a17"_guid;

struct EFI_DNS4_CONFIG_DATA {
    size_t DnsServerListCount;
    const EFI_IPv4_ADDRESS* DnsServerList;
    bool UseDefaultSetting;
    bool EnableDnsCache;
    uint8_t Protocol;
    EFI_IPv4_ADDRESS StationIp;
    EFI_IPv4_ADDRESS SubnetMask;
    uint16_t LocalPort;
    uint32_t RetryCount;
    uint32_t RetryInterval;
};
static_assert(sizeof(EFI_DNS4_CONFIG_DATA) == 40);

struct EFI_DNS6_CONFIG_DATA {
    bool EnableDnsCache;
    uint8_t Protocol;
    EFI_IPv6_ADDRESS StationIp;
    uint16_t LocalPort;
    uint32_t DnsServerCount;
    const EFI_IPv6_ADDRESS* DnsServerList;
    uint32_t RetryCount;
    uint32_t RetryInterval;
};
static_assert(sizeof(EFI_DNS6_CONFIG_DATA) == 40);

// The record and its list are pool memory for the caller to free.
template <typename ADDRESS>
struct DNS_HOST_TO_ADDR_DATA {
    uint32_t IpCount;
    ADDRESS* IpList;
};

template <typename ADDRESS>
struct EFI_DNS_COMPLETION_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
    uint32_t RetryCount;
    uint32_t RetryInterval;
    DNS_HOST_TO_ADDR_DATA<ADDRESS>* H2AData;
};
using EFI_DNS4_COMPLETION_TOKEN = EFI_DNS_COMPLETION_TOKEN<EFI_IPv4_ADDRESS>;
using EFI_DNS6_COMPLETION_TOKEN = EFI_DNS_COMPLETION_TOKEN<EFI_IPv6_ADDRESS>;

struct EFI_DNS4_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDns4ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gDns4ServiceBindingGuid;
    using SELF = EFI_DNS4_PROTOCOL;

    EFI_STATUS (*GetModeData)(SELF* self, void* mode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_DNS4_CONFIG_DATA* config);
    EFI_STATUS (*HostNameToIp)(SELF* self, const char16_t* name, EFI_DNS4_COMPLETION_TOKEN* token);
    EFI_STATUS(*IpToHostName)
    (SELF* self, EFI_IPv4_ADDRESS address, EFI_DNS4_COMPLETION_TOKEN* token);
    EFI_STATUS(*GeneralLookUp)
    (SELF* self, const char* name, uint16_t type, uint16_t queryClass,
     EFI_DNS4_COMPLETION_TOKEN* token);
    EFI_STATUS (*UpdateDnsCache)(SELF* self, bool remove, bool override, const void* entry);
    EFI_STATUS (*Poll)(SELF* self);
    EFI_STATUS (*Cancel)(SELF* self, EFI_DNS4_COMPLETION_TOKEN* token);
};
static_assert(sizeof(EFI_DNS4_PROTOCOL) == 64);

struct EFI_DNS6_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDns6ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gDns6ServiceBindingGuid;
    using SELF = EFI_DNS6_PROTOCOL;

    EFI_STATUS (*GetModeData)(SELF* self, void* mode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_DNS6_CONFIG_DATA* config);
    EFI_STATUS (*HostNameToIp)(SELF* self, const char16_t* name, EFI_DNS6_COMPLETION_TOKEN* token);
    EFI_STATUS(*IpToHostName)
    (SELF* self, EFI_IPv6_ADDRESS address, EFI_DNS6_COMPLETION_TOKEN* token);
    EFI_STATUS(*GeneralLookUp)
    (SELF* self, const char* name, uint16_t type, uint16_t queryClass,
     EFI_DNS6_COMPLETION_TOKEN* token);
    EFI_STATUS (*UpdateDnsCache)(SELF* self, bool remove, bool override, const void* entry);
    EFI_STATUS (*Poll)(SELF* self);
    EFI_STATUS (*Cancel)(SELF* self, EFI_DNS6_COMPLETION_TOKEN* token);
};
static_assert(sizeof(EFI_DNS6_PROTOCOL) == 64);
