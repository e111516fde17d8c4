#include "network/ip4/input.h"

#include "network/ip4/icmp.h"
#include "network/ip4/ipsec.h"
#include "network/ip4/service.h"
#include "network/netlib/checksum.h"

namespace ip4 {
namespace {

constexpr uint32_t kNeverReceive = UINT32_MAX; // as a ReceiveTimeout

DeliveryClass ClassifyDestination(const IPV4_NIC_SERVICE& service, uint32_t destination,
                                  uint32_t source)
{
    for (const IPV4_LINK& link : service.Links) {
        const DeliveryClass onLink = link.LinkAddressClass(destination);
        if (link.AddressApplied && onLink != DeliveryClass::NotForHost &&
            !link.IsBroadcastAddress(source))
            return onLink;
    }
    if (destination == kIpv4Broadcast) {
        const IPV4_LINK* link = service.FindLinkByNet(source);
        if (link && !link->IsBroadcastAddress(source))
            return DeliveryClass::LimitedBroadcast;
    } else if (service.Memberships.Has(destination)) {
        return DeliveryClass::Multicast;
    }
    return service.MnpConfig.EnablePromiscuousReceive ? DeliveryClass::Promiscuous
                                                      : DeliveryClass::NotForHost;
}

// Also cuts off the link's padding.
bool IsWellFormed(DATAGRAM& datagram)
{
    const HEADER_FIELDS* header = OverlayAt<HEADER_FIELDS>(datagram.Whole);
    if (!header || header->Version() != kIpVersion || header->Length() < sizeof(HEADER_FIELDS) ||
        header->TotalLength < header->Length() || header->TotalLength > datagram.Whole.size())
        return false;
    datagram.Whole = datagram.Whole.first(header->TotalLength);

    if (header->Checksum != 0 && InternetChecksum(datagram.Whole.first(header->Length())) != 0)
        return false;
    return header->FragmentOffset() + datagram.Payload().size() <= kMaxDatagramLength &&
           (datagram.Options().empty() || CheckOptions(datagram.Options(), DIRECTION::Inbound));
}

// Succeeds when `datagram` is now a whole one that is meant for this host.
EFI_STATUS HeaderCheck(IPV4_NIC_SERVICE& service, DATAGRAM& datagram)
{
    TRY(Require(IsWellFormed(datagram), EFI_INVALID_PARAMETER));
    const HEADER_FIELDS& header = datagram.Header();
    datagram.Class = ClassifyDestination(service, header.Destination, header.Source);
    TRY(Require(datagram.Class != DeliveryClass::NotForHost, EFI_INVALID_PARAMETER));
    if (header.IsFragment())
        datagram = TRY(service.Fragments.FragmentCollect(datagram));
    return EFI_SUCCESS;
}

EFI_STATUS Admit(IPV4_NIC_SERVICE& service, DATAGRAM& datagram)
{
    TRY(HeaderCheck(service, datagram));
    const bool tunnelled = TRY(IpsecProcess(service, datagram));
    return tunnelled ? HeaderCheck(service, datagram) : EFI_SUCCESS;
}

DeliveryClass ClassOnLink(const DATAGRAM& datagram, const IPV4_LINK& link)
{
    if (!link.AddressApplied)
        return DeliveryClass::NotForHost;
    if (datagram.Class == DeliveryClass::Multicast ||
        datagram.Class == DeliveryClass::LimitedBroadcast)
        return datagram.Class;
    if (link.Address == 0)
        return DeliveryClass::LocalHost;
    const DeliveryClass onLink = link.LinkAddressClass(datagram.Header().Destination);
    const bool overheard = onLink == DeliveryClass::NotForHost && link.PromiscuousWanted;
    return overheard ? DeliveryClass::Promiscuous : onLink;
}

bool AcceptsProtocol(const EFI_IP4_CONFIG_DATA& config, const DATAGRAM& datagram)
{
    if (config.AcceptAnyProtocol || config.DefaultProtocol == datagram.Header().Protocol)
        return true;
    return config.AcceptIcmpErrors && datagram.DeliveryStatus == EFI_ICMP_ERROR &&
           QuotedProtocol(datagram) == config.DefaultProtocol;
}

bool InstanceAccepts(const IPV4_CHILD_INSTANCE& instance, const DATAGRAM& datagram)
{
    const EFI_IP4_CONFIG_DATA& config = instance.ConfigData;
    if (!instance.IsConfigured() || config.ReceiveTimeout == kNeverReceive)
        return false;
    const DeliveryClass onLink = ClassOnLink(datagram, *instance.OwnLink);
    if (onLink == DeliveryClass::NotForHost)
        return false;
    if (config.AcceptPromiscuous)
        return true;
    if (!AcceptsProtocol(config, datagram))
        return false;
    if (IsBroadcast(onLink))
        return config.AcceptBroadcast;

    const bool hasAddress = config.UseDefaultAddress || instance.OwnLink->Address != 0;
    return onLink != DeliveryClass::Multicast || !hasAddress ||
           instance.HasJoined(Ipv4Address(datagram.Header().Destination));
}

} // namespace

void FrameReceived(IPV4_NIC_SERVICE& service, DATAGRAM frame)
{
    if (IsError(Admit(service, frame)))
        return;
    switch (frame.Header().Protocol) {
    case kProtocolIcmp:
        return IcmpInput(service, std::move(frame));
    case kProtocolIgmp:
        return service.Memberships.IgmpInput(frame.Payload());
    default:
        return DistributeToInstances(service, std::move(frame));
    }
}

void DistributeToInstances(IPV4_NIC_SERVICE& service, DATAGRAM datagram)
{
    IPV4_CHILD_INSTANCE* last = nullptr;
    for (IPV4_CHILD_INSTANCE& instance : service.Children) {
        if (!InstanceAccepts(instance, datagram))
            continue;
        if (IPV4_CHILD_INSTANCE* earlier = std::exchange(last, &instance)) {
            if (Result<DATAGRAM> copy = datagram.Duplicate())
                earlier->QueueForInstance(std::move(*copy));
        }
    }
    if (last)
        last->QueueForInstance(std::move(datagram));
}

} // namespace ip4
