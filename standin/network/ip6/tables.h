// A node's own addresses and its routes. Both are bounded, since routers fill them.
#pragma once

#include "base/array.h"
#include "standin/network/ip6/wire.h"

namespace standin::ip6 {

enum class ORIGIN : uint8_t { LinkLocal, Automatic, Manual };

struct OWN_ADDRESS {
    ADDRESS Ip;
    uint8_t PrefixLength;
    ORIGIN Origin;
    uint32_t ProbeTicks; // left for another owner to object

    // Only a manual address is likely enough to be taken to be worth the wait (RFC 4429).
    bool IsUsable() const { return ProbeTicks == 0 || Origin != ORIGIN::Manual; }
};

class AddressTable {
public:
    Array<OWN_ADDRESS> Rows;

    OWN_ADDRESS* Find(const ADDRESS& ip) const;
    bool Accepts(const ADDRESS& destination) const;
    bool IsProbing(ORIGIN origin) const;
    std::optional<ADDRESS> SourceFor(const ADDRESS& destination) const;

    EFI_STATUS Add(const OWN_ADDRESS& address);
    void RemoveAll(ORIGIN origin);
};

struct ROUTE {
    static constexpr uint32_t kForever = UINT32_MAX;

    ADDRESS Prefix;
    uint8_t PrefixLength;
    ADDRESS Gateway; // all zero for a prefix that is on the link
    ORIGIN Origin;
    uint32_t Seconds = kForever;
};

class RouteTable {
public:
    Array<ROUTE> Rows;

    // A destination without a route is looked for on the link, which may well have no router.
    ADDRESS NextHop(const ADDRESS& destination) const;

    // Adds a route or renews it; one without a lifetime is removed.
    EFI_STATUS Set(const ROUTE& route);
    void PassSecond();
};

} // namespace standin::ip6
