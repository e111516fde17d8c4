// Simple Network: an adapter that sends and receives whole frames.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gSimpleNetworkProtocolGuid = "a19832b9-ac25-11d3-9a2d-0090273fc14d"_guid;

constexpr uint64_t EFI_SIMPLE_NETWORK_PROTOCOL_REVISION = 0x00010000;

enum EFI_SIMPLE_NETWORK_STATE : uint32_t {
    EfiSimpleNetworkStopped,
    EfiSimpleNetworkStarted,
    EfiSimpleNetworkInitialized,
};

constexpr uint32_t EFI_SIMPLE_NETWORK_RECEIVE_UNICAST = 0x01;
constexpr uint32_t EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST = 0x02;
constexpr uint32_t EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST = 0x04;
constexpr uint32_t EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS = 0x08;
constexpr uint32_t EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS_MULTICAST = 0x10;

constexpr uint32_t EFI_SIMPLE_NETWORK_RECEIVE_INTERRUPT = 0x01;
constexpr uint32_t EFI_SIMPLE_NETWORK_TRANSMIT_INTERRUPT = 0x02;

constexpr size_t MAX_MCAST_FILTER_CNT = 16;

struct EFI_SIMPLE_NETWORK_MODE {
    EFI_SIMPLE_NETWORK_STATE State;
    uint32_t HwAddressSize;
    uint32_t MediaHeaderSize;
    uint32_t MaxPacketSize;
    uint32_t NvRamSize;
    uint32_t NvRamAccessSize;
    uint32_t ReceiveFilterMask;
    uint32_t ReceiveFilterSetting;
    uint32_t MaxMCastFilterCount;
    uint32_t MCastFilterCount;
    EFI_MAC_ADDRESS MCastFilter[MAX_MCAST_FILTER_CNT];
    EFI_MAC_ADDRESS CurrentAddress;
    EFI_MAC_ADDRESS BroadcastAddress;
    EFI_MAC_ADDRESS PermanentAddress;
    uint8_t IfType;
    bool MacAddressChangeable;
    bool MultipleTxSupported;
    bool MediaPresentSupported;
    bool MediaPresent;
};
static_assert(sizeof(EFI_SIMPLE_NETWORK_MODE) == 656);

struct EFI_NETWORK_STATISTICS;

struct EFI_SIMPLE_NETWORK_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSimpleNetworkProtocolGuid;
    using SELF = EFI_SIMPLE_NETWORK_PROTOCOL;

    uint64_t Revision;
    EFI_STATUS (*Start)(SELF* self);
    EFI_STATUS (*Stop)(SELF* self);
    EFI_STATUS (*Initialize)(SELF* self, size_t extraRxBufferSize, size_t extraTxBufferSize);
    EFI_STATUS (*Reset)(SELF* self, bool extendedVerification);
    EFI_STATUS (*Shutdown)(SELF* self);
    EFI_STATUS(*ReceiveFilters)
    (SELF* self, uint32_t enable, uint32_t disable, bool resetMulticast, size_t multicastCount,
     const EFI_MAC_ADDRESS* multicast);
    EFI_STATUS (*StationAddress)(SELF* self, bool reset, const EFI_MAC_ADDRESS* address);
    EFI_STATUS (*Statistics)(SELF* self, bool reset, size_t* size, EFI_NETWORK_STATISTICS* table);
    EFI_STATUS(*MCastIpToMac)
    (SELF* self, bool ipv6, const EFI_IP_ADDRESS* ip, EFI_MAC_ADDRESS* mac);
    EFI_STATUS (*NvData)(SELF* self, bool read, size_t offset, size_t size, void* buffer);
    EFI_STATUS (*GetStatus)(SELF* self, uint32_t* interruptStatus, void** sentBuffer);
    EFI_STATUS(*Transmit)
    (SELF* self, size_t headerSize, size_t size, void* buffer, const EFI_MAC_ADDRESS* source,
     const EFI_MAC_ADDRESS* destination, const uint16_t* protocol);
    EFI_STATUS(*Receive)
    (SELF* self, size_t* headerSize, size_t* size, void* buffer, EFI_MAC_ADDRESS* source,
     EFI_MAC_ADDRESS* destination, uint16_t* protocol);
    EFI_EVENT WaitForPacket;
    EFI_SIMPLE_NETWORK_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_NETWORK_PROTOCOL) == 128);
