/*
 * Checks the block routines against the C library, the constant-time comparison against every
 * position of a difference, and the bounds of the byte reader and writer. Buffers start as the
 * bytes 0 to 127, so a byte that was moved wrongly or touched by mistake shows its origin.
 */
#include "base/memory.h"

#include <gtest/gtest.h>

#include <numeric>

#include "base/byte_reader.h"

namespace {

std::vector<uint8_t> Counting()
{
    std::vector<uint8_t> bytes(128);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

TEST(Memory, BlocksAgreeWithTheCLibraryAtEveryLengthAndOverlap)
{
    for (size_t length = 0; length <= 80; length++) {
        for (size_t to = 0; to <= 40; to++) {
            auto ours = Counting();
            auto theirs = Counting();
            // The source stays at 20 while the target runs from 0 to 40, so blocks overlap from
            // both sides. The furthest byte touched is 119, inside the 128.
            MoveBytes(&ours[to], &ours[20], length);
            memmove(&theirs[to], &theirs[20], length);
            FillBytes(&ours[to / 2], length / 2, 0xA5);
            memset(&theirs[to / 2], 0xA5, length / 2);
            ASSERT_EQ(ours, theirs);

            ours[to] = 1;
            theirs[to] = 0xFF;
            // The bytes differ only at one place, and the result is their unsigned difference, 1 -
            // 255 = -254, if the length reaches it.
            ASSERT_EQ(CompareBytes(ours.data(), theirs.data(), length), to < length ? -254 : 0);
        }
    }
}

TEST(Memory, ConstantTimeComparisonFindsADifferenceAnywhere)
{
    const auto bytes = Counting();
    const Bytes all(bytes);
    for (size_t length = 0; length <= 40; length++) {
        auto other = Counting();
        EXPECT_TRUE(BytesEqualInConstantTime(all.first(length), Bytes(other).first(length)));
        // A prefix is not equal to the longer block, even at length 0.
        EXPECT_FALSE(BytesEqualInConstantTime(all.first(length), all.first(length + 1)));
        for (size_t at = 0; at < length; at++) {
            other = Counting();
            other[at] ^= 0x80;
            ASSERT_FALSE(BytesEqualInConstantTime(all.first(length), Bytes(other).first(length)));
        }
    }
}

TEST(Memory, WordsLeaveAnOddByteAlone)
{
    auto bytes = Counting();
    FillWords16(bytes.data(), 43, 0x0201);
    // Of 43 bytes only 42 are filled, low byte first, so index 42 keeps its old value.
    EXPECT_EQ(std::vector(&bytes[39], &bytes[44]), (std::vector<uint8_t>{2, 1, 2, 42, 43}));
}

TEST(Memory, AReadThatDoesNotFitConsumesNothing)
{
    const uint8_t bytes[] = {0x01, 0x02, 3, 'a', 0};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.Read<Be16>(), 0x0102);
    // The count says 3 but two bytes remain; the count byte itself must be given back too.
    EXPECT_FALSE(reader.ReadCounted<uint8_t>());
    EXPECT_FALSE(reader.Read<uint32_t>());
    EXPECT_FALSE(reader.Skip(UINT64_MAX));
    EXPECT_FALSE(reader.ReadText<char16_t>());
    // The text starts at that same byte, which proves that none of the failed reads moved the
    // reader.
    EXPECT_EQ(reader.ReadText<char>(), "\3a");
    EXPECT_TRUE(reader.AtEnd());
    // Offset plus length would wrap round to 1.
    EXPECT_FALSE(Slice(Bytes(bytes), 2, UINT64_MAX));

    uint8_t room[3] = {};
    // The second write does not fit and the third alone would, but a failure sticks and the last
    // byte stays 0.
    EXPECT_FALSE(ByteWriter(room).Write(uint16_t{1}).Write(uint16_t{2}).Write(uint8_t{3}));
    EXPECT_EQ(room[2], 0);
}

} // namespace
