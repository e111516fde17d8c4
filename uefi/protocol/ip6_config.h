// IPv6 Configuration: an adapter's addresses, gateways and name servers.
#pragma once

#include "uefi/protocol/ip6.h"

inline constexpr EFI_GUID gIp6ConfigProtocolGuid = "937fe521-95ae-4d1a-8929-48bcd90ad31a"_guid;

enum EFI_IP6_CONFIG_DATA_TYPE : uint32_t {
    Ip6ConfigDataTypeInterfaceInfo,
    Ip6ConfigDataTypeAltInterfaceId,
    Ip6ConfigDataTypePolicy,
    Ip6ConfigDataTypeDupAddrDetectTransmits,
    Ip6ConfigDataTypeManualAddress,
    Ip6ConfigDataTypeGateway,
    Ip6ConfigDataTypeDnsServer,
    Ip6ConfigDataTypeMaximum,
};

enum EFI_IP6_CONFIG_POLICY : uint32_t { Ip6ConfigPolicyManual, Ip6ConfigPolicyAutomatic };

struct EFI_IP6_CONFIG_INTERFACE_INFO {
    char16_t Name[32];
    uint8_t IfType;
    uint32_t HwAddressSize;
    EFI_MAC_ADDRESS HwAddress;
    uint32_t AddressInfoCount;
    EFI_IP6_ADDRESS_INFO* AddressInfo;
    uint32_t RouteCount;
    EFI_IP6_ROUTE_TABLE* RouteTable;
};
static_assert(sizeof(EFI_IP6_CONFIG_INTERFACE_INFO) == 136);

struct EFI_IP6_CONFIG_MANUAL_ADDRESS {
    EFI_IPv6_ADDRESS Address;
    bool IsAnycast;
    uint8_t PrefixLength;
};
static_assert(sizeof(EFI_IP6_CONFIG_MANUAL_ADDRESS) == 18);

struct EFI_IP6_CONFIG_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gIp6ConfigProtocolGuid;
    using SELF = EFI_IP6_CONFIG_PROTOCOL;

    EFI_STATUS (*SetData)(SELF* self, EFI_IP6_CONFIG_DATA_TYPE type, size_t size, const void* data);
    EFI_STATUS (*GetData)(SELF* self, EFI_IP6_CONFIG_DATA_TYPE type, size_t* size, void* data);
    EFI_STATUS (*RegisterDataNotify)(SELF* self, EFI_IP6_CONFIG_DATA_TYPE type, EFI_EVENT event);
    EFI_STATUS (*UnregisterDataNotify)(SELF* self, EFI_IP6_CONFIG_DATA_TYPE type, EFI_EVENT event);
};
static_assert(sizeof(EFI_IP6_CONFIG_PROTOCOL) == 32);
