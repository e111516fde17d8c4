#include "standin/network/link/arp.h"

#include "network/netlib/deferred_call.h"
#include "standin/network/link/port.h"

namespace standin::network {
namespace {

constexpr uint64_t kEntryLifetime = 300 * kTimerSecond;
constexpr uint32_t kUsualRepeats = 3;
constexpr uint64_t kUsualPatience = kTimerSecond;

// What a caller is left with when its request fails or is cancelled.
constexpr ETHERNET_ADDRESS kUnresolved = {};

uint32_t IpAt(const void* address)
{
    return LoadUnaligned<Be32>(address);
}

} // namespace

bool ARP_PACKET::IsSound() const
{
    return HardwareType == kHardwareEthernet && ProtocolType == kEtherTypeIpv4 &&
           HardwareSize == sizeof(SenderMac) && ProtocolSize == sizeof(SenderIp) &&
           !SenderMac.IsGroup() && SenderMac != kUnresolved;
}

std::optional<ETHERNET_ADDRESS> ArpCache::Find(uint32_t ip, uint64_t now) const
{
    for (const ENTRY& entry : entries_) {
        if (entry.Ip == ip && entry.Expiry > now)
            return entry.Mac;
    }
    return std::nullopt;
}

void ArpCache::Learn(uint32_t ip, ETHERNET_ADDRESS mac, uint64_t now)
{
    // A host that probes for an address has none yet.
    if (ip == 0)
        return;
    ENTRY* place = entries_;
    for (ENTRY& entry : entries_) {
        if (place->Ip != ip && (entry.Ip == ip || entry.Expiry < place->Expiry))
            place = &entry;
    }
    *place = {ip, mac, now + kEntryLifetime};
}

bool Arp::ReleaseWaiters(ETHERNET_ADDRESS mac, auto isMeant)
{
    const size_t before = waiters_.Size();
    waiters_.RemoveIf([mac, isMeant](const WAITER& waiter) {
        if (!isMeant(waiter))
            return false;
        StoreUnaligned<ETHERNET_ADDRESS>(waiter.Mac, mac);
        gBootServices->SignalEvent(waiter.Event);
        return true;
    });
    return waiters_.Size() < before;
}

EFI_STATUS Arp::Configure(const EFI_ARP_CONFIG_DATA* config)
{
    if (!config) {
        station_.reset();
        questions_.Clear();
        ReleaseWaiters(kUnresolved, [](const WAITER&) { return true; });
        return EFI_SUCCESS;
    }
    TRY(Require(config->StationAddress && config->SwAddressLength > 0, EFI_INVALID_PARAMETER));
    TRY(Require(config->SwAddressType == kEtherTypeIpv4 &&
                    config->SwAddressLength == sizeof(EFI_IPv4_ADDRESS),
                EFI_UNSUPPORTED));
    TRY(Require(!station_ || HasAddress(IpAt(config->StationAddress)), EFI_ACCESS_DENIED));
    TRY(lan_.Wire.BringUp());

    station_ = IpAt(config->StationAddress);
    repeats_ = config->RetryCount != 0 ? config->RetryCount : kUsualRepeats;
    patience_ = config->RetryTimeOut != 0 ? config->RetryTimeOut : kUsualPatience;
    return EFI_SUCCESS;
}

std::optional<ETHERNET_ADDRESS> Arp::Known(uint32_t ip) const
{
    if (ip == kIpv4Broadcast)
        return kBroadcast;
    if (HasAddress(ip))
        return lan_.Wire.Address();
    return lan_.Neighbours.Find(ip, lan_.Wire.Now());
}

EFI_STATUS Arp::Request(const void* target, EFI_EVENT resolved, void* mac)
{
    TRY(Require(mac != nullptr, EFI_INVALID_PARAMETER));
    TRY(Require(station_.has_value(), EFI_NOT_STARTED));
    const uint32_t ip = target ? IpAt(target) : kIpv4Broadcast;
    const std::optional<ETHERNET_ADDRESS> known = Known(ip);
    StoreUnaligned<ETHERNET_ADDRESS>(mac, known.value_or(kUnresolved));
    if (known) {
        if (resolved) {
            gBootServices->SignalEvent(resolved);
            DispatchDeferredCalls();
        }
        return EFI_SUCCESS;
    }

    const auto isForTarget = [ip](const QUESTION& question) { return question.Ip == ip; };
    if (std::none_of(questions_.begin(), questions_.end(), isForTarget)) {
        TRY(Allocated(questions_.Append({.Ip = ip, .RepeatsLeft = repeats_})));
        Ask(questions_.Back());
    }
    if (resolved)
        TRY(Allocated(waiters_.Append({ip, resolved, mac})));
    return EFI_NOT_READY;
}

EFI_STATUS Arp::Cancel(const void* target, EFI_EVENT resolved)
{
    TRY(Require(!target == !resolved, EFI_INVALID_PARAMETER));
    TRY(Require(station_.has_value(), EFI_NOT_STARTED));
    const bool found = ReleaseWaiters(kUnresolved, [target, resolved](const WAITER& waiter) {
        return !target || (waiter.Ip == IpAt(target) && waiter.Event == resolved);
    });
    DispatchDeferredCalls();
    return Require(found, EFI_NOT_FOUND);
}

bool Arp::Resolve(uint32_t ip, ETHERNET_ADDRESS mac)
{
    const size_t before = questions_.Size();
    questions_.RemoveIf([ip](const QUESTION& question) { return question.Ip == ip; });
    ReleaseWaiters(mac, [ip](const WAITER& waiter) { return waiter.Ip == ip; });
    return questions_.Size() < before;
}

void Arp::RepeatOverdue()
{
    for (size_t i = questions_.Size(); i-- > 0;) {
        QUESTION& question = questions_[i];
        if (question.Deadline > lan_.Wire.Now())
            continue;
        if (question.RepeatsLeft-- > 0)
            Ask(question);
        else
            Resolve(question.Ip, kUnresolved);
    }
}

void Arp::Ask(QUESTION& question)
{
    question.Deadline = lan_.Wire.Now() + patience_;
    Send(kBroadcast, {.Operation = ARP_PACKET::Request, .TargetIp = question.Ip});
}

void Arp::Answer(const ARP_PACKET& packet)
{
    if (packet.Operation != ARP_PACKET::Request)
        return;
    Send(packet.SenderMac, {.Operation = ARP_PACKET::Reply,
                            .TargetMac = packet.SenderMac,
                            .TargetIp = packet.SenderIp});
}

// A packet that cannot be sent is as one lost on the wire.
void Arp::Send(ETHERNET_ADDRESS destination, ARP_PACKET packet)
{
    packet.SenderMac = lan_.Wire.Address();
    packet.SenderIp = *station_;
    const EFI_FRAGMENT_DATA fragments[] = {{sizeof(packet), &packet}};
    lan_.Send({destination, packet.SenderMac, kEtherTypeArp}, fragments);
}

} // namespace standin::network
