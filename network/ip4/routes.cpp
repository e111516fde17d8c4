#include "network/ip4/routes.h"

namespace ip4 {

// Takes the first route of two sorted runs; `own` wins a tie.
static const ROUTE_RECORD* TakeLongest(std::span<const ROUTE_RECORD>& own,
                                       std::span<const ROUTE_RECORD>& next)
{
    auto& run = own.empty() || (!next.empty() && next[0].Mask > own[0].Mask) ? next : own;
    return run.empty() ? nullptr : std::exchange(run, run.subspan(1)).data();
}

EFI_STATUS ROUTING_TABLE::RouteAdd(const ROUTE_RECORD& route)
{
    if (std::find(routes_.begin(), routes_.end(), route) != routes_.end())
        return EFI_ACCESS_DENIED;
    const auto longer = [&route](const ROUTE_RECORD& other) { return other.Mask > route.Mask; };
    return Allocated(routes_.Insert(std::count_if(routes_.begin(), routes_.end(), longer), route));
}

EFI_STATUS ROUTING_TABLE::RouteDelete(const ROUTE_RECORD& route)
{
    const ROUTE_RECORD* found = std::find(routes_.begin(), routes_.end(), route);
    TRY(Require(found != routes_.end(), EFI_NOT_FOUND));
    routes_.Remove(found - routes_.begin());
    Forget(route);
    return EFI_SUCCESS;
}

void ROUTING_TABLE::Forget(const ROUTE_RECORD& route)
{
    for (Bucket& bucket : cache_)
        bucket.RemoveIf([&](const ROUTE_CACHE_RECORD& record) { return record.Origin == route; });
}

void ROUTING_TABLE::ForgetAll()
{
    for (Bucket& bucket : cache_)
        bucket.Clear();
}

void ROUTING_TABLE::Clear()
{
    routes_.Clear();
    ForgetAll();
}

std::optional<ROUTE_RECORD> ROUTING_TABLE::RouteLookup(uint32_t destination) const
{
    Routes own = routes_.Span();
    Routes next = NextRoutes();
    while (const ROUTE_RECORD* route = TakeLongest(own, next)) {
        if (route->Reaches(destination))
            return *route;
    }
    return std::nullopt;
}

ROUTE_CACHE_RECORD* ROUTING_TABLE::RouteCacheFind(uint32_t destination, uint32_t source)
{
    for (ROUTE_CACHE_RECORD& record : BucketOf(destination, source)) {
        if (record.Destination == destination && record.Source == source)
            return &record;
    }
    return nullptr;
}

std::optional<uint32_t> ROUTING_TABLE::RouteResolve(uint32_t destination, uint32_t source,
                                                    uint32_t linkMask, bool destinationAsFallback)
{
    Bucket& bucket = BucketOf(destination, source);
    if (ROUTE_CACHE_RECORD* cached = RouteCacheFind(destination, source)) {
        std::rotate(bucket.begin(), cached, cached + 1);
        return bucket[0].NextHop;
    }

    const std::optional<ROUTE_RECORD> route = RouteLookup(destination);
    if (!route && !(destinationAsFallback && linkMask == kHostMask))
        return std::nullopt;
    const bool direct = !route || linkMask == kHostMask || route->NextHop == 0;
    const uint32_t nextHop = direct ? destination : route->NextHop;

    bucket.Truncate(kBucketCapacity - 1);
    if (!bucket.Insert(0, {destination, source, nextHop, route}))
        return std::nullopt;
    return nextHop;
}

void ROUTING_TABLE::RouteTableExport(std::span<EFI_IP4_ROUTE_TABLE> rows) const
{
    Routes own = routes_.Span();
    Routes next = NextRoutes();
    for (EFI_IP4_ROUTE_TABLE& row : rows) {
        const ROUTE_RECORD* route = TakeLongest(own, next);
        if (!route)
            return;
        row = {Ipv4Address(route->Destination & route->Mask), Ipv4Address(route->Mask),
               Ipv4Address(route->NextHop)};
    }
}

} // namespace ip4
