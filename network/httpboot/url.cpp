#include "network/httpboot/url.h"

#include "base/build_setting.h"
#include "base/parse.h"

namespace httpboot {
namespace {

constexpr bool kPlainHttpAllowed = BuildSetting("PlainHttpAllowed", true);

// Takes the text before the first of `stops` off the front, and leaves the stop.
NarrowView TakeUntil(NarrowView& text, NarrowView stops)
{
    const NarrowView taken = text.substr(0, text.find_first_of(stops));
    text.remove_prefix(taken.size());
    return taken;
}

bool IsControlCharacter(uint8_t character)
{
    constexpr uint8_t kDelete = 0x7F;
    return character < ' ' || character == kDelete;
}

EFI_STATUS ScanAuthority(URL_PARSE_RESULT& url)
{
    NarrowView rest = url.Authority;
    TRY(Require(std::count(rest.begin(), rest.end(), '@') <= 1, EFI_INVALID_PARAMETER));
    if (rest.find('@') != NarrowView::npos)
        url.UserInformation = TakeField(rest, '@');

    // The colons of an IPv6 literal do not start the port.
    const size_t colon = rest.find(':', rest.starts_with('[') ? rest.find(']') : 0);
    url.Host = rest.substr(0, colon);
    if (colon != NarrowView::npos)
        url.Port = rest.substr(colon + 1);
    return EFI_SUCCESS;
}

Result<NarrowString> DecodePart(NarrowView part)
{
    TRY(Require(!part.empty(), EFI_NOT_FOUND));
    return PercentDecode(part);
}

} // namespace

Result<NarrowString> PercentDecode(NarrowView text)
{
    constexpr size_t kCodeLength = 3;
    NarrowString decoded(TakeUntil(text, "%"));
    while (!text.empty()) {
        if (text.size() < kCodeLength || !CharIsHexDigit(text[1]) || !CharIsHexDigit(text[2]))
            return EFI_INVALID_PARAMETER;
        decoded.Append(static_cast<char>(HexPairValue(text[1], text[2])));
        text.remove_prefix(kCodeLength);
        decoded.Append(TakeUntil(text, "%"));
    }
    return Allocated(std::move(decoded));
}

EFI_STATUS CheckBootUriScheme(NarrowString& uri)
{
    std::transform(uri.begin(), std::find(uri.begin(), uri.end(), ':'), uri.begin(),
                   CharToLower<char>);
    if (uri.View().starts_with("http://"))
        return Require(kPlainHttpAllowed, EFI_ACCESS_DENIED);
    return Require(uri.View().starts_with("https://"), EFI_INVALID_PARAMETER);
}

Result<URL_PARSE_RESULT> ScanUrl(NarrowView text)
{
    if (text.empty() || text.find_first_of(" \r\n") != NarrowView::npos)
        return EFI_INVALID_PARAMETER;

    URL_PARSE_RESULT url;
    if (!text.starts_with('/') && !text.starts_with('*')) {
        url.Scheme = TakeField(text, ':');
        TakeField(text, '/');
        TakeField(text, '/');
        url.Authority = TakeUntil(text, "/?#");
        TRY(ScanAuthority(url));
    }
    url.Path = TakeUntil(text, "?#");
    if (text.starts_with('?'))
        url.Query = TakeUntil(text, "#").substr(1);
    if (!text.empty())
        url.Fragment = text.substr(1);
    return url;
}

Result<NarrowString> UrlHostName(const URL_PARSE_RESULT& url)
{
    NarrowString name = TRY(DecodePart(url.Host));
    if (std::any_of(name.begin(), name.end(), IsControlCharacter))
        return EFI_INVALID_PARAMETER;
    return name;
}

Result<EFI_IPv4_ADDRESS> UrlHostIpv4(const URL_PARSE_RESULT& url)
{
    const NarrowString name = TRY(UrlHostName(url));
    return NarrowStringToIpv4Strict(name);
}

Result<EFI_IPv6_ADDRESS> UrlHostIpv6(const URL_PARSE_RESULT& url)
{
    const NarrowString name = TRY(UrlHostName(url));
    TRY(Require(url.Host.starts_with('[') && url.Host.ends_with(']'), EFI_INVALID_PARAMETER));
    return NarrowStringToIpv6Strict(name.View().substr(1, name.Length() - 2));
}

Result<uint16_t> UrlPort(const URL_PARSE_RESULT& url)
{
    const NarrowString digits = TRY(DecodePart(url.Port));
    const std::optional<uint64_t> port = NarrowWholeDecimal(digits);
    TRY(Require(port && *port <= UINT16_MAX, EFI_INVALID_PARAMETER));
    return static_cast<uint16_t>(*port);
}

Result<NarrowString> UrlPath(const URL_PARSE_RESULT& url)
{
    return DecodePart(url.Path);
}

Result<BOOT_URI> BOOT_URI::Parse(NarrowView text)
{
    BOOT_URI uri;
    uri.Text = TRY(Allocated(NarrowString(text)));
    uri.Parts = TRY(ScanUrl(uri.Text));
    return uri;
}

} // namespace httpboot
