// What can be set for an adapter, the rules for it, and the variable that keeps it.
#pragma once

#include "base/byte_reader.h"
#include "base/pool.h"
#include "uefi/protocol/ip4_config2.h"

namespace ip4 {

// Each item is as SetData was given it, and is absent while it is not set.
struct SETTINGS {
    EFI_IP4_CONFIG2_POLICY Policy = Ip4Config2PolicyStatic;
    PoolArray<uint8_t> ManualAddress;
    PoolArray<uint8_t> Gateway;
    PoolArray<uint8_t> DnsServer;

    // Empty for an item that is not set, and for a type that is no setting.
    Bytes Item(EFI_IP4_CONFIG2_DATA_TYPE type) const;
};

// Replaces an item, or leaves it as it was. `value` may be the item itself; empty unsets it.
EFI_STATUS AssignItem(PoolArray<uint8_t>& item, Bytes value);

inline std::span<const EFI_IPv4_ADDRESS> AddressesIn(Bytes item)
{
    return ElementsOf<EFI_IPv4_ADDRESS>(item);
}

// These give EFI_BAD_BUFFER_SIZE or EFI_INVALID_PARAMETER. Only the first manual address counts.
Result<EFI_IP4_CONFIG2_POLICY> CheckPolicy(Bytes value);
Result<EFI_IP4_CONFIG2_MANUAL_ADDRESS> CheckManualAddress(Bytes value);
EFI_STATUS CheckGateways(Bytes value, uint32_t mask);
EFI_STATUS CheckDnsServers(Bytes value);

// EFI_NOT_FOUND also for a variable that is damaged in any way, which is then deleted.
Result<SETTINGS> StoredConfigRead(const char16_t* name);

// Name servers are not stored under the DHCP policy, since they come with the lease.
EFI_STATUS StoredConfigWrite(const char16_t* name, const SETTINGS& settings);

// The contents of the variable; EFI_VOLUME_CORRUPTED when they are damaged.
Result<SETTINGS> ParseStoredConfig(Bytes variable);

} // namespace ip4
