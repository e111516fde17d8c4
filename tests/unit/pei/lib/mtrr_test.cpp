#include "pei/lib/mtrr.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/arithmetic.h"
#include "standin/board/linux/hardware/hardware.h"

using namespace pei;
using enum CACHE_TYPE;

namespace {

constexpr uint64_t kSpace = 64 * kGiB;

class Mtrr : public testing::Test, public standin::Hardware {
public:
    Mtrr() { Reset(WriteBack, 8); }

    void Reset(CACHE_TYPE defaultType, uint8_t variableCount)
    {
        Msrs = {{0xFE, 0x100 | variableCount}, {0x2FF, 0xC00 | static_cast<uint64_t>(defaultType)}};
    }

    CPUID_RESULT Cpuid(uint32_t leaf, uint32_t) override { return Leaves[leaf]; }

    void SetMsr(uint32_t index, uint64_t value) override
    {
        const bool cachesOff = (ControlRegisters[CONTROL_REGISTER::Cr0] & 1 << 30) != 0;
        EXPECT_TRUE(cachesOff && !InterruptFlag);
        if (index != 0x2FF) {
            EXPECT_EQ(Msrs[0x2FF] & kMtrrsEnabled, 0);
            Written.push_back(index);
        }
        Msrs[index] = value;
    }

    // The processor's own rule above the first MiB; nothing where it leaves the result undefined.
    std::optional<CACHE_TYPE> TypeAt(uint64_t address)
    {
        std::set<CACHE_TYPE> types;
        for (uint32_t msr = 0x200; msr < 0x240; msr += 2) {
            const uint64_t mask = Msrs[msr + 1];
            if ((mask & 0x800) != 0 && ((address ^ Msrs[msr]) & mask) < EFI_PAGE_SIZE)
                types.insert(static_cast<CACHE_TYPE>(Msrs[msr] & 0xFF));
        }
        if (types.empty())
            return DefaultCacheType();
        if (types.size() == 1 || types.contains(Uncacheable) ||
            types == std::set{WriteThrough, WriteBack})
            return *types.begin();
        return std::nullopt;
    }

    size_t VariablesInUse()
    {
        const MTRR_STATE_RECORD state = ReadMtrrState();
        return std::count_if(state.Variables.begin(), state.Variables.end(),
                             [](const VARIABLE_MTRR& pair) { return pair.Mask != 0; });
    }

