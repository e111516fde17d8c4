#include "network/httpboot/body_parser.h"

#include "base/byte_reader.h"

namespace httpboot {

constexpr uint64_t kLargestSizeBeforeDigit = 0x0FFF'FFFF'FFFF'FFFE;

BodyParser::STATE BodyParser::After(char framing)
{
    const auto expect = [framing](char wanted, STATE next, STATE otherwise = STATE::Failed) {
        return framing == wanted ? next : otherwise;
    };
    switch (state_) {
    case STATE::SizeStart:
    case STATE::SizeDigits:
        if (CharIsHexDigit(framing)) {
            chunkLeft_ = chunkLeft_ << 4 | HexCharToValue(framing);
            return STATE::SizeDigits;
        }
        if (state_ == STATE::SizeStart)
            return STATE::Failed;
        return framing == ';' ? STATE::RestOfLine : expect('\r', STATE::LineFeed);
    case STATE::RestOfLine:
        return expect('\r', STATE::LineFeed, STATE::RestOfLine);
    case STATE::LineFeed:
        return expect('\n', chunkLeft_ > 0 ? STATE::Data : STATE::TrailerStart);
    case STATE::DataReturn:
        return expect('\r', STATE::DataLineFeed);
    case STATE::DataLineFeed:
        return expect('\n', STATE::SizeStart);
    case STATE::TrailerStart:
        return expect('\r', STATE::FinalLineFeed, STATE::RestOfLine);
    case STATE::FinalLineFeed:
        return expect('\n', STATE::Complete);
    default:
        return state_;
    }
}

EFI_STATUS BodyParser::FeedMessageBody(Bytes bytes, BodySink sink)
{
    if (state_ == STATE::OpenEnded)
        return sink(bytes);

    ByteReader reader(bytes);
    while (!reader.AtEnd() && state_ != STATE::Complete && state_ != STATE::Failed) {
        if (state_ == STATE::Data) {
            const Bytes data = *reader.ReadBytes(std::min(chunkLeft_, reader.Remaining()));
            chunkLeft_ -= data.size();
            state_ = chunkLeft_ > 0 ? STATE::Data : STATE::DataReturn;
            TRY(sink(data));
            continue;
        }
        const char framing = *reader.Read<char>();
        if (state_ == STATE::SizeDigits && CharIsHexDigit(framing))
            TRY(Require(chunkLeft_ <= kLargestSizeBeforeDigit, EFI_INVALID_PARAMETER));
        state_ = After(framing);
    }
    return Require(state_ != STATE::Failed, EFI_ABORTED);
}

Result<std::optional<uint64_t>> BodyEntityLength(Headers headers)
{
    const Result<uint64_t> length = ContentLengthOfHeaders(headers);
    if (IsChunkedTransfer(headers) || length.Status() == EFI_NOT_FOUND)
        return std::optional<uint64_t>();
    TRY(length.Status());
    return std::optional(*length);
}

} // namespace httpboot
