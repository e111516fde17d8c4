#include "network/httpboot/offers.h"

namespace httpboot {
namespace {

using enum OFFER_KIND;

// The offer to accept, and the one that names the boot file if that is another.
struct CHOICE {
    OFFER_KIND Accepted;
    OFFER_KIND Proxy = None;
};

constexpr CHOICE kChoicesWithUri[] = {
    {AddressDns},  {AddressNumericUriDns}, {AddressNamedUriDns},
    {AddressOnly}, {AddressNumericUri},    {AddressNamedUri},
};

constexpr CHOICE kChoicesWithoutUri[] = {
    {AddressNumericUri},           {AddressNumericUriDns},
    {AddressNamedUriDns},          {AddressOnly, ProxyNumericUri},
    {AddressDns, ProxyNumericUri}, {AddressDns, ProxyNamedUri},
    {AddressDns, AddressNamedUri},
};

} // namespace

Result<OFFER> ClassifyOffer(const OFFER_FACTS& facts)
{
    const size_t addressSize =
        facts.UsingIpv6 ? sizeof(EFI_IPv6_ADDRESS) : sizeof(EFI_IPv4_ADDRESS);
    const Bytes servers = facts.NameServers.first(AlignDown(facts.NameServers.size(), addressSize));
    const bool hasDns = !servers.empty();
    if (!facts.VendorClass.starts_with(kHttpClientClass)) {
        TRY(Require(!facts.IsProxy, EFI_DEVICE_ERROR));
        return OFFER{.Kind = hasDns ? AddressDns : AddressOnly, .NameServers = servers};
    }

    Result<BOOT_URI> uri = BOOT_URI::Parse(facts.BootFile);
    if (!uri)
        return EFI_DEVICE_ERROR;
    const bool numeric = !IsError(facts.UsingIpv6 ? UrlHostIpv6(uri->Parts).Status()
                                                  : UrlHostIpv4(uri->Parts).Status());
    OFFER offer = {.Uri = std::move(*uri), .NameServers = servers};
    if (facts.IsProxy)
        offer.Kind = numeric ? ProxyNumericUri : ProxyNamedUri;
    else if (hasDns)
        offer.Kind = numeric ? AddressNumericUriDns : AddressNamedUriDns;
    else
        offer.Kind = numeric ? AddressNumericUri : AddressNamedUri;
    return offer;
}

void OfferList::Cache(Bytes message, CLASSIFIER classify)
{
    if (message.size() > kMaxDhcpMessage || count_ == kMaxOffers)
        return;
    OFFER_SLOT& slot = slots_[count_];
    slot.Packet.Length = CopyBytes(slot.Packet.Message, message);
    if (Result<OFFER> offer = classify(BytesAt(slot.Packet.Message, slot.Packet.Length))) {
        slot.Offer = std::move(*offer);
        count_++;
    }
}

OFFER_SLOT* OfferList::FirstOfKind(OFFER_KIND kind)
{
    for (OFFER_SLOT& slot : std::span(slots_).first(count_)) {
        if (slot.Offer.Kind == kind)
            return &slot;
    }
    return nullptr;
}

OFFER_SLOT* OfferList::SelectBootOffer(bool haveUri)
{
    using Choices = std::span<const CHOICE>;
    for (const CHOICE& choice : haveUri ? Choices(kChoicesWithUri) : Choices(kChoicesWithoutUri)) {
        selected_ = FirstOfKind(choice.Accepted);
        uriSource_ = choice.Proxy == None ? selected_ : FirstOfKind(choice.Proxy);
        if (selected_ && uriSource_)
            return selected_;
    }
    uriSource_ = selected_ = nullptr;
    return nullptr;
}

} // namespace httpboot
