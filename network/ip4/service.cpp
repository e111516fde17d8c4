#include "network/ip4/service.h"

#include "base/dxe/tpl.h"
#include "network/ip4/ipsec.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/nic.h"

namespace ip4 {
namespace {

constexpr uint32_t kVlanTagSize = 4;
constexpr uint64_t kMediaWatchPeriod = kTimerSecond / 2;

// Below this, some datagrams could not even be cut into fragments.
constexpr uint32_t kLeastMtu = kVlanTagSize + kIpsecOverhead + kMaxHeaderLength + kFragmentUnit;

} // namespace

EFI_STATUS IPV4_NIC_SERVICE::Start(uint16_t interfaceNumber)
{
    const RaisedTpl raised(TPL_CALLBACK);
    TRY(OpenNetwork());
    TRY(Memberships.IgmpStart());
    MacText = TRY(MacTextOfHandle(Controller));
    DefaultLink = TRY(IPV4_LINK::LinkCreate(*this));
    TRY(form_.FormPublish());
    TRY(Config2.Config2StateInit(interfaceNumber));
    TRY(receiver_.Start());
    TRY(StartTimers());

    EFI_HANDLE handle = Controller;
    return InstallProtocols(handle,
                            {{gIp4ServiceBindingGuid, &serviceBinding_}, &Config2.Protocol});
}

EFI_STATUS IPV4_NIC_SERVICE::OpenNetwork()
{
    Mnp = TRY(ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL>::ForDriver(Controller, gImageHandle));
    TRY(Mnp->Configure(Mnp.Get(), &MnpConfig));
    TRY(Mnp->GetModeData(Mnp.Get(), nullptr, &NicMode));
    TRY(Require(NicMode.MaxPacketSize >= kLeastMtu, EFI_UNSUPPORTED));

    const uint32_t tagSize = VlanIdOfHandle(Controller) != 0 ? kVlanTagSize : 0;
    MaxPacketSize = SavedMaxPacketSize = NicMode.MaxPacketSize - sizeof(HEADER_FIELDS) - tagSize;
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_NIC_SERVICE::StartTimers()
{
    using SELF = IPV4_NIC_SERVICE;
    secondTimer_ = TRY(Event::Timer(Calling<&SELF::ServiceSecondTick>(TPL_CALLBACK, *this)));
    mediaTimer_ = TRY(Event::Timer(Calling<&SELF::MediaWatchTick>(TPL_CALLBACK, *this)));
    TRY(secondTimer_.SignalEvery(kTimerSecond));
    return mediaTimer_.SignalEvery(kMediaWatchPeriod);
}

EFI_STATUS IPV4_NIC_SERVICE::Withdraw()
{
    TRY(form_.FormWithdraw());
    const EFI_STATUS status = UninstallProtocols(
        Controller, {{gIp4ServiceBindingGuid, &serviceBinding_}, &Config2.Protocol});
    if (IsError(status))
        form_.FormPublish();
    return status;
}

// Every borrowed frame goes back, and every deferred call runs, before what they refer to goes.
IPV4_NIC_SERVICE::~IPV4_NIC_SERVICE()
{
    const RaisedTpl raised(TPL_CALLBACK);
    secondTimer_.Close();
    mediaTimer_.Close();
    Config2.Dhcp.Shutdown();
    receiver_.Stop();
    Inbound.Reclaim();
    DefaultLink = nullptr;
    if (Mnp)
        Mnp->Cancel(Mnp.Get(), nullptr);
    Mnp.Destroy();
    DispatchDeferredCalls();
}

EFI_STATUS IPV4_NIC_SERVICE::Ip4ChildCreate(EFI_HANDLE* child)
{
    TRY(Require(child != nullptr, EFI_INVALID_PARAMETER));
    PoolPtr<IPV4_CHILD_INSTANCE> created = TRY(Allocated(PoolNew<IPV4_CHILD_INSTANCE>(*this)));
    const Reference<IPV4_CHILD_INSTANCE> instance(*created.release());
    return instance->Install(*child);
}

EFI_STATUS IPV4_NIC_SERVICE::Ip4ChildDestroy(EFI_HANDLE child)
{
    TRY(Require(child != nullptr, EFI_INVALID_PARAMETER));
    const auto* protocol = TRY(Require(ProtocolOn<EFI_IP4_PROTOCOL>(child), EFI_UNSUPPORTED));
    const auto owns = [protocol](const auto& instance) { return &instance.Protocol == protocol; };
    IPV4_CHILD_INSTANCE* instance = TRY(Require(Children.Find(owns), EFI_INVALID_PARAMETER));
    return instance->Uninstall();
}

IPV4_LINK* IPV4_NIC_SERVICE::FindLinkByAddress(uint32_t address) const
{
    return Links.Find([address](const IPV4_LINK& link) {
        return link.AddressApplied && link.Address == address;
    });
}

IPV4_LINK* IPV4_NIC_SERVICE::FindLinkByNet(uint32_t address) const
{
    return Links.Find([address](const IPV4_LINK& link) {
        return link.AddressApplied && link.IsInSubnet(address);
    });
}

Result<Reference<IPV4_LINK>> IPV4_NIC_SERVICE::LinkWith(uint32_t address, uint32_t mask)
{
    for (IPV4_LINK& link : Links) {
        if (link.AddressApplied && link.Address == address && link.SubnetMask == mask)
            return Reference<IPV4_LINK>(link);
    }
    Reference<IPV4_LINK> link = TRY(IPV4_LINK::LinkCreate(*this));
    TRY(Require(!IsError(link->LinkAssignAddress(address, mask)), EFI_DEVICE_ERROR));
    return link;
}

EFI_STATUS IPV4_NIC_SERVICE::DefaultAddressApply(uint32_t address, uint32_t mask)
{
    if (DefaultLink->Address == address && DefaultLink->SubnetMask == mask) {
        State = ServiceState::Configured;
        return EFI_SUCCESS;
    }

    Reference<IPV4_LINK> link = TRY(IPV4_LINK::LinkCreate(*this));
    TRY(link->LinkAssignAddress(address, mask));
    TRY(ServiceRouteTable.Reserve(1));
    ServiceRouteTable.Clear();
    ServiceRouteTable.RouteAdd({address & mask, mask, 0});
    State = ServiceState::Configured;
    ReplaceDefaultLink(std::move(link));
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_NIC_SERVICE::DefaultAddressClear()
{
    Reference<IPV4_LINK> link = TRY(IPV4_LINK::LinkCreate(*this));
    ServiceRouteTable.Clear();
    Fragments.Clear();
    State = ServiceState::Unstarted;
    ReplaceDefaultLink(std::move(link));
    return EFI_SUCCESS;
}

void IPV4_NIC_SERVICE::ReplaceDefaultLink(Reference<IPV4_LINK> link)
{
    Links.Remove(*link);
    Links.InsertFront(*link);

    // The old link's end dispatches deferred calls, so it lasts until everyone has moved.
    const Reference<IPV4_LINK> old = std::exchange(DefaultLink, std::move(link));
    for (IPV4_CHILD_INSTANCE& instance : Children)
        instance.AdoptDefaultLink();
    MnpPromiscuousUpdate();
}

void IPV4_NIC_SERVICE::RouteDelete(const ROUTE_RECORD& route)
{
    ServiceRouteTable.RouteDelete(route);
    for (IPV4_CHILD_INSTANCE& instance : Children)
        instance.OwnRoutes.Forget(route);
}

void IPV4_NIC_SERVICE::CancelAbortedFrames()
{
    for (IPV4_LINK& link : Links)
        link.LinkAbortFrames();

    // A cancellation may change the list, so each search ends with one.
    while (Links.Find([](IPV4_LINK& link) { return link.CancelIdleResolution(); })) {
    }
    Outbound.CancelAbortedFrames();
}

Result<EFI_MAC_ADDRESS> IPV4_NIC_SERVICE::MulticastMacOf(uint32_t group) const
{
    EFI_IP_ADDRESS address = {};
    address.v4 = Ipv4Address(group);
    EFI_MAC_ADDRESS mac = {};
    TRY(Mnp->McastIpToMac(Mnp.Get(), false, &address, &mac));
    return mac;
}

void IPV4_NIC_SERVICE::MnpPromiscuousUpdate()
{
    for (IPV4_LINK& link : Links)
        link.PromiscuousWanted = false;
    bool wanted = false;
    for (IPV4_CHILD_INSTANCE& instance : Children) {
        if (instance.IsConfigured() && instance.ConfigData.AcceptPromiscuous)
            wanted = instance.OwnLink->PromiscuousWanted = true;
    }
    if (wanted == MnpConfig.EnablePromiscuousReceive)
        return;

    MnpConfig.EnablePromiscuousReceive = wanted;
    if (IsError(Mnp->Configure(Mnp.Get(), &MnpConfig)))
        MnpConfig.EnablePromiscuousReceive = !wanted;
    receiver_.Resume();
}

void IPV4_NIC_SERVICE::ServiceSecondTick()
{
    Fragments.Age();
    for (IPV4_CHILD_INSTANCE& instance : Children)
        instance.AgeQueuedData();
    CancelAbortedFrames();
    Memberships.IgmpTick();
    DispatchDeferredCalls();
}

void IPV4_NIC_SERVICE::MediaWatchTick()
{
    receiver_.Resume();

    EFI_SIMPLE_NETWORK_MODE mode = NicMode;
    const EFI_STATUS status = Mnp->GetModeData(Mnp.Get(), nullptr, &mode);
    if (IsError(status) && status != EFI_NOT_STARTED)
        return;
    NicMode = mode;
    if (!std::exchange(mediaPresent_, mode.MediaPresent) && mode.MediaPresent)
        Config2.OnMediaReturned();
}

} // namespace ip4
