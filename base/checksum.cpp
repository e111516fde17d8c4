#include "base/checksum.h"

#include <array>
#include <numeric>

namespace {

constexpr uint32_t kReversedPolynomial = 0xEDB88320;

constexpr auto kCrcOfByte = [] {
    std::array<uint32_t, 256> table = {};
    std::iota(table.begin(), table.end(), 0);
    for (uint32_t& crc : table) {
        for (int bit = 0; bit < 8; bit++)
            crc = crc >> 1 ^ ((crc & 1) != 0 ? kReversedPolynomial : 0);
    }
    return table;
}();

} // namespace

uint32_t Crc32(Bytes bytes)
{
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : bytes)
        crc = crc >> 8 ^ kCrcOfByte[static_cast<uint8_t>(crc ^ byte)];
    return ~crc;
}

uint8_t SumBytes8(Bytes bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), uint8_t{0});
}
