// What DHCP servers of either version offer, and the choice among their offers.
#pragma once

#include <array>

#include "network/httpboot/url.h"

namespace httpboot {

// A proxy offer gives no address. A URI's host is a number or a name.
enum class OFFER_KIND {
    AddressNumericUri,
    AddressNumericUriDns,
    AddressNamedUriDns,
    AddressDns,
    AddressOnly,
    ProxyNamedUri,
    ProxyNumericUri,
    AddressNamedUri,
    None,
};

// How the vendor class of an HTTP boot client or server begins.
constexpr NarrowView kHttpClientClass = "HTTPClient";

constexpr uint16_t kMaxDhcpMessage = 1472;

struct OFFER {
    OFFER_KIND Kind = OFFER_KIND::None;
    BOOT_URI Uri;
    Bytes NameServers; // whole addresses, within the message
};

// What a message of either version says.
struct OFFER_FACTS {
    bool UsingIpv6;
    bool IsProxy;
    NarrowView VendorClass;
    NarrowView BootFile;
    Bytes NameServers;
};

// EFI_DEVICE_ERROR for an offer that is of no use.
Result<OFFER> ClassifyOffer(const OFFER_FACTS& facts);

// An offer, and its packet in the form that both DHCP protocols share.
struct OFFER_SLOT {
    struct {
        uint32_t Size = sizeof(*this);
        uint32_t Length = 0;
        uint8_t Message[kMaxDhcpMessage];
    } Packet;
    OFFER Offer;
};

// The offers of one exchange, in the order of their arrival.
class OfferList {
public:
    using CLASSIFIER = Result<OFFER> (*)(Bytes message);

    // Passes over an offer that is too long, of no use, or one too many.
    void Cache(Bytes message, CLASSIFIER classify);

    // The offer to accept; null when none will do. With a URI of our own any address is enough.
    OFFER_SLOT* SelectBootOffer(bool haveUri);

    // Empty until an offer is selected. The URI may be that of a second offer.
    Bytes NameServers() const { return selected_ ? selected_->Offer.NameServers : Bytes(); }
    NarrowView OfferedUri() const { return uriSource_ ? uriSource_->Offer.Uri.Text.View() : ""; }

private:
    static constexpr size_t kMaxOffers = 16;

    OFFER_SLOT* FirstOfKind(OFFER_KIND kind);

    std::array<OFFER_SLOT, kMaxOffers> slots_;
    size_t count_ = 0;
    OFFER_SLOT* selected_ = nullptr;
    const OFFER_SLOT* uriSource_ = nullptr;
};

} // namespace httpboot
