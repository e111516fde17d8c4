// The texts of HTTP/1.1 (RFC 9112): URLs, and the heads of requests and responses.
#pragma once

#include "base/pool_string.h"
#include "uefi/protocol/http.h"

namespace standin::transport {

// Views of the URL's text.
struct URL {
    NarrowView Authority; // the host and any port, as written
    NarrowView Host;      // without the brackets of an IPv6 address
    uint16_t Port;
    NarrowView Target; // may be empty
};

// EFI_UNSUPPORTED for any scheme but http: there is no TLS, and no falling back to plain text.
Result<URL> ParseUrl(NarrowView text);

// EFI_INVALID_PARAMETER for a header that would break out of its line.
Result<NarrowString> ComposeRequest(EFI_HTTP_METHOD method, const URL& url,
                                    std::span<const EFI_HTTP_HEADER> headers);

// Views of the head's text.
struct RESPONSE_HEAD {
    struct FIELD {
        NarrowView Name;
        NarrowView Value;
    };

    uint16_t Status;
    bool IsHttp11;
    Array<FIELD> Fields;

    bool IsInterim() const;
    bool IsFailure() const;
    EFI_HTTP_STATUS_CODE StatusCode() const;
    bool KeepsConnection() const;

    // Nothing when the head does not say, as with chunks.
    std::optional<uint64_t> BodyLength(EFI_HTTP_METHOD method) const;

    // Copies the fields into pool memory for the message's owner to free.
    EFI_STATUS ExportFields(EFI_HTTP_MESSAGE& message) const;
};

// Whether the text has just reached the empty line that ends a head.
bool EndsHead(NarrowView text);

// EFI_PROTOCOL_ERROR when it is not well formed.
Result<RESPONSE_HEAD> ParseResponseHead(NarrowView text);

} // namespace standin::transport
