// The seam that hides the IP version: the TCP segments or UDP datagrams between two ports, with
// their checksums, and one alarm. Everything here happens at TPL_CALLBACK.
#pragma once

#include "base/pool.h"
#include "network/netlib/address.h"
#include "standin/network/alarm.h"
#include "standin/network/transport/address.h"

namespace standin::transport {

constexpr uint32_t kSecond = 1000; // times count milliseconds
constexpr uint8_t kDefaultHopLimit = 64;

struct CHANNEL_SETTINGS {
    IP_PROTOCOL Protocol;
    STATION Station;
    PEER Peer; // when it is a broadcast or multicast address, any host may answer
    uint8_t TrafficClass = 0;
    uint8_t HopLimit = kDefaultHopLimit;
};

// How TCP's and UDP's headers both begin.
struct [[gnu::packed]] PORTS {
    Be16 Source;
    Be16 Destination;
};

struct [[gnu::packed]] UDP_HEADER {
    PORTS Ports;
    Be16 Length;
    uint16_t Checksum;
};
static_assert(sizeof(UDP_HEADER) == 8);

// Hears what a channel has to tell, during Poll or in the background.
class Listener {
public:
    // A whole TCP segment, or the data of a UDP datagram.
    virtual void OnArrival(Bytes bytes) = 0;
    virtual void OnAlarm() = 0;

    // Nothing more has arrived for now. Only here may the listener destroy the channel.
    virtual void OnLull() {}

protected:
    ~Listener() = default;
};

class Channel {
public:
    Channel(const CHANNEL_SETTINGS& settings, Listener& listener)
        : settings_(settings), listener_(listener)
    {}
    virtual ~Channel() = default;

    // With the address and the port that were chosen.
    const CHANNEL_SETTINGS& Settings() const { return settings_; }

    // The largest segment or datagram that fits in a frame.
    virtual size_t Capacity() const = 0;
    virtual bool HasLink() const = 0;

    // A TCP segment, whose ports and checksum are filled in, or the data of a UDP datagram.
    virtual EFI_STATUS Send(std::initializer_list<Bytes> pieces) = 0;

    virtual void SetAlarm(uint32_t milliseconds) = 0;
    virtual void Poll() = 0;

    // The channel must outlast the wait.
    void PollUntil(const RaisedTpl& raised, auto isDone)
    {
        while (!isDone()) {
            Poll();
            network::Yield(raised);
        }
    }

    // The handle of the IP instance below.
    virtual EFI_HANDLE IpHandle() const = 0;

protected:
    CHANNEL_SETTINGS settings_;
    Listener& listener_;
};

// EFI_NO_MAPPING while IPv6 has no address that suits the peer.
Result<PoolPtr<Channel>> OpenChannel(const ADAPTER& adapter, const CHANNEL_SETTINGS& settings,
                                     Listener& listener);

// Another one each time, from a start that differs from boot to boot.
uint16_t NextEphemeralPort();

} // namespace standin::transport
