#include "base/dxe/ip6_mode.h"

#include "base/dxe/pool.h"

Ip6ModeData::~Ip6ModeData()
{
    for (const void* table : std::initializer_list<const void*>{
             AddressList, GroupTable, RouteTable, NeighborCache, PrefixTable, IcmpTypeList})
        PoolRelease(table);
}
