// IPv4 Configuration II: an adapter's default address, gateways and name servers.
#pragma once

#include "uefi/protocol/ip4.h"

inline constexpr EFI_GUID gIp4Config2ProtocolGuid = "5b446ed1-e30b-4faa-871a-3654eca36080"_guid;

enum EFI_IP4_CONFIG2_DATA_TYPE : uint32_t {
    Ip4Config2DataTypeInterfaceInfo,
    Ip4Config2DataTypePolicy,
    Ip4Config2DataTypeManualAddress,
    Ip4Config2DataTypeGateway,
    Ip4Config2DataTypeDnsServer,
    Ip4Config2DataTypeMaximum,
};

enum EFI_IP4_CONFIG2_POLICY : uint32_t { Ip4Config2PolicyStatic, Ip4Config2PolicyDhcp };

struct EFI_IP4_CONFIG2_INTERFACE_INFO {
    char16_t Name[32];
    uint8_t IfType;
    uint32_t HwAddressSize;
    EFI_MAC_ADDRESS HwAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint32_t RouteTableSize;
    EFI_IP4_ROUTE_TABLE* RouteTable;
};
static_assert(sizeof(EFI_IP4_CONFIG2_INTERFACE_INFO) == 128);

struct EFI_IP4_CONFIG2_MANUAL_ADDRESS {
    EFI_IPv4_ADDRESS Address;
    EFI_IPv4_ADDRESS SubnetMask;
};
static_assert(sizeof(EFI_IP4_CONFIG2_MANUAL_ADDRESS) == 8);

struct EFI_IP4_CONFIG2_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gIp4Config2ProtocolGuid;
    using SELF = EFI_IP4_CONFIG2_PROTOCOL;

    EFI_STATUS(*SetData)
    (SELF* self, EFI_IP4_CONFIG2_DATA_TYPE type, size_t size, const void* data);
    EFI_STATUS (*GetData)(SELF* self, EFI_IP4_CONFIG2_DATA_TYPE type, size_t* size, void* data);
    EFI_STATUS (*RegisterDataNotify)(SELF* self, EFI_IP4_CONFIG2_DATA_TYPE type, EFI_EVENT event);
    EFI_STATUS (*UnregisterDataNotify)(SELF* self, EFI_IP4_CONFIG2_DATA_TYPE type, EFI_EVENT event);
};
static_assert(sizeof(EFI_IP4_CONFIG2_PROTOCOL) == 32);
