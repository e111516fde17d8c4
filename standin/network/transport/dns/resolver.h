// Looks up host names, for the IP version of its station.
#pragma once

#include "base/dxe/tpl.h"
#include "standin/network/transport/dns/message.h"

namespace standin::transport {

struct RESOLVER {
    STATION Station;
    Array<Address> Servers;
    uint32_t Rounds = 3;
    uint32_t Seconds = 2; // for each server, in each round

    template <typename ADDRESS>
    EFI_STATUS AddServers(std::span<const ADDRESS> servers)
    {
        for (const ADDRESS& server : servers)
            TRY(Allocated(Servers.Append(server)));
        return EFI_SUCCESS;
    }

    // Waits for the answer. Without servers it asks DHCP for some first.
    Result<Array<Address>> Resolve(const ADAPTER& adapter, NarrowView name,
                                   const RaisedTpl& raised);
};

} // namespace standin::transport
