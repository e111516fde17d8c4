#include "standin/network/transport/tcp/segment.h"

#include <algorithm>

namespace standin::transport {
namespace {

enum OPTION_KIND : uint8_t { kEnd, kPad, kSegmentSize, kWindowShift, kSackPermitted, kSack };

struct OPTION_HEADER {
    OPTION_KIND Kind;
    uint8_t Length; // with this header
};

constexpr size_t kWord = 4;
constexpr uint8_t kLargestWindowShift = 14;
constexpr uint16_t kSmallestSegmentSize = 64;

// Pads in front, so that the option ends with a word.
ByteWriter& BeginOption(ByteWriter& writer, OPTION_KIND kind, size_t valueSize)
{
    const auto length = static_cast<uint8_t>(sizeof(OPTION_HEADER) + valueSize);
    for (size_t padded = length; padded % kWord != 0; padded++)
        writer.Write(kPad);
    return writer.Write(OPTION_HEADER{kind, length});
}

} // namespace

std::optional<SEGMENT> ParseSegment(Bytes bytes)
{
    ByteReader reader(bytes);
    const std::optional<TCP_HEADER> header = reader.Read<TCP_HEADER>();
    if (!header || header->HeaderWords * kWord < sizeof(TCP_HEADER))
        return std::nullopt;
    const auto options = reader.ReadBytes(header->HeaderWords * kWord - sizeof(TCP_HEADER));
    if (!options)
        return std::nullopt;
    return SEGMENT{.Sequence = {header->Sequence},
                   .Acknowledged = {header->Acknowledged},
                   .Flags = header->Flags,
                   .Window = header->Window,
                   .Options = *options,
                   .Data = reader.Rest()};
}

TCP_HEADER HeaderOf(const SEGMENT& segment)
{
    const size_t size = sizeof(TCP_HEADER) + segment.Options.size();
    return {.Sequence = segment.Sequence.Value,
            .Acknowledged = segment.Acknowledged.Value,
            .HeaderWords = static_cast<uint8_t>(size / kWord),
            .Flags = segment.Flags,
            .Window = segment.Window};
}

SYN_OPTIONS ParseSynOptions(Bytes options)
{
    SYN_OPTIONS said;
    ByteReader reader(options);
    while (const auto kind = reader.Read<uint8_t>()) {
        if (*kind == kPad)
            continue;
        const uint8_t length = reader.Read<uint8_t>().value_or(0);
        if (*kind == kEnd || length < sizeof(OPTION_HEADER))
            break;
        const std::optional<Bytes> value = reader.ReadBytes(length - sizeof(OPTION_HEADER));
        if (!value)
            break;

        if (*kind == kSegmentSize && value->size() == sizeof(Be16))
            said.SegmentSize = std::max<uint16_t>(*ReadAt<Be16>(*value), kSmallestSegmentSize);
        else if (*kind == kWindowShift && value->size() == 1)
            said.WindowShift = std::min(value->front(), kLargestWindowShift);
        else if (*kind == kSackPermitted)
            said.TakesSack = true;
    }
    return said;
}

Bytes WriteSynOptions(MutableBytes buffer, uint16_t segmentSize, uint8_t windowShift)
{
    ByteWriter writer(buffer);
    BeginOption(writer, kSegmentSize, sizeof(Be16)).Write(Be16(segmentSize));
    BeginOption(writer, kWindowShift, sizeof(windowShift)).Write(windowShift);
    return BeginOption(writer, kSackPermitted, 0).Written();
}

Bytes WriteSackOption(MutableBytes buffer, std::span<const RANGE> ranges)
{
    ranges = ranges.first(std::min(ranges.size(), kMostSackRanges));
    ByteWriter writer(buffer);
    if (!ranges.empty())
        BeginOption(writer, kSack, ranges.size_bytes());
    for (const RANGE& range : ranges)
        writer.Write(Be32(range.Begin.Value)).Write(Be32(range.End.Value));
    return writer.Written();
}

} // namespace standin::transport
