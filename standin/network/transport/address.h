// An IP address of either version, and what is needed to reach a peer.
#pragma once

#include "base/byte_reader.h"

namespace standin::transport {

class Address {
public:
    constexpr Address() = default;
    Address(const EFI_IPv4_ADDRESS& address) { value_.v4 = address; }
    Address(const EFI_IPv6_ADDRESS& address) : isV6_(true) { value_.v6 = address; }

    bool IsV6() const { return isV6_; }
    bool IsUnspecified() const { return IsAllZeroBytes(Octets()); }
    Bytes Octets() const { return isV6_ ? BytesOf(value_.v6) : BytesOf(value_.v4); }
    bool operator==(const Address& other) const { return BytesEqual(Octets(), other.Octets()); }

    template <typename T>
    T As() const
    {
        return LoadUnaligned<T>(&value_);
    }

private:
    bool isV6_ = false;
    EFI_IP_ADDRESS value_ = {};
};

// An adapter, and the driver that offers the transport protocols on it.
struct ADAPTER {
    EFI_HANDLE Handle;
    EFI_HANDLE Driver;
};

// This machine's end of a conversation.
struct STATION {
    Address Ip;               // IPv6 chooses one when it is unspecified
    EFI_IPv4_ADDRESS Mask;    // only for IPv4
    EFI_IPv4_ADDRESS Gateway; // likewise, and there need not be one
    uint16_t Port;            // 0 stands for any
};

struct PEER {
    Address Ip;
    uint16_t Port;

    bool operator==(const PEER&) const = default;
};

} // namespace standin::transport
