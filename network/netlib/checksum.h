// The Internet checksum of RFC 1071. Sums are in memory order: store the complement as it is.
#pragma once

#include "base/memory.h"

uint16_t OnesComplementSum(Bytes bytes);

constexpr uint16_t OnesComplementAdd(uint16_t a, uint16_t b)
{
    const uint32_t sum = uint32_t{a} + b;
    return static_cast<uint16_t>(sum + (sum >> 16));
}

// Sums data that comes in pieces of any length.
class Checksum {
public:
    Checksum& Add(Bytes piece);

    uint16_t Sum() const { return sum_; }

    // What belongs in a header whose checksum field was 0; for a received one, 0 when it is intact.
    uint16_t Complement() const { return static_cast<uint16_t>(~sum_); }

private:
    uint16_t sum_ = 0;
    bool odd_ = false;
};

inline uint16_t InternetChecksum(Bytes bytes)
{
    return Checksum().Add(bytes).Complement();
}
