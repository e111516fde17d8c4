#include "standin/network/transport/dns/message.h"

namespace standin::transport {
namespace {

struct [[gnu::packed]] HEADER {
    Be16 Id;
    Be16 Flags;
    Be16 Questions;
    Be16 Answers;
    Be16 Authorities;
    Be16 Additions;
};

// Follows the name, in a question and in a record.
struct [[gnu::packed]] KIND {
    Be16 Type;
    Be16 Class;
};

constexpr uint16_t kIsResponse = 0x8000;
constexpr uint16_t kWantsRecursion = 0x0100;
constexpr uint16_t kResultMask = 0x000F;
constexpr uint16_t kNoSuchName = 3;
constexpr uint16_t kInternetClass = 1;
constexpr size_t kLongestLabel = 63;
constexpr size_t kLongestName = 253;
constexpr uint8_t kPointerMark = 0xC0;

// No name is ever needed, so no pointer is followed.
bool SkipName(ByteReader& reader)
{
    while (const auto length = reader.Read<uint8_t>()) {
        if (*length == 0)
            return true;
        if (*length >= kPointerMark)
            return reader.Skip(1);
        if (*length > kLongestLabel || !reader.Skip(*length))
            break;
    }
    return false;
}

bool EqualButForCase(Bytes a, Bytes b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](uint8_t x, uint8_t y) { return CharToLower(x) == CharToLower(y); });
}

std::optional<Address> AddressIn(Bytes data, uint16_t number)
{
    const RECORD_TYPE type{number};
    if (type == RECORD_TYPE::Ipv4 && data.size() == sizeof(EFI_IPv4_ADDRESS))
        return *ReadAt<EFI_IPv4_ADDRESS>(data);
    if (type == RECORD_TYPE::Ipv6 && data.size() == sizeof(EFI_IPv6_ADDRESS))
        return *ReadAt<EFI_IPv6_ADDRESS>(data);
    return std::nullopt;
}

} // namespace

Result<Array<uint8_t>> ComposeQuery(uint16_t id, NarrowView name, RECORD_TYPE type)
{
    if (name.ends_with('.'))
        name.remove_suffix(1);
    TRY(Require(!name.empty() && name.size() <= kLongestName && !name.ends_with('.'),
                EFI_INVALID_PARAMETER));

    Array<uint8_t> query;
    constexpr size_t kFirstLengthAndRoot = 2;
    TRY(Allocated(query.Resize(sizeof(HEADER) + name.size() + kFirstLengthAndRoot + sizeof(KIND))));
    ByteWriter writer(query.Span());
    writer.Write(HEADER{.Id = id, .Flags = kWantsRecursion, .Questions = 1});
    while (!name.empty()) {
        const NarrowView label = TakeField(name, '.');
        TRY(Require(!label.empty() && label.size() <= kLongestLabel, EFI_INVALID_PARAMETER));
        writer.Write(static_cast<uint8_t>(label.size())).Write(label);
    }
    writer.Write(uint8_t{0}).Write(KIND{static_cast<uint16_t>(type), kInternetClass});
    return query;
}

Result<Array<Address>> ReadAnswer(Bytes query, Bytes answer)
{
    const Bytes question = query.subspan(sizeof(HEADER));
    const KIND wanted = *ReadAt<KIND>(question.last(sizeof(KIND)));
    ByteReader reader(answer);
    const HEADER header = TRY(Require(reader.Read<HEADER>(), EFI_NOT_READY));
    TRY(Require(header.Id == ReadAt<HEADER>(query)->Id && (header.Flags & kIsResponse) &&
                    header.Questions == 1 &&
                    EqualButForCase(reader.ReadBytes(question.size()).value_or(Bytes()), question),
                EFI_NOT_READY));
    if (const uint16_t result = header.Flags & kResultMask; result != 0)
        return result == kNoSuchName ? EFI_NOT_FOUND : EFI_DEVICE_ERROR;

    // The server has followed any aliases, and lists them before the addresses.
    Array<Address> addresses;
    for (size_t i = 0; i < header.Answers; i++) {
        TRY(Require(SkipName(reader), EFI_DEVICE_ERROR));
        const KIND kind = TRY(Require(reader.Read<KIND>(), EFI_DEVICE_ERROR));
        TRY(Require(reader.Skip(sizeof(Be32)), EFI_DEVICE_ERROR)); // the time to live
        const Bytes data = TRY(Require(reader.ReadCounted<Be16>(), EFI_DEVICE_ERROR));
        if (kind.Type != wanted.Type || kind.Class != wanted.Class)
            continue;
        if (const std::optional<Address> address = AddressIn(data, wanted.Type))
            TRY(Allocated(addresses.Append(*address)));
    }
    TRY(Require(!addresses.IsEmpty(), EFI_NOT_FOUND));
    return addresses;
}

} // namespace standin::transport
