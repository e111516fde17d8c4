#include "network/netlib/checksum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "network/netlib/packet.h"
#include "tests/support/fake_firmware.h"

namespace {

// Against the sum of RFC 1071 taken a word at a time, with cuts at odd places and runs of 0xFF
// whose carries must all be folded back in: whole, in two pieces, and as a packet of two fragments.
TEST(Checksums, MatchThePlainSumHoweverTheDataIsCut)
{
    FakeFirmware firmware;
    std::mt19937 random(1);
    for (uint32_t size = 1; size < 300; size++) {
        std::vector<uint8_t> data(size);
        uint32_t sum = 0;
        for (size_t i = 0; i < size; i++)
            sum += (data[i] = size % 3 ? random() : 0xFF) << 8 * (i % 2);
        const uint32_t cut = random() % size;
        const Bytes bytes(data);
        const uint16_t pieces = Checksum().Add(bytes.first(cut)).Add(bytes.subspan(cut)).Sum();
        ASSERT_EQ(pieces, (sum - 1) % 0xFFFF + 1) << size;
        ASSERT_EQ(OnesComplementSum(bytes), pieces) << size;
        const PACKET_FRAGMENT halves[] = {{cut, data.data()}, {size - cut, &data[cut]}};
        ASSERT_EQ(PacketOnesComplementSum(*PacketFromFragments(halves)), pieces) << size;
    }
}

} // namespace
