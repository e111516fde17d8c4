#include "standin/network/ip6/configuration.h"

#include "base/caller_buffer.h"
#include "network/netlib/nic.h"
#include "standin/network/ip6/interface.h"

namespace standin::ip6 {
namespace {

using MANUAL_ADDRESS = EFI_IP6_CONFIG_MANUAL_ADDRESS;

constexpr uint8_t kEthernet = 1;

template <typename ROW>
Result<std::span<const ROW>> RowsOf(Bytes data)
{
    TRY(Require(data.size() % sizeof(ROW) == 0, EFI_BAD_BUFFER_SIZE));
    return ElementsOf<ROW>(data);
}

Result<std::span<const ADDRESS>> UnicastAddressesOf(Bytes data)
{
    const std::span<const ADDRESS> rows = TRY(RowsOf<ADDRESS>(data));
    TRY(Require(std::all_of(rows.begin(), rows.end(), Ipv6UnicastValid), EFI_INVALID_PARAMETER));
    return rows;
}

} // namespace

EFI_STATUS Configuration::SetData(TYPE type, size_t size, const void* data)
{
    TRY(Require(data || size == 0, EFI_INVALID_PARAMETER));
    TRY(Set(type, BytesAt(data, size)));
    Announce(type);
    return EFI_SUCCESS;
}

EFI_STATUS Configuration::Set(TYPE type, Bytes data)
{
    if (type == Ip6ConfigDataTypePolicy)
        return SetPolicy(data);
    TRY(Require(type != Ip6ConfigDataTypeInterfaceInfo, EFI_WRITE_PROTECTED));
    TRY(Require(type >= Ip6ConfigDataTypeManualAddress && type < Ip6ConfigDataTypeMaximum,
                EFI_UNSUPPORTED));
    TRY(Require(!interface_.Host.FormsAddresses, EFI_WRITE_PROTECTED));
    if (type == Ip6ConfigDataTypeManualAddress)
        return SetAddresses(data);
    if (type == Ip6ConfigDataTypeGateway)
        return SetGateways(data);

    const std::span<const ADDRESS> servers = TRY(UnicastAddressesOf(data));
    TRY(Allocated(nameServers_.Reserve(servers.size())));
    nameServers_.Clear();
    return Allocated(nameServers_.AppendAll(servers));
}

EFI_STATUS Configuration::SetPolicy(Bytes data)
{
    TRY(Require(data.size() == sizeof(uint32_t), EFI_BAD_BUFFER_SIZE));
    const uint32_t policy = *ReadAt<uint32_t>(data);
    TRY(Require(policy <= Ip6ConfigPolicyAutomatic, EFI_INVALID_PARAMETER));
    const bool isAutomatic = policy == Ip6ConfigPolicyAutomatic;

    Node& host = interface_.Host;
    if (std::exchange(host.FormsAddresses, isAutomatic) == isAutomatic)
        return EFI_SUCCESS;
    host.Addresses.RemoveAll(isAutomatic ? ORIGIN::Manual : ORIGIN::Automatic);
    host.Routes.Rows.RemoveIf([](const ROUTE& route) { return route.Origin == ORIGIN::Manual; });
    nameServers_.Clear();
    if (isAutomatic)
        interface_.TryAgain();
    return EFI_SUCCESS;
}

// EFI_NOT_READY while one of them is being tested.
EFI_STATUS Configuration::SetAddresses(Bytes data)
{
    const std::span<const MANUAL_ADDRESS> rows = TRY(RowsOf<MANUAL_ADDRESS>(data));
    for (const MANUAL_ADDRESS& row : rows) {
        TRY(Require(Ipv6UnicastValid(row.Address) && !IsIpv6LinkLocal(row.Address) &&
                        row.PrefixLength <= kIpv6Bits,
                    EFI_INVALID_PARAMETER));
        TRY(Require(!row.IsAnycast, EFI_UNSUPPORTED));
    }
    if (!rows.empty())
        TRY(interface_.BringUp());

    Node& host = interface_.Host;
    host.Addresses.Rows.RemoveIf([rows](const OWN_ADDRESS& own) {
        return own.Origin == ORIGIN::Manual &&
               std::none_of(rows.begin(), rows.end(), [&own](const MANUAL_ADDRESS& row) {
                   return row.Address == own.Ip && row.PrefixLength == own.PrefixLength;
               });
    });
    RemoveManualRoutes(false);
    for (const MANUAL_ADDRESS& row : rows) {
        TRY(host.Claim(row.Address, row.PrefixLength, ORIGIN::Manual));
        if (row.PrefixLength > 0)
            TRY(host.Routes.Set({row.Address, row.PrefixLength, {}, ORIGIN::Manual}));
    }
    isTestingAddresses_ = host.Addresses.IsProbing(ORIGIN::Manual);
    return Require(!isTestingAddresses_, EFI_NOT_READY);
}

void Configuration::Tick()
{
    if (isTestingAddresses_ && !interface_.Host.Addresses.IsProbing(ORIGIN::Manual)) {
        isTestingAddresses_ = false;
        Announce(Ip6ConfigDataTypeManualAddress);
    }
}

EFI_STATUS Configuration::SetGateways(Bytes data)
{
    const std::span<const ADDRESS> gateways = TRY(UnicastAddressesOf(data));
    RemoveManualRoutes(true);
    for (const ADDRESS& gateway : gateways)
        TRY(interface_.Host.Routes.Set({{}, 0, gateway, ORIGIN::Manual}));
    return EFI_SUCCESS;
}

// Either those through gateways, or those of the manual addresses' subnets.
void Configuration::RemoveManualRoutes(bool gateways)
{
    interface_.Host.Routes.Rows.RemoveIf([gateways](const ROUTE& route) {
        return route.Origin == ORIGIN::Manual && Ipv6IsAllZero(route.Gateway) != gateways;
    });
}

EFI_STATUS Configuration::GetData(TYPE type, size_t* size, void* data)
{
    const RaisedTpl raised(TPL_CALLBACK);
    TRY(Require(size && (data || *size == 0), EFI_INVALID_PARAMETER));
    if (type == Ip6ConfigDataTypeInterfaceInfo)
        return GetInterfaceInfo(*size, data, raised);

    const Array<uint8_t> list = TRY(ListOf(type));
    TRY(Require(!list.IsEmpty(), EFI_NOT_FOUND));
    TRY(RequireRoom(*size, list.Size()));
    CopyBytes(MutableBytesAt(data, *size), list.Span());
    return EFI_SUCCESS;
}

Result<Array<uint8_t>> Configuration::ListOf(TYPE type) const
{
    const Node& host = interface_.Host;
    Array<uint8_t> list;
    bool fits = true;
    const auto add = [&](const auto& row) { fits &= list.AppendAll(BytesOf(row)); };

    if (type == Ip6ConfigDataTypePolicy) {
        add(host.FormsAddresses ? Ip6ConfigPolicyAutomatic : Ip6ConfigPolicyManual);
    } else if (type == Ip6ConfigDataTypeManualAddress) {
        TRY(Require(!isTestingAddresses_, EFI_NOT_READY));
        for (const OWN_ADDRESS& own : host.Addresses.Rows) {
            if (own.Origin == ORIGIN::Manual)
                add(MANUAL_ADDRESS{own.Ip, false, own.PrefixLength});
        }
    } else if (type == Ip6ConfigDataTypeGateway) {
        for (const ROUTE& route : host.Routes.Rows) {
            if (route.Origin == ORIGIN::Manual && !Ipv6IsAllZero(route.Gateway))
                add(route.Gateway);
        }
    } else if (type == Ip6ConfigDataTypeDnsServer) {
        add(nameServers_);
    }
    TRY(Allocated(fits));
    return list;
}

// Whoever asks wants an address to send from, so this counts as the first use.
EFI_STATUS Configuration::GetInterfaceInfo(size_t& size, void* data, const RaisedTpl& raised)
{
    const HARDWARE_ADDRESS mac = TRY(MacAddressOfHandle(interface_.Handle()));
    TRY(interface_.BringUp());
    interface_.AwaitAddress(raised);

    const TABLES tables = TRY(interface_.ExportTables());
    const Bytes addresses = BytesOf(tables.Addresses);
    const Bytes routes = BytesOf(tables.Routes);
    constexpr size_t kFixedSize = sizeof(EFI_IP6_CONFIG_INTERFACE_INFO);
    TRY(RequireRoom(size, kFixedSize + addresses.size() + routes.size()));

    const MutableBytes buffer = MutableBytesAt(data, size);
    const EFI_IP6_CONFIG_INTERFACE_INFO info = {
        .IfType = kEthernet,
        .HwAddressSize = static_cast<uint32_t>(mac.Size),
        .HwAddress = mac.Address,
        .AddressInfoCount = static_cast<uint32_t>(tables.Addresses.Size()),
        .AddressInfo = OverlayAt<EFI_IP6_ADDRESS_INFO>(buffer, kFixedSize),
        .RouteCount = static_cast<uint32_t>(tables.Routes.Size()),
        .RouteTable = OverlayAt<EFI_IP6_ROUTE_TABLE>(buffer, kFixedSize + addresses.size())};
    ByteWriter(buffer).Write(info).Write(addresses).Write(routes);
    return EFI_SUCCESS;
}

EFI_STATUS Configuration::RegisterDataNotify(TYPE type, EFI_EVENT event)
{
    TRY(Require(event, EFI_INVALID_PARAMETER));
    TRY(Require(type < Ip6ConfigDataTypeMaximum && type != Ip6ConfigDataTypeInterfaceInfo,
                EFI_UNSUPPORTED));
    const WATCH watch = {type, event};
    TRY(Require(std::count(watches_.begin(), watches_.end(), watch) == 0, EFI_ACCESS_DENIED));
    return Allocated(watches_.Append(watch));
}

EFI_STATUS Configuration::UnregisterDataNotify(TYPE type, EFI_EVENT event)
{
    const WATCH* watch = std::find(watches_.begin(), watches_.end(), WATCH{type, event});
    TRY(Require(watch != watches_.end(), EFI_NOT_FOUND));
    watches_.Remove(watch - watches_.begin());
    return EFI_SUCCESS;
}

void Configuration::Announce(TYPE type) const
{
    for (const WATCH& watch : watches_) {
        if (watch.Type == type)
            gBootServices->SignalEvent(watch.Event);
    }
}

} // namespace standin::ip6
