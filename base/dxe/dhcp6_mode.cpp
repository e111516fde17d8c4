#include "base/dxe/dhcp6_mode.h"

#include "base/dxe/pool.h"

Dhcp6ModeData::~Dhcp6ModeData()
{
    if (Ia)
        PoolRelease(Ia->ReplyPacket);
    PoolRelease(Ia);
    PoolRelease(ClientId);
}

std::optional<EFI_IPv6_ADDRESS> Dhcp6ModeData::Leased() const
{
    if (!Ia || Ia->IaAddressCount == 0)
        return std::nullopt;
    return Ia->IaAddress[0].IpAddress;
}
