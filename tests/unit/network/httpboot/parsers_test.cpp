#include <gmock/gmock.h>

#include "network/httpboot/body_parser.h"
#include "network/httpboot/boot_info.h"
#include "network/httpboot/dhcp_messages.h"
#include "network/httpboot/image_kind.h"
#include "tests/support/firmware/firmware.h"
#include "tests/unit/network/httpboot/dhcp_offer.h"

namespace httpboot {
namespace {

using namespace std::string_literals;
using enum OFFER_KIND;

class HttpBootParsers : public testing::Test, public Firmware {};

TEST_F(HttpBootParsers, AUrlFallsIntoItsParts)
{
    const URL_PARSE_RESULT url = *ScanUrl("http://me:pw@[fd77::1]:8080/a%20b.efi?q=/#f?");
    EXPECT_THAT((std::array{url.Scheme, url.UserInformation, url.Host, url.Query, url.Fragment}),
                testing::ElementsAre("http", "me:pw", "[fd77::1]", "q=/", "f?"));
    EXPECT_EQ(UrlHostIpv6(url)->Addr[1], 0x77);
    EXPECT_EQ(*UrlPort(url), 8080);
    EXPECT_EQ(UrlPath(url)->View(), "/a b.efi");

    for (const char* text : {"", "http://a@b@c/", "http://a/b c", "http://a/\r\n"})
        EXPECT_FALSE(ScanUrl(text)) << text;
    for (const char* text : {"http://a:65536/", "http://a:8x/", "http://a:/"})
        EXPECT_FALSE(UrlPort(*ScanUrl(text))) << text;
    for (const char* text : {"http://a%0D%0AEvil:%20x/", "http://a%00/", "http://a%4/", "http:///"})
        EXPECT_FALSE(UrlHostName(*ScanUrl(text))) << text;
}

TEST_F(HttpBootParsers, TheUriOfAPathIsReadWithinItsNodes)
{
    // A node's length is its header's and its data's, unless it is given.
    const auto node = [](uint8_t type, uint8_t subtype, const std::string& data,
                         std::optional<uint16_t> given = {}) {
        const uint16_t length = given.value_or(sizeof(EFI_DEVICE_PATH_PROTOCOL) + data.size());
        return std::string{static_cast<char>(type), static_cast<char>(subtype),
                           static_cast<char>(length), static_cast<char>(length >> 8)} +
               data;
    };
    const auto uri = [&](const std::string& text) {
        return node(URI_DEVICE_PATH::kType, URI_DEVICE_PATH::kSubType, text);
    };
    const std::string end = node(END_DEVICE_PATH, END_ENTIRE_SUBTYPE, "");
    const std::pair<std::string, std::string> cases[] = {
        {uri("http://a/b.efi"s + '\0') + end, "http://a/b.efi"},
        {uri("http://a/b.efi") + end, "http://a/b.efi"},
        {uri("") + uri("http://a/") + end, ""},
        {node(HARDWARE_DEVICE_PATH, 1, "", 2) + uri("http://a/") + end, ""},
        {node(HARDWARE_DEVICE_PATH, 1, "", 0) + uri("http://a/") + end, ""},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(UriFromDevicePath(reinterpret_cast<DpView>(path.data())), text);
}

TEST_F(HttpBootParsers, TheContentTypeHoldsOverTheSuffix)
{
    const EFI_HTTP_HEADER efi[] = {{"content-type", "Application/EFI"}};
    const EFI_HTTP_HEADER other[] = {{"Content-Type", "text/plain"}};
    EXPECT_EQ(*DetermineImageKind(*ScanUrl("http://a/b.iso"), efi), IMAGE_KIND::Efi);
    EXPECT_EQ(*DetermineImageKind(*ScanUrl("http://a/b.IM%47?x.efi"), other), IMAGE_KIND::Disk);
    EXPECT_EQ(DetermineImageKind(*ScanUrl("http://a.efi/b"), {}).Status(), EFI_NOT_FOUND);
}

TEST_F(HttpBootParsers, ChunksGiveTheSameDataHoweverTheyAreCut)
{
    const struct {
        std::string Body;
        EFI_STATUS Status;
        std::string Data;
    } cases[] = {
        {"4;x=y\r\nab\r\n\r\nA\r\n0123456789\r\n0\r\nT: v\r\n\r\nmore", EFI_SUCCESS,
         "ab\r\n0123456789"},
        {"1\r\na\r\n\r\n\r\n", EFI_ABORTED, "a"},
        {"1\r\nab\r\n0\r\n\r\n", EFI_ABORTED, "a"},
        {";\r\n\r\n", EFI_ABORTED, ""},
        {"10000000000000001\r\na", EFI_INVALID_PARAMETER, ""},
    };
    for (const auto& [body, expected, wanted] : cases) {
        for (size_t cut = 0; cut <= body.size(); cut++) {
            BodyParser parser(true);
            std::string data;
            const auto keep = [&data](Bytes piece) {
                data.append(piece.begin(), piece.end());
                return EFI_SUCCESS;
            };
            EFI_STATUS status = parser.FeedMessageBody(BytesOf(body).first(cut), keep);
            if (!IsError(status))
                status = parser.FeedMessageBody(BytesOf(body).subspan(cut), keep);
            EXPECT_EQ(status, expected) << body;
            EXPECT_EQ(parser.IsBodyComplete(), expected == EFI_SUCCESS) << body;
            EXPECT_EQ(data, wanted);
        }
    }
}

const std::string kDns = Option4(kDhcp4NameServers, "\x0A\1\1\1");
const std::string kNumeric = HttpOptions4("http://10.0.0.1/a.efi");
const std::string kNamed = HttpOptions4("http://boot/b.efi");

TEST_F(HttpBootParsers, Dhcp4OptionsAreFoundInEveryFieldAndNeverBeyond)
{
    const std::string vendor = Option4(kDhcp4VendorClass, "HTTPClient");
    const std::string fullField = "http://boot/" + std::string(116, 'a');
    const struct {
        std::string Message;
        OFFER_KIND Kind;
        std::string Uri;
    } cases[] = {
        {Offer4(kNumeric + kDns), AddressNumericUriDns, "http://10.0.0.1/a.efi"},
        {Offer4(vendor, true, fullField), AddressNamedUri, fullField},
        {Offer4(Option4(kDhcp4Overload, "\1"), false, kNamed), ProxyNamedUri, "http://boot/b.efi"},
        {Offer4(Option4(kDhcp4Overload, "\1\1"), false, kNamed), None, ""},
        {Offer4("\x06\x08\1\1\1\1"), AddressOnly, ""},
        {Offer4(vendor + "\x43\xFFhttp://a/"), None, ""},
        {Offer4(kDns, false), None, ""},
        {Offer4("").substr(0, 239), None, ""},
    };
    for (const auto& [message, kind, uri] : cases) {
        const OFFER offer = ClassifyDhcp4Offer(BytesOf(message)).ValueOr({});
        EXPECT_EQ(offer.Kind, kind);
        EXPECT_EQ(offer.Uri.Text.View(), uri);
    }
}

TEST_F(HttpBootParsers, OnlyAMaximumSizeOfTwoBytesIsRewritten)
{
    const std::string end = "\xFF";
    const std::pair<std::string, std::string> cases[] = {
        {Option4(kDhcp4MaxMessageSize, "\x02\x40") + end,
         Option4(kDhcp4MaxMessageSize, "\x05\xC0") + end},
        {Option4(kDhcp4MaxMessageSize, "\x02") + end, Option4(kDhcp4MaxMessageSize, "\x02") + end},
        {Option4(kDhcp4MaxMessageSize, "\x02\x40\x00"s) + end,
         Option4(kDhcp4MaxMessageSize, "\x02\x40\x00"s) + end},
        {"\x39\x02\x02", "\x39\x02\x02"},
    };
    for (const auto& [options, wanted] : cases) {
        std::string message = Offer4(options);
        LimitDhcp4MessageSize(MutableBytesOf(message));
        EXPECT_EQ(message, Offer4(wanted));
    }
}

TEST_F(HttpBootParsers, AnAdvertisementWithoutAnAddressIsAProxys)
{
    const auto option = [](char code, const std::string& value) {
        return std::string{0, code, 0, static_cast<char>(value.size())} + value;
    };
    const std::string boot = "\2tid" + option(kDhcp6BootFileUrl, "http://[fd77::1]/a.efi") +
                             option(kDhcp6VendorClass, "entr\0\x0AHTTPClient"s);
    const std::string times(12, 1);
    const std::pair<std::string, OFFER_KIND> cases[] = {
        {boot + option(kDhcp6IaNa, times), AddressNumericUri},
        {boot + option(kDhcp6IaNa, times + option(kDhcp6StatusCode, "\0\0ok"s)), AddressNumericUri},
        {boot + option(kDhcp6IaNa, times + option(kDhcp6StatusCode, "\0\2"s)), ProxyNumericUri},
        {boot + option(kDhcp6IaNa, "short"), ProxyNumericUri},
        {boot, ProxyNumericUri},
    };
    for (const auto& [message, kind] : cases)
        EXPECT_EQ(ClassifyDhcp6Offer(BytesOf(message))->Kind, kind);
}

TEST_F(HttpBootParsers, TheBestOfferIsSelected)
{
    const struct {
        std::vector<std::string> Offers;
        bool HaveUri;
        std::optional<OFFER_KIND> Selected;
        std::string Uri;
    } cases[] = {
        {{Offer4(kNamed + kDns), Offer4(kNumeric)}, false, AddressNumericUri, "a.efi"},
        {{Offer4(kNumeric + kDns)}, false, AddressNumericUriDns, "a.efi"},
        {{Offer4(kNumeric, false), Offer4(kDns)}, false, AddressDns, "a.efi"},
        {{Offer4(kNamed), Offer4(kDns)}, false, AddressDns, "b.efi"},
        {{Offer4(kNamed, false), Offer4("")}, false, std::nullopt, ""},
        {{Offer4(kNumeric + std::string(1300, 0))}, false, std::nullopt, ""},
        {{Offer4(kNumeric), Offer4(kDns)}, true, AddressDns, ""},
        {std::vector(17, Offer4(kNamed)), true, AddressNamedUri, ""},
    };
    for (const auto& [offers, haveUri, selected, uri] : cases) {
        OfferList list;
        for (const std::string& offer : offers)
            list.Cache(BytesOf(offer), ClassifyDhcp4Offer);
        const OFFER_SLOT* slot = list.SelectBootOffer(haveUri);
        EXPECT_EQ(slot ? std::optional(slot->Offer.Kind) : std::nullopt, selected);
        EXPECT_TRUE(list.OfferedUri().ends_with(uri));

        // What goes back to the server is the offer as it came.
        if (slot) {
            const char* message = reinterpret_cast<const char*>(slot->Packet.Message);
            EXPECT_THAT(offers, testing::Contains(std::string(message, slot->Packet.Length)));
        }
    }
}

} // namespace
} // namespace httpboot
