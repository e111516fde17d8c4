// TCP segments (RFC 9293), with the options for scaled windows and selective acknowledgement.
#pragma once

#include "standin/network/transport/channel.h"

namespace standin::transport {

// A place in a byte stream. The numbers wrap, so only their distance orders them.
struct SEQUENCE {
    uint32_t Value;

    SEQUENCE operator+(size_t count) const { return {Value + static_cast<uint32_t>(count)}; }
    void operator+=(size_t count) { *this = *this + count; }
    uint32_t operator-(SEQUENCE earlier) const { return Value - earlier.Value; }
    bool operator==(const SEQUENCE&) const = default;
    auto operator<=>(SEQUENCE other) const { return static_cast<int32_t>(*this - other) <=> 0; }
};

struct RANGE {
    SEQUENCE Begin;
    SEQUENCE End;
};

enum TCP_FLAGS : uint8_t { kFin = 0x01, kSyn = 0x02, kReset = 0x04, kPush = 0x08, kAck = 0x10 };

struct [[gnu::packed]] TCP_HEADER {
    PORTS Ports;
    Be32 Sequence;
    Be32 Acknowledged;
    uint8_t Reserved : 4;
    uint8_t HeaderWords : 4;
    uint8_t Flags;
    Be16 Window;
    uint16_t Checksum;
    Be16 Urgent;
};
static_assert(sizeof(TCP_HEADER) == 20);

constexpr size_t kMostOptionBytes = 40;
constexpr size_t kMostSackRanges = 4;

struct SEGMENT {
    SEQUENCE Sequence;
    SEQUENCE Acknowledged;
    uint8_t Flags;
    uint16_t Window;
    Bytes Options;
    Bytes Data;
};

std::optional<SEGMENT> ParseSegment(Bytes bytes);
TCP_HEADER HeaderOf(const SEGMENT& segment);

// What each side says of itself in its SYN.
struct SYN_OPTIONS {
    uint16_t SegmentSize = 536;
    std::optional<uint8_t> WindowShift;
    bool TakesSack = false;
};

SYN_OPTIONS ParseSynOptions(Bytes options);

// Both fill whole words of a buffer of kMostOptionBytes.
Bytes WriteSynOptions(MutableBytes buffer, uint16_t segmentSize, uint8_t windowShift);
Bytes WriteSackOption(MutableBytes buffer, std::span<const RANGE> ranges);

} // namespace standin::transport
