#include "standin/network/ip6/tables.h"

namespace standin::ip6 {

constexpr size_t kMostRows = 32;

OWN_ADDRESS* AddressTable::Find(const ADDRESS& ip) const
{
    for (OWN_ADDRESS& row : Rows) {
        if (row.Ip == ip)
            return &row;
    }
    return nullptr;
}

bool AddressTable::Accepts(const ADDRESS& destination) const
{
    if (!Ipv6IsMulticast(destination)) {
        const OWN_ADDRESS* own = Find(destination);
        return own && own->IsUsable();
    }
    return destination == kAllNodes || std::any_of(Rows.begin(), Rows.end(), [&](auto& row) {
               return SolicitedGroupOf(row.Ip) == destination;
           });
}

bool AddressTable::IsProbing(ORIGIN origin) const
{
    return std::any_of(Rows.begin(), Rows.end(),
                       [origin](auto& row) { return row.Origin == origin && row.ProbeTicks > 0; });
}

// One of the same scope, and of the same subnet if there is one.
std::optional<ADDRESS> AddressTable::SourceFor(const ADDRESS& destination) const
{
    std::optional<ADDRESS> source;
    for (const OWN_ADDRESS& row : Rows) {
        if (!row.IsUsable() || IsIpv6LinkLocal(row.Ip) != StaysOnLink(destination))
            continue;
        if (!source || Ip6PrefixEqual(row.Ip, destination, kSubnetBits))
            source = row.Ip;
    }
    return source;
}

EFI_STATUS AddressTable::Add(const OWN_ADDRESS& address)
{
    return Allocated(Rows.Size() < kMostRows && Rows.Append(address));
}

void AddressTable::RemoveAll(ORIGIN origin)
{
    Rows.RemoveIf([origin](const OWN_ADDRESS& row) { return row.Origin == origin; });
}

ADDRESS RouteTable::NextHop(const ADDRESS& destination) const
{
    if (StaysOnLink(destination))
        return destination;
    const auto rank = [](const ROUTE& route) {
        return std::pair(route.PrefixLength, route.Origin == ORIGIN::Manual);
    };
    const ROUTE* best = nullptr;
    for (const ROUTE& row : Rows) {
        if (Ip6PrefixEqual(row.Prefix, destination, row.PrefixLength) &&
            (!best || rank(row) > rank(*best)))
            best = &row;
    }
    return best && !Ipv6IsAllZero(best->Gateway) ? best->Gateway : destination;
}

EFI_STATUS RouteTable::Set(const ROUTE& route)
{
    Rows.RemoveIf([&route](const ROUTE& row) {
        return row.PrefixLength == route.PrefixLength && row.Gateway == route.Gateway &&
               row.Origin == route.Origin &&
               Ip6PrefixEqual(row.Prefix, route.Prefix, row.PrefixLength);
    });
    return Allocated(route.Seconds == 0 || (Rows.Size() < kMostRows && Rows.Append(route)));
}

void RouteTable::PassSecond()
{
    Rows.RemoveIf([](ROUTE& row) { return row.Seconds != ROUTE::kForever && --row.Seconds == 0; });
}

} // namespace standin::ip6
