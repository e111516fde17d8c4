// Route tables, and their caches of the next hops that were found in them.
#pragma once

#include "base/array.h"
#include "network/netlib/address.h"
#include "uefi/protocol/ip4.h"

namespace ip4 {

constexpr uint32_t kHostMask = PrefixMask(kIpv4Bits);

struct ROUTE_RECORD {
    uint32_t Destination;
    uint32_t Mask;
    uint32_t NextHop; // 0 for a network that is directly connected

    bool Reaches(uint32_t address) const { return Ipv4SameNetwork(Destination, address, Mask); }
    bool operator==(const ROUTE_RECORD& other) const
    {
        return Mask == other.Mask && Reaches(other.Destination) && NextHop == other.NextHop;
    }
};

constexpr ROUTE_RECORD DefaultRouteVia(uint32_t gateway)
{
    return {0, 0, gateway};
}

struct ROUTE_CACHE_RECORD {
    uint32_t Destination;
    uint32_t Source;
    uint32_t NextHop;
    std::optional<ROUTE_RECORD> Origin;
};

class ROUTING_TABLE {
public:
    // Searched along with this table, which wins between prefixes of one length.
    const ROUTING_TABLE* Next = nullptr;

    // Masks must be contiguous. What is cached stays in use.
    EFI_STATUS RouteAdd(const ROUTE_RECORD& route);
    EFI_STATUS RouteDelete(const ROUTE_RECORD& route);

    // After this, so many routes can be added without a failure.
    EFI_STATUS Reserve(size_t more) { return Allocated(routes_.Reserve(routes_.Size() + more)); }

    // Drops what was cached from a route, which may be one of the next table.
    void Forget(const ROUTE_RECORD& route);
    void ForgetAll();
    void Clear();

    // The record is good until the table is next used.
    ROUTE_CACHE_RECORD* RouteCacheFind(uint32_t destination, uint32_t source);

    // The next hop. A link with the host mask tries every destination directly at first, and with
    // `destinationAsFallback` even one that has no route.
    std::optional<uint32_t> RouteResolve(uint32_t destination, uint32_t source, uint32_t linkMask,
                                         bool destinationAsFallback);

    // These two include the next table. `rows` has RouteCount of them.
    size_t RouteCount() const { return routes_.Size() + NextRoutes().size(); }
    void RouteTableExport(std::span<EFI_IP4_ROUTE_TABLE> rows) const;

private:
    static constexpr size_t kCacheBuckets = 31;
    static constexpr size_t kBucketCapacity = 63;

    using Routes = std::span<const ROUTE_RECORD>;
    using Bucket = Array<ROUTE_CACHE_RECORD>; // the most recently used first

    Routes NextRoutes() const { return Next ? Next->routes_.Span() : Routes(); }
    std::optional<ROUTE_RECORD> RouteLookup(uint32_t destination) const;
    Bucket& BucketOf(uint32_t destination, uint32_t source)
    {
        return cache_[(destination ^ source) % kCacheBuckets];
    }

    Array<ROUTE_RECORD> routes_; // the longest prefix first, and the newest among equals
    Bucket cache_[kCacheBuckets];
};

} // namespace ip4
