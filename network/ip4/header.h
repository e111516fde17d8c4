// The IPv4 header and its options (RFC 791).
#pragma once

#include "base/byte_reader.h"
#include "network/netlib/address.h"

namespace ip4 {

constexpr uint8_t kIpVersion = 4;
constexpr size_t kHeaderUnit = 4;
constexpr size_t kMaxHeaderLength = 60;
constexpr size_t kMaxDatagramLength = UINT16_MAX;

constexpr uint16_t kDontFragment = 0x4000;
constexpr uint16_t kMoreFragments = 0x2000;
constexpr uint16_t kFragmentOffsetMask = 0x1FFF;
constexpr size_t kFragmentUnit = 8;

// It stays in network order wherever it is; its fields read and assign as numbers.
struct [[gnu::packed]] HEADER_FIELDS {
    uint8_t VersionAndLength;
    uint8_t TypeOfService;
    Be16 TotalLength;
    Be16 Identification;
    Be16 FragmentField;
    uint8_t TimeToLive;
    uint8_t Protocol;
    uint16_t Checksum;
    Be32 Source;
    Be32 Destination;

    // The version in the high half of the byte, the length in units in the low one.
    static constexpr unsigned kVersionShift = 4;
    static constexpr uint8_t kLengthBits = 0xF;

    uint8_t Version() const { return VersionAndLength >> kVersionShift; }
    size_t Length() const { return (VersionAndLength & kLengthBits) * kHeaderUnit; }
    void SetLength(size_t length)
    {
        VersionAndLength = kIpVersion << kVersionShift | length / kHeaderUnit;
    }

    size_t FragmentOffset() const { return (FragmentField & kFragmentOffsetMask) * kFragmentUnit; }
    bool IsFragment() const { return FragmentField & (kMoreFragments | kFragmentOffsetMask); }
};
static_assert(sizeof(HEADER_FIELDS) == 20);

constexpr size_t kMaxOptionsLength = kMaxHeaderLength - sizeof(HEADER_FIELDS);

constexpr size_t HeaderLengthWith(size_t optionsLength)
{
    return sizeof(HEADER_FIELDS) + AlignUp(optionsLength, kHeaderUnit);
}

enum class DIRECTION { Inbound, Outbound };

bool CheckOptions(Bytes options, DIRECTION direction);

// A finished header: its length, the datagram's length and its checksum are filled in.
class BuiltHeader {
public:
    BuiltHeader() = default;

    // A fragment behind the first carries only the options that ask to be copied.
    BuiltHeader(HEADER_FIELDS fields, Bytes options, size_t payloadLength);

    MutableBytes Span() { return {bytes_, length_}; }

private:
    uint8_t bytes_[kMaxHeaderLength] = {};
    size_t length_ = 0;
};

} // namespace ip4
