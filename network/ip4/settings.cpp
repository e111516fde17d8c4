/*
 * Moves an adapter's settings between memory and one checksummed variable, and holds the checks
 * for single items. A write goes over the items twice, first to measure them and then to place
 * them, and seals the result with a sum. A read tests that sum, copies the items out and applies
 * the checks only when all are there, because the gateways depend on the mask of the manual
 * address. Damage found on the way makes the read delete the variable and report that nothing is
 * stored.
 */
#include "network/ip4/settings.h"

#include "base/dxe/variable.h"
#include "network/ip4/link.h"
#include "network/netlib/checksum.h"

namespace ip4 {
namespace {

// The entries follow it. Their data is packed from the end of the variable backwards.
struct STORED_CONFIG_RECORD {
    // Set so that InternetChecksum over the whole variable, this field included, gives 0.
    uint16_t RecordSum;
    uint16_t EntryCount;
};
static_assert(sizeof(STORED_CONFIG_RECORD) == 4);

struct STORED_CONFIG_ENTRY {
    // Counted from the start of the variable, not from this entry.
    uint16_t DataOffset;
    uint16_t Reserved;
    uint32_t EntrySize;
    EFI_IP4_CONFIG2_DATA_TYPE EntryType;
};
static_assert(sizeof(STORED_CONFIG_ENTRY) == 12);

// Entries are written in this order. As data fills the variable from its end, the policy's bytes
// come last in it.
constexpr EFI_IP4_CONFIG2_DATA_TYPE kStoredTypes[] = {
    Ip4Config2DataTypePolicy,
    Ip4Config2DataTypeManualAddress,
    Ip4Config2DataTypeGateway,
    Ip4Config2DataTypeDnsServer,
};

// An empty list passes. With 4 bytes to an address, 8 bytes pass and 6 do not.
EFI_STATUS CheckAddressListSize(Bytes value)
{
    return Require(IsAligned(value.size(), sizeof(EFI_IPv4_ADDRESS)), EFI_BAD_BUFFER_SIZE);
}

// Addresses are copied here without a look at their values; ReadEntries checks them later. A type
// that occurs twice keeps its last value, and an unknown type fails the whole read.
EFI_STATUS TakeEntry(SETTINGS& settings, EFI_IP4_CONFIG2_DATA_TYPE type, Bytes value)
{
    switch (type) {
    case Ip4Config2DataTypePolicy:
        settings.Policy = TRY(CheckPolicy(value));
        return EFI_SUCCESS;
    case Ip4Config2DataTypeManualAddress:
        return AssignItem(settings.ManualAddress, value);
    case Ip4Config2DataTypeGateway:
        return AssignItem(settings.Gateway, value);
    case Ip4Config2DataTypeDnsServer:
        return AssignItem(settings.DnsServer, value);
    default:
        return EFI_UNSUPPORTED;
    }
}

Result<SETTINGS> ReadEntries(Bytes variable)
{
    ByteReader reader(variable);
    const auto record = TRY(Require(reader.Read<STORED_CONFIG_RECORD>(), EFI_BAD_BUFFER_SIZE));
    TRY(Require(InternetChecksum(variable) == 0, EFI_CRC_ERROR));

    SETTINGS settings;
    for (size_t index = 0; index < record.EntryCount; index++) {
        const auto entry = TRY(Require(reader.Read<STORED_CONFIG_ENTRY>(), EFI_BAD_BUFFER_SIZE));
        const std::optional<Bytes> value = Slice(variable, entry.DataOffset, entry.EntrySize);
        // StoredConfigWrite leaves out empty items, so an entry without data can only be damage.
        TRY(Require(value && !value->empty(), EFI_BAD_BUFFER_SIZE));
        TRY(TakeEntry(settings, entry.EntryType, *value));
    }

    // Without a manual address the mask stays 0, and CheckGateways then skips its host test.
    EFI_IP4_CONFIG2_MANUAL_ADDRESS manual = {};
    if (settings.ManualAddress)
        manual = TRY(CheckManualAddress(settings.ManualAddress.Span()));
    TRY(CheckGateways(settings.Gateway.Span(), Ipv4Value(manual.SubnetMask)));
    TRY(CheckDnsServers(settings.DnsServer.Span()));
    return settings;
}

// Both passes of StoredConfigWrite ask here, so the measured size and the placed data agree on
// which items are left out.
Bytes StoredItem(const SETTINGS& settings, EFI_IP4_CONFIG2_DATA_TYPE type)
{
    const bool learned =
        type == Ip4Config2DataTypeDnsServer && settings.Policy == Ip4Config2PolicyDhcp;
    return learned ? Bytes() : settings.Item(type);
}

} // namespace

Bytes SETTINGS::Item(EFI_IP4_CONFIG2_DATA_TYPE type) const
{
    switch (type) {
    case Ip4Config2DataTypePolicy:
        return BytesOf(Policy);
    case Ip4Config2DataTypeManualAddress:
        return ManualAddress.Span();
    case Ip4Config2DataTypeGateway:
        return Gateway.Span();
    case Ip4Config2DataTypeDnsServer:
        return DnsServer.Span();
    default:
        return {};
    }
}

// The copy is finished before the move lets go of the old buffer. That keeps the item intact when
// memory runs out, and lets `value` point into it.
EFI_STATUS AssignItem(PoolArray<uint8_t>& item, Bytes value)
{
    PoolArray<uint8_t> copy;
    if (!value.empty())
        copy = TRY(Allocated(PoolArray<uint8_t>::CopyOf(value)));
    item = std::move(copy);
    return EFI_SUCCESS;
}

Result<EFI_IP4_CONFIG2_POLICY> CheckPolicy(Bytes value)
{
    TRY(Require(value.size() == sizeof(EFI_IP4_CONFIG2_POLICY), EFI_BAD_BUFFER_SIZE));
    const auto policy = LoadUnaligned<EFI_IP4_CONFIG2_POLICY>(value.data());
    TRY(Require(policy <= Ip4Config2PolicyDhcp, EFI_INVALID_PARAMETER));
    return policy;
}

// An empty value fails, as it has no first address. With 8 bytes to an entry, 16 bytes pass and 12
// do not; entries after the first are measured but not read.
Result<EFI_IP4_CONFIG2_MANUAL_ADDRESS> CheckManualAddress(Bytes value)
{
    const auto manual = ReadAt<EFI_IP4_CONFIG2_MANUAL_ADDRESS>(value);
    TRY(Require(manual && IsAligned(value.size(), sizeof(*manual)), EFI_BAD_BUFFER_SIZE));
    if (!StationAddressAcceptable(Ipv4Value(manual->Address), Ipv4Value(manual->SubnetMask)))
        return EFI_INVALID_PARAMETER;
    return *manual;
}

EFI_STATUS CheckGateways(Bytes value, uint32_t mask)
{
    TRY(CheckAddressListSize(value));
    const std::span<const EFI_IPv4_ADDRESS> gateways = AddressesIn(value);
    for (const EFI_IPv4_ADDRESS gateway : gateways) {
        // The count includes the gateway itself, so 2 means that it is listed twice. Duplicates
        // are refused even when the mask is 0.
        if ((mask != 0 && !Ipv4HostAddressValid(Ipv4Value(gateway), mask)) ||
            std::count(gateways.begin(), gateways.end(), gateway) > 1)
            return EFI_INVALID_PARAMETER;
    }
    return EFI_SUCCESS;
}

EFI_STATUS CheckDnsServers(Bytes value)
{
    TRY(CheckAddressListSize(value));
    for (const EFI_IPv4_ADDRESS server : AddressesIn(value))
        TRY(Require(Ipv4HostAddressValid(Ipv4Value(server), 0), EFI_INVALID_PARAMETER));
    return EFI_SUCCESS;
}

Result<SETTINGS> ParseStoredConfig(Bytes variable)
{
    Result<SETTINGS> settings = ReadEntries(variable);
    // A lack of memory keeps its own status, because StoredConfigRead deletes the variable on
    // EFI_VOLUME_CORRUPTED and must not do so for intact data.
    if (!settings && settings.Status() != EFI_OUT_OF_RESOURCES)
        return EFI_VOLUME_CORRUPTED;
    return settings;
}

Result<SETTINGS> StoredConfigRead(const char16_t* name)
{
    const PoolArray<uint8_t> variable = TRY(ReadVariableAlloc(name, gIp4Config2ProtocolGuid));
    Result<SETTINGS> settings = ParseStoredConfig(variable.Span());
    if (settings.Status() != EFI_VOLUME_CORRUPTED)
        return settings;
    DeleteVariable(name, gIp4Config2ProtocolGuid);
    return EFI_NOT_FOUND;
}

EFI_STATUS StoredConfigWrite(const char16_t* name, const SETTINGS& settings)
{
    size_t size = sizeof(STORED_CONFIG_RECORD);
    for (const EFI_IP4_CONFIG2_DATA_TYPE type : kStoredTypes) {
        const size_t itemSize = StoredItem(settings, type).size();
        size += itemSize > 0 ? sizeof(STORED_CONFIG_ENTRY) + itemSize : 0;
    }
    // DataOffset and the running offset have 16 bits, so a larger variable could not be described.
    TRY(Require(size <= UINT16_MAX, EFI_BAD_BUFFER_SIZE));
    const auto variable = TRY(Allocated(PoolArray<uint8_t>::Allocate(size)));

    STORED_CONFIG_RECORD& record = *OverlayAt<STORED_CONFIG_RECORD>(variable.Span());
    ByteWriter entries(variable.Span().subspan(sizeof(record)));
    // Runs down from the end while the entries grow upwards. A 4-byte policy and an 8-byte manual
    // address make 4 + 2 * 12 + 12 = 40 bytes: the policy lands at 36 and the address at 28, just
    // where the entries end.
    uint16_t offset = size;
    for (const EFI_IP4_CONFIG2_DATA_TYPE type : kStoredTypes) {
        const Bytes item = StoredItem(settings, type);
        if (item.empty())
            continue;
        offset -= item.size();
        CopyBytes(variable.Span().subspan(offset), item);
        entries.Write(STORED_CONFIG_ENTRY{offset, 0, static_cast<uint32_t>(item.size()), type});
        record.EntryCount++;
    }
    // Must come last, since it covers the count, the entries and the data. It also counts on
    // RecordSum still being zero.
    record.RecordSum = InternetChecksum(variable.Span());
    return WriteVariable(name, gIp4Config2ProtocolGuid, kNonVolatileBootOnly, variable.Span());
}

} // namespace ip4
