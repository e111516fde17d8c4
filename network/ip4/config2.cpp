#include "network/ip4/config2.h"

#include "base/caller_buffer.h"
#include "base/dxe/tpl.h"
#include "base/format.h"
#include "base/scope.h"
#include "network/ip4/service.h"

namespace ip4 {

using STATE = IPV4_CONFIG2_STATE;

// The items that only the static policy lets anyone set, in the order in which they are applied.
static constexpr EFI_IP4_CONFIG2_DATA_TYPE kStaticItems[] = {
    Ip4Config2DataTypeManualAddress,
    Ip4Config2DataTypeGateway,
    Ip4Config2DataTypeDnsServer,
};

IPV4_CONFIG2_STATE::IPV4_CONFIG2_STATE(IPV4_NIC_SERVICE& service)
    : Protocol{Forward<&STATE::Protocol, &STATE::SetData>,
               Forward<&STATE::Protocol, &STATE::GetData>,
               Forward<&STATE::Protocol, &STATE::RegisterDataNotify>,
               Forward<&STATE::Protocol, &STATE::UnregisterDataNotify>},
      Dhcp(service),
      service_(service)
{}

EFI_STATUS IPV4_CONFIG2_STATE::Config2StateInit(uint16_t interfaceNumber)
{
    InterfaceNumber = interfaceNumber;
    Result<SETTINGS> stored = StoredConfigRead(service_.MacText.CStr());
    if (stored.Status() == EFI_NOT_FOUND) {
        StoredConfigWrite(service_.MacText.CStr(), settings_);
        return EFI_SUCCESS;
    }
    const SETTINGS settings = TRY(std::move(stored));
    if (settings.Policy == Ip4Config2PolicyDhcp)
        return SetPolicy(BytesOf(settings.Policy));
    for (const DATA_TYPE type : kStaticItems) {
        if (!settings.Item(type).empty())
            TRY(Apply(type, settings.Item(type)));
    }
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CONFIG2_STATE::SetData(DATA_TYPE type, size_t size, const void* data)
{
    TRY(Require((data == nullptr) == (size == 0), EFI_INVALID_PARAMETER));
    TRY(Require(type < Ip4Config2DataTypeMaximum, EFI_UNSUPPORTED));
    return Set(type, BytesAt(data, size));
}

EFI_STATUS IPV4_CONFIG2_STATE::Set(DATA_TYPE type, Bytes value)
{
    const RaisedTpl raised(TPL_CALLBACK);
    const EFI_STATUS status = Apply(type, value);
    if (status != EFI_ABORTED) {
        TRY(status);
        StoredConfigWrite(service_.MacText.CStr(), settings_);
    }
    Notify(type);
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CONFIG2_STATE::Apply(DATA_TYPE type, Bytes value)
{
    switch (type) {
    case Ip4Config2DataTypePolicy:
        return SetPolicy(value);
    case Ip4Config2DataTypeManualAddress:
        return SetManualAddress(value);
    case Ip4Config2DataTypeGateway:
        return SetGateways(value);
    case Ip4Config2DataTypeDnsServer:
        TRY(Require(settings_.Policy == Ip4Config2PolicyStatic, EFI_WRITE_PROTECTED));
        return value.empty() ? AssignItem(settings_.DnsServer, value) : DnsStore(value);
    default:
        return EFI_WRITE_PROTECTED;
    }
}

EFI_STATUS IPV4_CONFIG2_STATE::SetPolicy(Bytes value)
{
    const EFI_IP4_CONFIG2_POLICY policy = TRY(CheckPolicy(value));
    const bool changed = policy != settings_.Policy;
    if (!changed && (policy == Ip4Config2PolicyStatic || Dhcp.Succeeded()))
        return EFI_ABORTED;

    TRY(service_.DefaultAddressClear());
    if (changed) {
        settings_ = {policy};
        Dhcp.Shutdown();
        for (const DATA_TYPE type : kStaticItems)
            Notify(type);
    }
    if (policy == Ip4Config2PolicyDhcp)
        Dhcp.Config2StartDhcp();
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CONFIG2_STATE::SetManualAddress(Bytes value)
{
    TRY(Require(!applyingAddress_, EFI_ACCESS_DENIED));
    TRY(Require(IsAligned(value.size(), sizeof(EFI_IP4_CONFIG2_MANUAL_ADDRESS)),
                EFI_BAD_BUFFER_SIZE));
    TRY(Require(settings_.Policy == Ip4Config2PolicyStatic, EFI_WRITE_PROTECTED));

    const ScopedValue applying(applyingAddress_, true);
    PoolArray<uint8_t> item;
    if (value.empty()) {
        TRY(service_.DefaultAddressClear());
    } else {
        const EFI_IP4_CONFIG2_MANUAL_ADDRESS manual = TRY(CheckManualAddress(value));
        TRY(AssignItem(item, value));
        TRY(service_.DefaultAddressApply(Ipv4Value(manual.Address), Ipv4Value(manual.SubnetMask)));
    }
    settings_.ManualAddress = std::move(item);
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CONFIG2_STATE::SetGateways(Bytes value)
{
    TRY(Require(IsAligned(value.size(), sizeof(EFI_IPv4_ADDRESS)), EFI_BAD_BUFFER_SIZE));
    TRY(Require(settings_.Policy == Ip4Config2PolicyStatic, EFI_WRITE_PROTECTED));
    TRY(CheckGateways(value, service_.DefaultLink->SubnetMask));
    PoolArray<uint8_t> item;
    TRY(AssignItem(item, value));
    TRY(service_.ServiceRouteTable.Reserve(AddressesIn(value).size()));

    for (const EFI_IPv4_ADDRESS gateway : AddressesIn(settings_.Gateway.Span()))
        service_.RouteDelete(DefaultRouteVia(Ipv4Value(gateway)));
    for (const EFI_IPv4_ADDRESS gateway : AddressesIn(value))
        service_.ServiceRouteTable.RouteAdd(DefaultRouteVia(Ipv4Value(gateway)));
    settings_.Gateway = std::move(item);
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CONFIG2_STATE::DnsStore(Bytes servers)
{
    TRY(CheckDnsServers(servers));
    TRY(Require(!BytesEqual(servers, settings_.DnsServer.Span()), EFI_ABORTED));
    return AssignItem(settings_.DnsServer, servers);
}

EFI_STATUS IPV4_CONFIG2_STATE::RequestDefaultAddress()
{
    if (service_.State != ServiceState::Unstarted || settings_.Policy == Ip4Config2PolicyDhcp)
        return EFI_SUCCESS;
    return Set(Ip4Config2DataTypePolicy, BytesOf(Ip4Config2PolicyDhcp));
}

void IPV4_CONFIG2_STATE::OnMediaReturned()
{
    if (settings_.Policy != Ip4Config2PolicyDhcp)
        return;
    service_.State = ServiceState::Unstarted;
    Dhcp.Config2StartDhcp();
}

EFI_STATUS IPV4_CONFIG2_STATE::GetData(DATA_TYPE type, size_t* size, void* data)
{
    TRY(Require(size && (data || *size == 0), EFI_INVALID_PARAMETER));
    const RaisedTpl raised(TPL_CALLBACK);
    if (type == Ip4Config2DataTypeInterfaceInfo)
        return GetInterfaceInfo(*size, data);
    TRY(Require(type != Ip4Config2DataTypeManualAddress || !applyingAddress_, EFI_NOT_READY));

    const Bytes item = settings_.Item(type);
    TRY(Require(!item.empty(), EFI_NOT_FOUND));
    return DeliverBytes(item, data, *size);
}

// The routes follow the structure.
EFI_STATUS IPV4_CONFIG2_STATE::GetInterfaceInfo(size_t& size, void* data) const
{
    auto* info = static_cast<EFI_IP4_CONFIG2_INTERFACE_INFO*>(data);
    const size_t routeCount = service_.ServiceRouteTable.RouteCount();
    const size_t needed = sizeof(*info) + routeCount * sizeof(EFI_IP4_ROUTE_TABLE);
    TRY(RequireRoom(size, needed));

    *info = {
        .IfType = service_.NicMode.IfType,
        .HwAddressSize = service_.NicMode.HwAddressSize,
        .HwAddress = service_.NicMode.CurrentAddress,
        .StationAddress = Ipv4Address(service_.DefaultLink->Address),
        .SubnetMask = Ipv4Address(service_.DefaultLink->SubnetMask),
        .RouteTableSize = static_cast<uint32_t>(routeCount),
        .RouteTable = reinterpret_cast<EFI_IP4_ROUTE_TABLE*>(info + 1),
    };
    WideFormat(info->Name, u"eth%d", InterfaceNumber);
    service_.ServiceRouteTable.RouteTableExport({info->RouteTable, routeCount});
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CONFIG2_STATE::RegisterDataNotify(DATA_TYPE type, EFI_EVENT event)
{
    TRY(Require(event != nullptr, EFI_INVALID_PARAMETER));
    TRY(Require(type < Ip4Config2DataTypeMaximum, EFI_UNSUPPORTED));
    const RaisedTpl raised(TPL_CALLBACK);
    Array<EFI_EVENT>& events = notifyEvents_[type];
    TRY(Require(std::find(events.begin(), events.end(), event) == events.end(), EFI_ACCESS_DENIED));
    return Allocated(events.Append(event));
}

EFI_STATUS IPV4_CONFIG2_STATE::UnregisterDataNotify(DATA_TYPE type, EFI_EVENT event)
{
    TRY(Require(event != nullptr, EFI_INVALID_PARAMETER));
    TRY(Require(type < Ip4Config2DataTypeMaximum, EFI_NOT_FOUND));
    const RaisedTpl raised(TPL_CALLBACK);
    Array<EFI_EVENT>& events = notifyEvents_[type];
    const EFI_EVENT* found = std::find(events.begin(), events.end(), event);
    TRY(Require(found != events.end(), EFI_NOT_FOUND));
    events.Remove(found - events.begin());
    return EFI_SUCCESS;
}

void IPV4_CONFIG2_STATE::Notify(DATA_TYPE type) const
{
    for (EFI_EVENT event : notifyEvents_[type])
        gBootServices->SignalEvent(event);
}

} // namespace ip4
