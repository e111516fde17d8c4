#include "network/httpboot/headers.h"

#include "base/parse.h"

namespace httpboot {

std::optional<NarrowView> LookupHeader(Headers headers, NarrowView name)
{
    for (const EFI_HTTP_HEADER& header : headers) {
        if (NarrowCompareNoCase(ViewOf(header.FieldName), name) == 0)
            return TrimBlanks(ViewOf(header.FieldValue));
    }
    return std::nullopt;
}

bool IsChunkedTransfer(Headers headers)
{
    const std::optional<NarrowView> coding = LookupHeader(headers, "Transfer-Encoding");
    return coding && NarrowCompareNoCase(*coding, "identity") != 0;
}

Result<uint64_t> ContentLengthOfHeaders(Headers headers)
{
    const NarrowView length = TRY(Require(LookupHeader(headers, "Content-Length"), EFI_NOT_FOUND));
    return Require(NarrowWholeDecimal(length), EFI_PROTOCOL_ERROR);
}

Result<CONTENT_RANGE> ContentRangeOfHeaders(Headers headers)
{
    constexpr NarrowView kUnit = "bytes";
    NarrowView text = LookupHeader(headers, "Content-Range").value_or("");
    TRY(Require(text.starts_with(kUnit), EFI_UNSUPPORTED));
    text = TrimBlanks(text.substr(kUnit.size()));

    const std::optional<uint64_t> first = NarrowWholeDecimal(TakeField(text, '-'));
    const std::optional<uint64_t> last = NarrowWholeDecimal(TakeField(text, '/'));
    const std::optional<uint64_t> total = NarrowWholeDecimal(text);
    TRY(Require(first && last && total, EFI_INVALID_PARAMETER));
    return CONTENT_RANGE{*first, *last, *total};
}

HeaderList::~HeaderList()
{
    for (const EFI_HTTP_HEADER& header : pairs_) {
        const NarrowView value = ViewOf(header.FieldValue);
        WipeBytes(MutableBytesAt(const_cast<char*>(value.data()), value.size()));
        PoolRelease(header.FieldName);
        PoolRelease(header.FieldValue);
    }
}

EFI_STATUS HeaderList::Add(NarrowView name, NarrowView value, NarrowView prefix)
{
    NarrowString ownName(name);
    NarrowString ownValue;
    TRY(Allocated(ownName && ownValue.Reserve(prefix.size() + value.size()) && pairs_.Append({})));
    EFI_HTTP_HEADER& header = pairs_.Back();
    header = {ownName.Release(), ownValue.Append(prefix).Append(value).Release()};
    return Allocated(header.FieldName && header.FieldValue);
}

} // namespace httpboot
