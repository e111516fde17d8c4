// DHCPv6: acquiring addresses, or only information, from a server.
#pragma once

#include "uefi/protocol/service_binding.h"

inline constexpr EFI_GUID gDhcp6ServiceBindingGuid = "9fb9a8a1-2f4a-43a6-889c-d0f7b6c47ad5"_guid;
inline constexpr EFI_GUID gDhcp6ProtocolGuid = "87c8bad7-0595-4053-8297-dede395f5d5b"_guid;

// Both numbers are in network byte order.
struct [[gnu::packed]] EFI_DHCP6_PACKET_OPTION {
    uint16_t OpCode;
    uint16_t OpLen;
    uint8_t Data[];
};

struct [[gnu::packed]] EFI_DHCP6_HEADER {
    uint8_t MessageType;
    uint8_t TransactionId[3];
};
static_assert(sizeof(EFI_DHCP6_HEADER) == 4);

struct [[gnu::packed]] EFI_DHCP6_PACKET {
    uint32_t Size;   // of the whole buffer
    uint32_t Length; // of the message, which begins with Header
    EFI_DHCP6_HEADER Header;
    uint8_t Option[];
};
static_assert(sizeof(EFI_DHCP6_PACKET) == 12);

enum EFI_DHCP6_STATE : uint32_t {
    Dhcp6Init,
    Dhcp6Selecting,
    Dhcp6Requesting,
    Dhcp6Declining,
    Dhcp6Confirming,
    Dhcp6Releasing,
    Dhcp6Bound,
    Dhcp6Renewing,
    Dhcp6Rebinding,
};

enum EFI_DHCP6_EVENT : uint32_t {
    Dhcp6SendSolicit,
    Dhcp6RcvdAdvertise,
    Dhcp6SelectAdvertise,
    Dhcp6SendRequest,
    Dhcp6RcvdReply,
    Dhcp6RcvdReconfigure,
    Dhcp6SendDecline,
    Dhcp6SendConfirm,
    Dhcp6SendRelease,
    Dhcp6EnterRenewing,
    Dhcp6EnterRebinding,
};

constexpr uint16_t EFI_DHCP6_IA_TYPE_NA = 3;

struct EFI_DHCP6_DUID {
    uint16_t Length;
    uint8_t Duid[];
};

struct EFI_DHCP6_IA_DESCRIPTOR {
    uint16_t Type;
    uint32_t IaId;
};
static_assert(sizeof(EFI_DHCP6_IA_DESCRIPTOR) == 8);

struct EFI_DHCP6_IA_ADDRESS {
    EFI_IPv6_ADDRESS IpAddress;
    uint32_t PreferredLifetime;
    uint32_t ValidLifetime;
};
static_assert(sizeof(EFI_DHCP6_IA_ADDRESS) == 24);

struct EFI_DHCP6_IA {
    EFI_DHCP6_IA_DESCRIPTOR Descriptor;
    EFI_DHCP6_STATE State;
    EFI_DHCP6_PACKET* ReplyPacket;
    uint32_t IaAddressCount;
    EFI_DHCP6_IA_ADDRESS IaAddress[1];
};
static_assert(sizeof(EFI_DHCP6_IA) == 56);

// Both, and the reply packet of the second, are pool memory for the caller to free.
struct EFI_DHCP6_MODE_DATA {
    EFI_DHCP6_DUID* ClientId;
    EFI_DHCP6_IA* Ia;
};
static_assert(sizeof(EFI_DHCP6_MODE_DATA) == 16);

// The first time-out, the most tries, the longest time-out and the longest total, in seconds.
struct EFI_DHCP6_RETRANSMISSION {
    uint32_t Irt;
    uint32_t Mrc;
    uint32_t Mrt;
    uint32_t Mrd;
};
static_assert(sizeof(EFI_DHCP6_RETRANSMISSION) == 16);

struct EFI_DHCP6_PROTOCOL;

using EFI_DHCP6_CALLBACK = EFI_STATUS (*)(EFI_DHCP6_PROTOCOL* self, void* context,
                                          EFI_DHCP6_STATE state, EFI_DHCP6_EVENT event,
                                          EFI_DHCP6_PACKET* packet, EFI_DHCP6_PACKET** newPacket);
using EFI_DHCP6_INFO_CALLBACK = EFI_STATUS (*)(EFI_DHCP6_PROTOCOL* self, void* context,
                                               EFI_DHCP6_PACKET* packet);

struct EFI_DHCP6_CONFIG_DATA {
    EFI_DHCP6_CALLBACK Dhcp6Callback;
    void* CallbackContext;
    uint32_t OptionCount;
    const EFI_DHCP6_PACKET_OPTION* const* OptionList;
    EFI_DHCP6_IA_DESCRIPTOR IaDescriptor;
    EFI_EVENT IaInfoEvent;
    bool ReconfigureAccept;
    bool RapidCommit;
    const EFI_DHCP6_RETRANSMISSION* SolicitRetransmission;
};
static_assert(sizeof(EFI_DHCP6_CONFIG_DATA) == 64);

struct EFI_DHCP6_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDhcp6ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gDhcp6ServiceBindingGuid;
    using SELF = EFI_DHCP6_PROTOCOL;

    EFI_STATUS (*GetModeData)(SELF* self, EFI_DHCP6_MODE_DATA* mode, EFI_DHCP6_CONFIG_DATA* config);
    EFI_STATUS (*Configure)(SELF* self, const EFI_DHCP6_CONFIG_DATA* config);
    EFI_STATUS (*Start)(SELF* self);
    EFI_STATUS(*InfoRequest)
    (SELF* self, bool sendClientId, const EFI_DHCP6_PACKET_OPTION* optionRequest,
     uint32_t optionCount, const EFI_DHCP6_PACKET_OPTION* const* options,
     const EFI_DHCP6_RETRANSMISSION* retransmission, EFI_EVENT timeout,
     EFI_DHCP6_INFO_CALLBACK onReply, void* context);
    EFI_STATUS (*RenewRebind)(SELF* self, bool rebind);
    EFI_STATUS (*Decline)(SELF* self, uint32_t count, const EFI_IPv6_ADDRESS* addresses);
    EFI_STATUS (*Release)(SELF* self, uint32_t count, const EFI_IPv6_ADDRESS* addresses);
    EFI_STATUS (*Stop)(SELF* self);
    EFI_STATUS(*Parse)
    (SELF* self, const EFI_DHCP6_PACKET* packet, uint32_t* count,
     const EFI_DHCP6_PACKET_OPTION** options);
};
static_assert(sizeof(EFI_DHCP6_PROTOCOL) == 72);
