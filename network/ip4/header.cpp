#include "network/ip4/header.h"

#include <algorithm>

#include "network/netlib/checksum.h"

namespace ip4 {
namespace {

enum OPTION_TYPE : uint8_t {
    kOptionEnd = 0,
    kOptionNoOperation = 1,
    kOptionRecordRoute = 7,
    kOptionLooseSourceRoute = 0x83,
    kOptionStrictSourceRoute = 0x89,
};

constexpr uint8_t kOptionCopiedFlag = 0x80;

struct [[gnu::packed]] OPTION_HEAD {
    uint8_t Type;
    uint8_t Length; // of the whole option
};

struct [[gnu::packed]] ROUTE_OPTION_HEAD {
    OPTION_HEAD Head;
    uint8_t Pointer; // to the next address; the type is byte 1
};

// The whole of the next option: empty behind the last one, and nothing for a malformed one.
std::optional<Bytes> ReadOption(ByteReader& reader)
{
    const uint8_t type = reader.Peek<uint8_t>().value_or(kOptionEnd);
    if (type == kOptionEnd)
        return Bytes();
    if (type == kOptionNoOperation)
        return reader.ReadBytes(sizeof(type));
    const std::optional<OPTION_HEAD> head = reader.Peek<OPTION_HEAD>();
    if (!head || head->Length < sizeof(OPTION_HEAD))
        return std::nullopt;
    return reader.ReadBytes(head->Length);
}

bool CheckOption(Bytes option, DIRECTION direction)
{
    const uint8_t type = option.front();
    const bool sourceRoute = type == kOptionLooseSourceRoute || type == kOptionStrictSourceRoute;
    if (!sourceRoute && type != kOptionRecordRoute)
        return true;

    constexpr size_t kFirstAddress = sizeof(ROUTE_OPTION_HEAD) + 1;
    const size_t usedUp = option.size() + 1;
    const std::optional<ROUTE_OPTION_HEAD> route = ReadAt<ROUTE_OPTION_HEAD>(option);
    if (!route || !IsAligned(usedUp, sizeof(EFI_IPv4_ADDRESS)) ||
        !IsAligned(route->Pointer, sizeof(EFI_IPv4_ADDRESS)) || route->Pointer > usedUp)
        return false;

    // This host does not forward, so a source route can only begin or end here.
    return !sourceRoute ||
           route->Pointer == (direction == DIRECTION::Inbound ? usedUp : kFirstAddress);
}

void CollectFragmentOptions(Bytes options, bool firstFragment, ByteWriter& collected)
{
    ByteReader reader(options);
    while (true) {
        const Bytes option = ReadOption(reader).value_or(Bytes());
        if (option.empty())
            return;
        const uint8_t type = option.front();
        if (firstFragment || type == kOptionNoOperation || (type & kOptionCopiedFlag))
            collected.Write(option);
    }
}

} // namespace

bool CheckOptions(Bytes options, DIRECTION direction)
{
    ByteReader reader(options);
    while (const std::optional<Bytes> option = ReadOption(reader)) {
        if (option->empty())
            return true;
        if (!CheckOption(*option, direction))
            return false;
    }
    return false;
}

BuiltHeader::BuiltHeader(HEADER_FIELDS fields, Bytes options, size_t payloadLength)
{
    // The zeros behind the options end their list.
    ByteWriter collected(MutableBytes(bytes_).subspan(sizeof(fields)));
    CollectFragmentOptions(options, fields.FragmentOffset() == 0, collected);
    length_ = HeaderLengthWith(collected.Offset());

    fields.SetLength(length_);
    fields.TotalLength = std::min(length_ + payloadLength, kMaxDatagramLength);
    fields.Checksum = 0;
    HEADER_FIELDS& built = *OverlayAt<HEADER_FIELDS>(bytes_) = fields;
    built.Checksum = InternetChecksum(Span());
}

} // namespace ip4
