#include "base/hii/config_strings.h"

#include "base/dxe/device_path.h"
#include "base/format.h"
#include "base/hii/protocols.h"
#include "uefi/protocol/form_browser.h"

namespace {

// The routing protocol wants a header, and the browser neither gives nor takes one.
constexpr WideView kDummyHeader = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00";

constexpr auto FormBrowser = KeptProtocol<EFI_FORM_BROWSER2_PROTOCOL>;

// Whether the digits between the tags spell these elements, each as one number in lower case.
template <typename T>
bool SegmentSpells(WideView text, WideView startTag, WideView endTag, std::span<const T> elements)
{
    const size_t start = text.find(startTag);
    if (start == WideView::npos)
        return false;
    text.remove_prefix(start + startTag.size());
    for (const T element : elements) {
        for (size_t digit = 2 * sizeof(T); digit-- > 0; text.remove_prefix(1)) {
            if (!text.starts_with(CharToLower(kHexDigitChars[BitField(element, 4 * digit, 4)])))
                return false;
        }
    }
    return text.starts_with(endTag);
}

} // namespace

WideString BuildConfigHeader(const EFI_GUID* guid, WideView name, EFI_HANDLE driver)
{
    const DpView path = driver ? DpOfHandle(driver) : nullptr;
    if (driver && !path)
        return WideString::Missing();

    WideString header(u"GUID=");
    AppendHexBytes(header, guid ? BytesOf(*guid) : Bytes());
    header.Append(u"&NAME=");
    for (const char16_t character : name)
        AppendHexBytes(header, BytesOf(Be16(character)));
    header.Append(u"&PATH=");
    AppendHexBytes(header, DpBytes(path));
    LowercaseConfigValues({header.begin(), header.end()});
    return header;
}

WideString WholeBlockRequest(WideString header, size_t size)
{
    AppendFormat(header, u"&OFFSET=0&WIDTH=%016LX", size);
    return header;
}

void LowercaseConfigValues(std::span<char16_t> text)
{
    bool inValue = false;
    for (char16_t& character : text) {
        if (character == u'=' || character == u'&')
            inValue = character == u'=';
        else if (inValue && CharIsHexDigit(character))
            character = CharToLower(character);
    }
}

// It needs no memory: a store that was disowned for lack of it would be shown with its defaults.
bool ConfigHeaderRefersTo(WideView configuration, const EFI_GUID* guid, WideView name)
{
    return (!guid || SegmentSpells(configuration, u"GUID=", u"&NAME=", BytesOf(*guid))) &&
           (name.empty() || SegmentSpells<char16_t>(configuration, u"&NAME=", u"&PATH=", name));
}

WideString BlockToConfigViaRouting(const char16_t* request, Bytes block)
{
    EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = HiiConfigRouting();
    char16_t* configuration = nullptr;
    const char16_t* progress = nullptr;
    if (!routing || IsError(routing->BlockToConfig(routing, request, block.data(), block.size(),
                                                   &configuration, &progress)))
        return WideString::Missing();
    return WideString::Adopt(configuration);
}

EFI_STATUS FetchBrowserBlock(const FORM_STORE& store, MutableBytes block)
{
    EFI_FORM_BROWSER2_PROTOCOL* browser = TRY(Require(FormBrowser(), EFI_NOT_FOUND));
    EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = TRY(Require(HiiConfigRouting(), EFI_NOT_FOUND));
    auto retrieve = [&](size_t* size, char16_t* results) {
        return browser->BrowserCallback(browser, size, results, true, &store.Guid, store.Name);
    };
    const PoolArray<char16_t> results = TRY(FetchIntoPool<char16_t>(retrieve));
    const WideString configuration = TRY(Allocated(Concat(kDummyHeader, u"&", results.Data())));

    size_t size = block.size();
    const char16_t* progress = nullptr;
    return routing->ConfigToBlock(routing, configuration.CStr(), block.data(), &size, &progress);
}

EFI_STATUS PushBrowserBlock(const FORM_STORE& store, Bytes block, WideView elements)
{
    EFI_FORM_BROWSER2_PROTOCOL* browser = TRY(Require(FormBrowser(), EFI_NOT_FOUND));
    WideString request = Concat(kDummyHeader, elements);
    if (elements.empty())
        request = WholeBlockRequest(std::move(request), block.size());
    WideString configuration = TRY(Allocated(BlockToConfigViaRouting(request.CStr(), block)));

    TRY(Require(configuration.Length() > kDummyHeader.size(), EFI_DEVICE_ERROR));
    char16_t* results = configuration.Data() + kDummyHeader.size() + 1;
    size_t size = (configuration.Length() - kDummyHeader.size()) * sizeof(char16_t);
    return browser->BrowserCallback(browser, &size, results, false, &store.Guid, store.Name);
}
