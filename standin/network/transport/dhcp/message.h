// DHCP messages of both versions (RFC 2131, RFC 8415), in the records that the protocols pass on.
#pragma once

#include "base/array.h"
#include "base/byte_reader.h"
#include "base/function_ref.h"
#include "uefi/dhcp_options.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/dhcp6.h"

namespace standin::transport {

struct OPTION {
    uint16_t Code;
    Bytes Value;
    const uint8_t* Start; // of its header
};

using OptionVisitor = FunctionRef<void(const OPTION&)>;

// Each is false for a message that is cut short. DHCPv4's also covers overloaded fields.
bool ForEachOption(const EFI_DHCP4_PACKET& packet, OptionVisitor visit);
bool ForEachOption(const EFI_DHCP6_PACKET& packet, OptionVisitor visit);

// The options that a DHCPv6 option holds.
bool ForEachOption(Bytes options, OptionVisitor visit);

// The value of the first such option; empty when there is none.
Bytes OptionIn(const auto& holder, uint16_t code)
{
    std::optional<Bytes> value;
    ForEachOption(holder, [&](const OPTION& option) {
        if (option.Code == code && !value)
            value = option.Value;
    });
    return value.value_or(Bytes());
}

Bytes MessageOf(const auto& packet)
{
    return BytesAt(&packet.Header, packet.Length);
}

// Null without memory, or for a message that is not well formed.
template <typename PACKET>
PoolPtr<PACKET> PacketOf(Bytes message)
{
    const size_t size = std::max(offsetof(PACKET, Header) + message.size(), sizeof(PACKET));
    PoolPtr<PACKET> packet(static_cast<PACKET*>(PoolAllocZeroed(size)));
    if (!packet)
        return nullptr;
    packet->Size = size;
    packet->Length = CopyBytes(MutableBytesAt(&packet->Header, message.size()), message);
    return ForEachOption(*packet, [](const OPTION&) {}) ? std::move(packet) : nullptr;
}

// Both protocols' member Parse.
template <typename SELF, typename PACKET, typename ROW>
EFI_STATUS ParseOptions(SELF* self, const PACKET* packet, uint32_t* count, const ROW** rows)
{
    TRY(Require(self && packet && count && (rows || *count == 0), EFI_INVALID_PARAMETER));
    const uint32_t room = std::exchange(*count, 0);
    const bool isSound = ForEachOption(*packet, [&](const OPTION& option) {
        if (*count < room)
            rows[*count] = reinterpret_cast<const ROW*>(option.Start);
        ++*count;
    });
    TRY(Require(isSound, EFI_INVALID_PARAMETER));
    return Require(*count <= room, EFI_BUFFER_TOO_SMALL);
}

// Room for any message that this machine sends.
constexpr size_t kLargestDhcpMessage = 1472;

struct [[gnu::packed]] DHCP6_ASSOCIATION {
    Be32 Id;
    Be32 RenewTime;
    Be32 RebindTime;
};

// The first address that a DHCPv6 server grants in a message.
std::optional<EFI_DHCP6_IA_ADDRESS> GrantedAddress(const EFI_DHCP6_PACKET& packet);

} // namespace standin::transport
