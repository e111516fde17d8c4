#include "network/netlib/checksum.h"

#include "base/arithmetic.h"

uint16_t OnesComplementSum(Bytes bytes)
{
    // Every byte of a download passes here. Halves of words cannot overflow a 64-bit sum, so the
    // loop needs no carry flag, which is what an emulator pays most for.
    constexpr size_t kWordsPerRound = 8;
    uint64_t sum = 0;
    const auto add = [&sum](uint64_t word) { sum += (word >> 32) + static_cast<uint32_t>(word); };

    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    for (; left >= kWordsPerRound * sizeof(uint64_t); left -= kWordsPerRound * sizeof(uint64_t)) {
#pragma unroll
        for (size_t i = 0; i < kWordsPerRound; i++, at += sizeof(uint64_t))
            add(LoadUnaligned<uint64_t>(at));
    }
    for (; left >= sizeof(uint32_t); left -= sizeof(uint32_t), at += sizeof(uint32_t))
        sum += LoadUnaligned<uint32_t>(at);
    for (size_t i = 0; i < left; i++)
        sum += uint32_t{at[i]} << 8 * i;

    while (sum > UINT16_MAX)
        sum = (sum >> 16) + static_cast<uint16_t>(sum);
    return static_cast<uint16_t>(sum);
}

Checksum& Checksum::Add(Bytes piece)
{
    const uint16_t sum = OnesComplementSum(piece);
    sum_ = OnesComplementAdd(sum_, odd_ ? ReverseBytes16(sum) : sum);
    odd_ ^= piece.size() % 2 != 0;
    return *this;
}
