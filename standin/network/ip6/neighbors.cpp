#include "standin/network/ip6/neighbors.h"

namespace standin::ip6 {

constexpr size_t kMostEntries = 64;
constexpr size_t kMostWaiting = 64; // the fragments of the largest datagram
constexpr uint32_t kTrustedTicks = 30 * kTicksPerSecond;
constexpr uint32_t kAskingTicks = 3 * kTicksPerSecond;

EFI_STATUS Neighbors::Send(const ADDRESS& neighbor, Array<uint8_t> packet, Solicit solicit)
{
    ENTRY* entry = TRY(Allocated(FindOrAdd(neighbor)));
    if (entry->TrustedTicks == 0 && entry->AskingTicks == 0) {
        entry->AskingTicks = kAskingTicks;
        solicit(neighbor);
    }
    if (entry->Mac)
        return link_.Send(*entry->Mac, packet.Span());
    if (entry->Waiting.Size() == kMostWaiting)
        entry->Waiting.Remove(0);
    return Allocated(entry->Waiting.Append(std::move(packet)));
}

void Neighbors::Learn(const ADDRESS& ip, std::optional<MAC> mac)
{
    ENTRY* entry = mac ? FindOrAdd(ip) : Find(ip);
    if (!entry || !(mac || entry->Mac))
        return;
    entry->Mac = mac ? mac : entry->Mac;
    entry->TrustedTicks = kTrustedTicks;
    entry->AskingTicks = 0;
    for (const Array<uint8_t>& packet : std::exchange(entry->Waiting, {}))
        link_.Send(*entry->Mac, packet.Span());
}

void Neighbors::Tick(Solicit solicit)
{
    entries_.RemoveIf([&solicit](ENTRY& entry) {
        entry.TrustedTicks -= entry.TrustedTicks > 0 ? 1 : 0;
        if (entry.AskingTicks == 0)
            return false;
        if (--entry.AskingTicks == 0)
            return true;
        if (entry.AskingTicks % kTicksPerSecond == 0)
            solicit(entry.Ip);
        return false;
    });
}

Neighbors::ENTRY* Neighbors::Find(const ADDRESS& ip) const
{
    for (ENTRY& entry : entries_) {
        if (entry.Ip == ip)
            return &entry;
    }
    return nullptr;
}

Neighbors::ENTRY* Neighbors::FindOrAdd(const ADDRESS& ip)
{
    if (ENTRY* entry = Find(ip))
        return entry;
    if (entries_.Size() == kMostEntries)
        entries_.Remove(0);
    return entries_.Append({ip}) ? &entries_.Back() : nullptr;
}

} // namespace standin::ip6
