#include "network/netlib/packet.h"

#include <gtest/gtest.h>

#include "tests/support/fake_firmware.h"

namespace {

class Packets : public testing::Test, public FakeFirmware {
protected:
    static std::string TextOf(const Packet& packet)
    {
        std::string text(packet->TotalSize + 5, '?');
        text.resize(PacketCopyOut(*packet, 0, MutableBytesOf(text)));
        return text;
    }

    Packet Scattered(size_t headSpace, size_t headLength)
    {
        const PACKET_FRAGMENT fragments[] = {
            {3, &text_[0]}, {0, nullptr}, {5, &text_[3]}, {2, &text_[8]}};
        return PacketFromFragments(
            fragments, {headSpace,
                        headLength,
                        {[](void* count) { ++*static_cast<int*>(count); }, &releases_}});
    }

    char text_[11] = "0123456789";
    int releases_ = 0;
};

TEST_F(Packets, GrowOnlyWithinTheirOwnRoom)
{
    const Packet packet = PacketAlloc(8, 2);
    memcpy(PacketExtend(*packet, 5, PACKET_END::Tail), "cdefg", 5);
    EXPECT_FALSE(PacketExtend(*packet, 3, PACKET_END::Head));
    EXPECT_FALSE(PacketExtend(*packet, 4, PACKET_END::Tail));
    memcpy(PacketExtend(*packet, 2, PACKET_END::Head), "ab", 2);

    const Packet slice = PacketSlice(*packet, 2, 3, 1);
    *PacketExtend(*slice, 1, PACKET_END::Head) = '>';
    EXPECT_FALSE(PacketExtend(*slice, 1, PACKET_END::Tail));
    EXPECT_EQ(TextOf(slice), ">cde");
    EXPECT_EQ(TextOf(packet), "abcdefg");
    EXPECT_FALSE(PacketSlice(*packet, 5, 3) || PacketSlice(*packet, 1, 0));
}

TEST_F(Packets, BorrowedMemoryIsReleasedWithTheLastViewOfIt)
{
    Packet packet = Scattered(4, 5);
    EXPECT_EQ(PacketByteAt(*packet, 0).size(), 5U);
    Packet slice = PacketSlice(*PacketClone(*packet), 4, 5, 8);
    const Packet copy = PacketDuplicate(*packet);
    packet = nullptr;
    EXPECT_EQ(PacketTrim(*slice, 2, PACKET_END::Head) + PacketTrim(*slice, 2, PACKET_END::Tail),
              4U);
    EXPECT_EQ(TextOf(slice), "6");
    EXPECT_EQ(PacketTrim(*slice, 1000, PACKET_END::Head), 1U);
    EXPECT_EQ(releases_, 0);
    slice = nullptr;
    EXPECT_EQ(releases_, 1);
    EXPECT_EQ(TextOf(copy), text_);

    SweepAllocations([&] {
        releases_ = 0;
        const bool made = static_cast<bool>(Scattered(0, 0));
        EXPECT_EQ(releases_, made ? 1 : 0);
    });
}

TEST_F(Packets, AQueueReadsAsOneRunOfBytes)
{
    PACKET_QUEUE queue;
    queue.Append(Scattered(0, 0));
    queue.Append(Scattered(2, 20));
    char across[5] = {};
    EXPECT_EQ(queue.CopyOut(8, MutableBytesAt(across, 4)), 4U);
    EXPECT_STREQ(across, "8901");
    EXPECT_EQ(TextOf(PacketFromPacketList(queue)), "01234567890123456789");

    PACKET_FRAGMENT table[2];
    EXPECT_EQ(PacketToFragments(*queue.First(), table).Status(), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(*PacketToFragments(*queue.Last(), table), 1U);
    queue.Flush();
    EXPECT_EQ(releases_, 2);
}

} // namespace
