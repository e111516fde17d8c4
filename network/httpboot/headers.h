// The header fields of HTTP messages: a list that owns them, and what the usual ones say.
#pragma once

#include "base/pool_string.h"
#include "uefi/protocol/http.h"

namespace httpboot {

using Headers = std::span<const EFI_HTTP_HEADER>;

// The value of the first header of that name, in any case.
std::optional<NarrowView> LookupHeader(Headers headers, NarrowView name);

bool IsChunkedTransfer(Headers headers);

// EFI_NOT_FOUND without the header, EFI_PROTOCOL_ERROR when it is not a number.
Result<uint64_t> ContentLengthOfHeaders(Headers headers);

struct CONTENT_RANGE {
    uint64_t First;
    uint64_t Last;
    uint64_t Total;

    bool operator==(const CONTENT_RANGE&) const = default;
};

// EFI_UNSUPPORTED without a range of bytes, EFI_INVALID_PARAMETER for a malformed one.
Result<CONTENT_RANGE> ContentRangeOfHeaders(Headers headers);

// Owns an array of headers and their texts. Values may hold credentials, and are wiped.
class HeaderList {
public:
    HeaderList() = default;
    HeaderList(HeaderList&&) = default;
    ~HeaderList();

    // Takes over the headers of a response.
    explicit HeaderList(const EFI_HTTP_MESSAGE& message)
        : pairs_(Array<EFI_HTTP_HEADER>::Adopt(message.Headers, message.HeaderCount))
    {}

    // The value is `prefix` and `value`, joined where no copy is left behind.
    EFI_STATUS Add(NarrowView name, NarrowView value, NarrowView prefix = {});

    std::span<EFI_HTTP_HEADER> Span() const { return pairs_.Span(); }

private:
    Array<EFI_HTTP_HEADER> pairs_;
};

} // namespace httpboot
