// ARP (RFC 826) for IPv4 on Ethernet: the packet, a network's cache, and one user's protocol.
#pragma once

#include "base/array.h"
#include "network/netlib/address.h"
#include "standin/network/link/ethernet.h"
#include "standin/network/service.h"
#include "uefi/protocol/arp.h"

namespace standin::network {

class Lan;

struct [[gnu::packed]] ARP_PACKET {
    enum OPERATION : uint16_t { Request = 1, Reply = 2 };

    bool IsSound() const;

    Be16 HardwareType = kHardwareEthernet;
    Be16 ProtocolType = kEtherTypeIpv4;
    uint8_t HardwareSize = sizeof(ETHERNET_ADDRESS);
    uint8_t ProtocolSize = sizeof(EFI_IPv4_ADDRESS);
    Be16 Operation;
    ETHERNET_ADDRESS SenderMac;
    Be32 SenderIp;
    ETHERNET_ADDRESS TargetMac;
    Be32 TargetIp;
};
static_assert(sizeof(ARP_PACKET) == 28);

// When it is full, the oldest entry gives way. Times are a Port's.
class ArpCache {
public:
    std::optional<ETHERNET_ADDRESS> Find(uint32_t ip, uint64_t now) const;
    void Learn(uint32_t ip, ETHERNET_ADDRESS mac, uint64_t now);

private:
    struct ENTRY {
        uint32_t Ip;
        ETHERNET_ADDRESS Mac;
        uint64_t Expiry;
    };

    // The entry that expires first makes room for a new one.
    static constexpr size_t kEntries = 32;

    ENTRY entries_[kEntries] = {};
};

class Arp {
public:
    explicit Arp(Lan& lan) : lan_(lan) {}
    ~Arp() { Configure(nullptr); }

    bool HasAddress(uint32_t ip) const { return station_ == ip; }
    bool WantsBackgroundPolling() const { return station_.has_value(); }

    // Ends the requests for `ip`, and says whether there was any.
    bool Resolve(uint32_t ip, ETHERNET_ADDRESS mac);
    void Answer(const ARP_PACKET& packet);
    void RepeatOverdue();

    EFI_ARP_PROTOCOL Protocol = {
        .Configure = Serialized<&Arp::Protocol, &Arp::Configure>,
        .Add = Unsupported,
        .Find = Unsupported,
        .Delete = Unsupported,
        .Flush = Unsupported,
        .Request = Serialized<&Arp::Protocol, &Arp::Request>,
        .Cancel = Serialized<&Arp::Protocol, &Arp::Cancel>,
    };

private:
    // A target that is being asked for.
    struct QUESTION {
        uint32_t Ip;
        uint32_t RepeatsLeft;
        uint64_t Deadline;
    };

    // A caller who waits for the answer.
    struct WAITER {
        uint32_t Ip;
        EFI_EVENT Event;
        void* Mac;
    };

    EFI_STATUS Configure(const EFI_ARP_CONFIG_DATA* config);
    EFI_STATUS Request(const void* target, EFI_EVENT resolved, void* mac);
    EFI_STATUS Cancel(const void* target, EFI_EVENT resolved);

    std::optional<ETHERNET_ADDRESS> Known(uint32_t ip) const;
    void Ask(QUESTION& question);
    void Send(ETHERNET_ADDRESS destination, ARP_PACKET packet);
    bool ReleaseWaiters(ETHERNET_ADDRESS mac, auto isMeant);

    Lan& lan_;
    std::optional<uint32_t> station_;
    uint32_t repeats_ = 0;
    uint64_t patience_ = 0;
    Array<QUESTION> questions_;
    Array<WAITER> waiters_;
};

} // namespace standin::network