    std::map<uint32_t, CPUID_RESULT> Leaves = {{1, {.Edx = 1 << 12}}};
    std::vector<uint32_t> Written;
};

TEST_F(Mtrr, RandomRangesMatchTheProcessorsRule)
{
    constexpr CACHE_TYPE kTypes[] = {Uncacheable, WriteThrough, WriteBack, WriteCombining,
                                     WriteProtected};
    constexpr size_t kUnits = 64;
    std::mt19937 random(1);
    size_t applied = 0;
    size_t refused = 0;
    for (int round = 0; round < 400; round++) {
        const size_t typeCount = round % 2 == 0 ? 3 : 5;
        const uint64_t unit = kSpace / kUnits >> (random() % 8);
        std::vector<CACHE_TYPE> expected(kUnits + 1, kTypes[random() % typeCount]);
        Reset(expected[0], round % 4 < 2 ? 8 : 32);

        for (int change = 0; change < 8; change++) {
            const size_t first = random() % kUnits;
            const size_t count = 1 + random() % (kUnits - first);
            const CACHE_TYPE type = kTypes[random() % typeCount];
            const EFI_STATUS status = SetRangeCacheType(first * unit, count * unit, type);
            ASSERT_TRUE(status == EFI_SUCCESS || status == EFI_OUT_OF_RESOURCES);
            (status == EFI_SUCCESS ? applied : refused)++;
            if (status == EFI_SUCCESS)
                std::fill_n(&expected[first], count, type);
            for (size_t i = 0; i <= kUnits && i * unit < kSpace; i++) {
                ASSERT_EQ(TypeAt(std::max(i * unit, kMiB)), expected[i]) << round;
                ASSERT_EQ(TypeAt((i + 1) * unit - 1), expected[i]) << round;
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(applied, 4 * refused);
}

TEST_F(Mtrr, CarvingSavesRegisters)
{
    const struct {
        CACHE_TYPE Default;
        std::vector<MTRR_RANGE> Ranges;
        size_t Registers;
    } cases[] = {
        {WriteBack, {{2 * kGiB, 2 * kGiB, Uncacheable}}, 1},
        {WriteBack, {{3 * kGiB, 960 * kMiB, Uncacheable}}, 4},
        {Uncacheable, {{0, 2 * kGiB, WriteBack}}, 1},
        {Uncacheable, {{0, 4 * kGiB - 16 * kMiB, WriteBack}}, 2},
        {Uncacheable,
         {{0, 8 * kGiB, WriteBack},
          {2 * kGiB, 1023 * kMiB, WriteThrough},
          {3 * kGiB - kMiB, kMiB, Uncacheable}},
         3},
    };
    for (const auto& [defaultType, ranges, registers] : cases) {
        Reset(defaultType, 8);
        std::vector<uint8_t> buffer;
        MTRR_SCRATCH scratch;
        if (ApplyCacheTypeRanges(nullptr, scratch, ranges) == EFI_BUFFER_TOO_SMALL) {
            buffer.resize(scratch.NeededSize);
            scratch.Buffer = buffer;
        }
        EXPECT_EQ(ApplyCacheTypeRanges(nullptr, scratch, ranges), EFI_SUCCESS);
        EXPECT_EQ(VariablesInUse(), registers);
    }
}

TEST_F(Mtrr, OnlyChangedRegistersAreWritten)
{
    InterruptFlag = true;
    ControlRegisters[CONTROL_REGISTER::Cr4] = 0xA0;
    ASSERT_EQ(SetRangeCacheType(0xBC000, 0x5000, WriteProtected), EFI_SUCCESS);
    ASSERT_EQ(SetRangeCacheType(3 * kGiB, kGiB, Uncacheable), EFI_SUCCESS);
    ASSERT_EQ(SetRangeCacheType(kGiB, kGiB, WriteCombining), EFI_SUCCESS);
    EXPECT_EQ(Written, (std::vector<uint32_t>{0x259, 0x268, 0x200, 0x201, 0x202, 0x203}));
    EXPECT_EQ(Msrs[0x259], 0x0500000000000000);
    EXPECT_EQ(Msrs[0x268], 0x05);
    EXPECT_EQ(Msrs[0x2FF], 0xC06);
    EXPECT_TRUE(InterruptFlag);
    EXPECT_EQ(ControlRegisters[CONTROL_REGISTER::Cr0], 0);
    EXPECT_EQ(ControlRegisters[CONTROL_REGISTER::Cr4], 0xA0);

    CacheWriteBacks = 0;
    EXPECT_EQ(SetRangeCacheType(0xC0000, 0x1000, WriteProtected), EFI_SUCCESS);
    EXPECT_EQ(SetRangeCacheType(3 * kGiB, kMiB, Uncacheable), EFI_SUCCESS);
    EXPECT_EQ(CacheWriteBacks, 0);
}

TEST_F(Mtrr, ARefusalWritesNothing)
{
    const std::pair<MTRR_RANGE, EFI_STATUS> cases[] = {
        {{kGiB, 0, Uncacheable}, EFI_INVALID_PARAMETER},
        {{kGiB, kGiB, CACHE_TYPE{2}}, EFI_INVALID_PARAMETER},
        {{kGiB, 0x800, Uncacheable}, EFI_UNSUPPORTED},
        {{kSpace - kGiB, 2 * kGiB, Uncacheable}, EFI_UNSUPPORTED},
        {{kGiB, 0 - kMiB, Uncacheable}, EFI_UNSUPPORTED},
        {{0x1000, kGiB - 0x1000, WriteThrough}, EFI_UNSUPPORTED},
        {{1025 * kMiB, 3071 * kMiB, Uncacheable}, EFI_OUT_OF_RESOURCES},
    };
    for (const auto& [range, status] : cases)
        EXPECT_EQ(SetRangeCacheType(range.Base, range.Length, range.Type), status) << range.Length;
    EXPECT_TRUE(Written.empty());
}

TEST_F(Mtrr, ARecordIsEditedApartFromTheRegistersAndHoldsAtMost32Pairs)
{
    Reset(Uncacheable, 40);
    MTRR_STATE_RECORD record = {};
    ASSERT_EQ(SetRangeCacheType(0, kGiB, WriteBack, &record), EFI_SUCCESS);
    EXPECT_TRUE(Written.empty());
    EXPECT_EQ(record.DefType, 0xC00);

    WriteMtrrState(record);
    EXPECT_EQ(Written.size(), 11 + 2 * 32);
    EXPECT_EQ(TypeAt(kGiB - 1), WriteBack);
    EXPECT_EQ(ReadMtrrState(), record);
}

TEST_F(Mtrr, EncryptionKeysNarrowTheAddressSpace)
{
    Leaves.insert(
        {{0, {.Eax = 7}}, {7, {.Ecx = 1 << 13}}, {0x80000000, {0x80000008}}, {0x80000008, {46}}});
    Msrs[0x982] = uint64_t{6} << 32 | 2;
    ASSERT_EQ(SetRangeCacheType(kGiB, kGiB, Uncacheable), EFI_SUCCESS);
    EXPECT_EQ(Msrs[0x201], 0xFFC0000800);
}

TEST_F(Mtrr, ATrustDomainHasNone)
{
    Leaves[0] = {0x21, Signature("Genu"), Signature("ntel"), Signature("ineI")};
    Leaves[1].Ecx = 1U << 31;
    EXPECT_TRUE(MtrrsPresent());
    Leaves[0x21] = {0, Signature("Inte"), Signature("    "), Signature("lTDX")};
    EXPECT_EQ(SetRangeCacheType(kGiB, kGiB, Uncacheable), EFI_UNSUPPORTED);
}

} // namespace
