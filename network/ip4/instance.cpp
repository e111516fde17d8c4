// An instance's life and configuration. Its tokens are in instance_tokens.cpp.
#include "network/ip4/instance.h"

#include "base/dxe/tpl.h"
#include "base/scope.h"
#include "network/ip4/icmp.h"
#include "network/ip4/service.h"

namespace ip4 {

using INSTANCE = IPV4_CHILD_INSTANCE;

// The deferred calls that a member dispatches may destroy the child, so it holds a reference.
template <auto Method, typename... ARGUMENTS>
EFI_STATUS IPV4_CHILD_INSTANCE::Enter(EFI_IP4_PROTOCOL* self, ARGUMENTS... arguments)
{
    TRY(Require(self != nullptr, EFI_INVALID_PARAMETER));
    const RaisedTpl raised(TPL_CALLBACK);
    const Reference<INSTANCE> instance(RecordOf<&INSTANCE::Protocol>(self));
    return (*instance.*Method)(arguments...);
}

IPV4_CHILD_INSTANCE::IPV4_CHILD_INSTANCE(IPV4_NIC_SERVICE& service)
    : Protocol{Enter<&INSTANCE::GetModeData>, Enter<&INSTANCE::Configure>,
               Enter<&INSTANCE::Groups>,      Enter<&INSTANCE::Routes>,
               Enter<&INSTANCE::Transmit>,    Enter<&INSTANCE::Receive>,
               Enter<&INSTANCE::Cancel>,      Forward<&INSTANCE::Protocol, &INSTANCE::Poll>},
      Service(service)
{}

EFI_STATUS IPV4_CHILD_INSTANCE::RecordAsMnpUser()
{
    using MNP = OpenedProtocol<EFI_MANAGED_NETWORK_PROTOCOL>;
    mnpUse_ = TRY(MNP::ByChild(Service.Mnp.Handle(), gImageHandle, Handle));
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::RecordAsArpUser(const IPV4_LINK& link)
{
    using ARP = OpenedProtocol<EFI_ARP_PROTOCOL>;
    arpUse_.Close();
    if (link.Arp)
        arpUse_ = TRY(ARP::ByChild(link.Arp.Handle(), gImageHandle, Handle));
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::Install(EFI_HANDLE& handle)
{
    Handle = handle;
    TRY(InstallProtocols(Handle, {&Protocol}));
    if (const EFI_STATUS status = RecordAsMnpUser(); IsError(status)) {
        UninstallProtocols(Handle, {&Protocol});
        return status;
    }
    const RaisedTpl raised(TPL_CALLBACK);
    Service.Children.InsertBack(*this);
    whileInstalled_ = Reference<INSTANCE>(*this);
    handle = Handle;
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::Uninstall()
{
    // Uninstalling stops the driver above, which then destroys this child as well.
    if (beingDestroyed_)
        return EFI_SUCCESS;
    const Reference<INSTANCE> untilDone(*this);
    const ScopedValue destroying(beingDestroyed_, true);

    // These name the handle, which may go with the protocol.
    mnpUse_.Close();
    arpUse_.Close();
    Deferred reopen([this] {
        RecordAsMnpUser();
        if (OwnLink)
            RecordAsArpUser(*OwnLink);
    });
    TRY(UninstallProtocols(Handle, {&Protocol}));

    const RaisedTpl raised(TPL_CALLBACK);
    if (const EFI_STATUS status = Configure(nullptr); IsError(status)) {
        InstallProtocols(Handle, {&Protocol});
        return status;
    }
    reopen.Dismiss();
    Service.Children.Remove(*this);
    whileInstalled_ = nullptr;
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::CheckUsable() const
{
    TRY(Require(IsConfigured(), EFI_NOT_STARTED));
    return Require(OwnLink->AddressApplied, EFI_NO_MAPPING);
}

EFI_STATUS IPV4_CHILD_INSTANCE::GetModeData(EFI_IP4_MODE_DATA* mode,
                                            EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
                                            EFI_SIMPLE_NETWORK_MODE* snpMode)
{
    if (mode)
        TRY(DescribeMode(*mode));
    return Service.Mnp->GetModeData(Service.Mnp.Get(), mnpConfig, snpMode);
}

EFI_STATUS IPV4_CHILD_INSTANCE::DescribeMode(EFI_IP4_MODE_DATA& mode)
{
    mode = {
        .IsStarted = IsConfigured(),
        .MaxPacketSize = Service.MaxPacketSize,
        .ConfigData = ConfigData,
        .GroupCount = static_cast<uint32_t>(joinedGroups_.Size()),
        .GroupTable = joinedGroups_.IsEmpty() ? nullptr : joinedGroups_.Data(),
        .IcmpTypeCount = static_cast<uint32_t>(SupportedIcmpTypes().size()),
        .IcmpTypeList = SupportedIcmpTypes().data(),
    };
    if (!IsConfigured())
        return EFI_SUCCESS;
    mode.ConfigData.StationAddress = Ipv4Address(OwnLink->Address);
    mode.ConfigData.SubnetMask = Ipv4Address(OwnLink->SubnetMask);
    mode.IsConfigured = OwnLink->AddressApplied;

    const size_t count = OwnRoutes.RouteCount();
    if (count == 0)
        return EFI_SUCCESS;
    if (count != exportedRoutes_.Size())
        exportedRoutes_ = TRY(Allocated(PoolArray<EFI_IP4_ROUTE_TABLE>::Allocate(count)));
    OwnRoutes.RouteTableExport(exportedRoutes_.Span());
    mode.RouteCount = count;
    mode.RouteTable = exportedRoutes_.Data();
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::Configure(const EFI_IP4_CONFIG_DATA* config)
{
    if (config && !config->UseDefaultAddress &&
        !StationAddressAcceptable(Ipv4Value(config->StationAddress), Ipv4Value(config->SubnetMask)))
        return EFI_INVALID_PARAMETER;

    const Deferred followWishes([this] { Service.MnpPromiscuousUpdate(); });
    if (!config)
        return InstanceClean();
    return IsConfigured() ? Reconfigure(*config) : InstanceConfigure(*config);
}

EFI_STATUS IPV4_CHILD_INSTANCE::Reconfigure(const EFI_IP4_CONFIG_DATA& config)
{
    const bool sameStation = config.StationAddress == ConfigData.StationAddress &&
                             config.SubnetMask == ConfigData.SubnetMask;
    if (config.UseDefaultAddress != ConfigData.UseDefaultAddress ||
        (!config.UseDefaultAddress && !sameStation))
        return EFI_ALREADY_STARTED;
    TRY(CheckUsable());
    TRY(InstanceCancel(nullptr));
    ConfigData = config;
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::InstanceConfigure(const EFI_IP4_CONFIG_DATA& config)
{
    const uint32_t address = Ipv4Value(config.StationAddress);
    const uint32_t mask = Ipv4Value(config.SubnetMask);
    Deferred forgetRoutes([this] { OwnRoutes.Clear(); });
    Reference<IPV4_LINK> link;
    if (config.UseDefaultAddress) {
        TRY(Service.Config2.RequestDefaultAddress());
        link = Service.DefaultLink;
    } else {
        link = TRY(Service.LinkWith(address, mask));
        TRY(OwnRoutes.RouteAdd({address & mask, mask, 0}));
    }
    TRY(RecordAsArpUser(*link));
    forgetRoutes.Dismiss();

    OwnRoutes.Next = config.UseDefaultAddress ? &Service.ServiceRouteTable : nullptr;
    OwnLink = std::move(link);
    ConfigData = config;

    // After EFI_NO_MAPPING it stays configured, and works once the default address has come.
    return CheckUsable();
}

void IPV4_CHILD_INSTANCE::AdoptDefaultLink()
{
    if (!IsConfigured() || !ConfigData.UseDefaultAddress)
        return;
    if (!beingDestroyed_)
        RecordAsArpUser(*Service.DefaultLink);
    OwnLink = Service.DefaultLink;
    OwnRoutes.ForgetAll();
}

EFI_STATUS IPV4_CHILD_INSTANCE::InstanceClean()
{
    TRY(InstanceCancel(nullptr));
    while (!joinedGroups_.IsEmpty())
        TRY(Leave(joinedGroups_.Back()));
    TRY(Require(!HasTokens(), EFI_DEVICE_ERROR));

    arrived_.Clear();
    exportedRoutes_ = {};
    OwnRoutes.Clear();
    OwnRoutes.Next = nullptr;
    arpUse_.Close();
    OwnLink = nullptr;
    return EFI_SUCCESS;
}

bool IPV4_CHILD_INSTANCE::HasJoined(EFI_IPv4_ADDRESS group) const
{
    return std::find(joinedGroups_.begin(), joinedGroups_.end(), group) != joinedGroups_.end();
}

EFI_STATUS IPV4_CHILD_INSTANCE::Groups(bool join, const EFI_IPv4_ADDRESS* group)
{
    TRY(Require(group ? Ipv4IsMulticast(Ipv4Value(*group)) : !join, EFI_INVALID_PARAMETER));
    TRY(CheckUsable());
    if (group)
        return join ? Join(*group) : Leave(*group);
    while (!joinedGroups_.IsEmpty())
        TRY(Leave(joinedGroups_.Back()));
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::Join(EFI_IPv4_ADDRESS group)
{
    TRY(Require(!HasJoined(group), EFI_ALREADY_STARTED));
    TRY(Allocated(joinedGroups_.Reserve(joinedGroups_.Size() + 1)));
    TRY(Require(!IsError(Service.Memberships.IgmpJoin(Ipv4Value(group))), EFI_DEVICE_ERROR));
    return Allocated(joinedGroups_.Append(group));
}

EFI_STATUS IPV4_CHILD_INSTANCE::Leave(EFI_IPv4_ADDRESS group)
{
    TRY(Require(HasJoined(group), EFI_NOT_FOUND));
    TRY(Require(!IsError(Service.Memberships.IgmpLeave(Ipv4Value(group))), EFI_DEVICE_ERROR));
    joinedGroups_.RemoveIf([group](EFI_IPv4_ADDRESS joined) { return joined == group; });
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_CHILD_INSTANCE::Routes(bool remove, const EFI_IPv4_ADDRESS* subnet,
                                       const EFI_IPv4_ADDRESS* mask,
                                       const EFI_IPv4_ADDRESS* gateway)
{
    TRY(Require(subnet && mask && gateway, EFI_INVALID_PARAMETER));
    TRY(CheckUsable());
    const ROUTE_RECORD route = {Ipv4Value(*subnet), Ipv4Value(*mask), Ipv4Value(*gateway)};
    TRY(Require(MaskToPrefixLength(route.Mask) != kNotAMask, EFI_INVALID_PARAMETER));

    const bool onLink = OwnLink->SubnetMask == kHostMask || OwnLink->IsInSubnet(route.NextHop);
    if (route.NextHop != 0 && (!onLink || OwnLink->IsBroadcastAddress(route.NextHop)))
        return EFI_INVALID_PARAMETER;
    return remove ? OwnRoutes.RouteDelete(route) : OwnRoutes.RouteAdd(route);
}

EFI_STATUS IPV4_CHILD_INSTANCE::Poll()
{
    TRY(Require(IsConfigured(), EFI_NOT_STARTED));
    return Service.Mnp->Poll(Service.Mnp.Get());
}

} // namespace ip4
