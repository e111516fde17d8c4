// The body of an HTTP response: takes the framing off its bytes, and knows where it ends.
#pragma once

#include "base/function_ref.h"
#include "network/httpboot/headers.h"

namespace httpboot {

using BodySink = FunctionRef<EFI_STATUS(Bytes data)>;

// For a body that is not counted: one in chunks, or one that runs until the connection closes.
class BodyParser {
public:
    explicit BodyParser(bool chunked) : state_(chunked ? STATE::SizeStart : STATE::OpenEnded) {}

    // Hands the data among `bytes` to `sink`, whose error ends the call. Bytes behind the body are
    // ignored. EFI_ABORTED for broken framing, EFI_INVALID_PARAMETER for a size beyond 64 bits.
    EFI_STATUS FeedMessageBody(Bytes bytes, BodySink sink);

    bool IsBodyComplete() const { return state_ == STATE::Complete; }

    // Whether an orderly close of the connection is the end of the body, and not the loss of a
    // part.
    bool EndsWithConnection() const { return state_ == STATE::OpenEnded; }

private:
    enum class STATE {
        OpenEnded,
        SizeStart,
        SizeDigits,
        RestOfLine, // a chunk's extension, or a line of the trailer
        LineFeed,
        Data,
        DataReturn,
        DataLineFeed,
        TrailerStart,
        FinalLineFeed,
        Complete,
        Failed,
    };

    STATE After(char framing);

    STATE state_;
    uint64_t chunkLeft_ = 0;
};

// The length that the headers promise, or nothing for a body that needs a BodyParser. Chunks hold
// over a length (RFC 9112, 6.3).
Result<std::optional<uint64_t>> BodyEntityLength(Headers headers);

} // namespace httpboot
