#include "pei/lib/local_apic.h"

#include <gtest/gtest.h>

#include "standin/board/linux/hardware/hardware.h"

using namespace pei;

namespace {

class LocalApic : public testing::Test, public standin::Hardware {
public:
    static constexpr uint64_t kBase = 0x3FEE00000;

    LocalApic() { Msrs[0x1B] = kBase | 0x900; }

    CPUID_RESULT Cpuid(uint32_t leaf, uint32_t) override { return Leaves[leaf]; }

    // An interrupt is pending for two looks.
    uint64_t LoadMmio(uint64_t address, size_t) override
    {
        if (address != kBase + 0x300 || Pending == 0)
            return Registers[address - kBase];
        Pending--;
        return 1 << 12;
    }

    void StoreMmio(uint64_t address, size_t, uint64_t value) override
    {
        EXPECT_EQ(Pending, 0);
        Registers[address - kBase] = value;
        if (address == kBase + 0x300) {
            Sent.emplace_back(Registers[0x310], value);
            Pending = 2;
        }
    }

    std::map<uint32_t, CPUID_RESULT> Leaves;
    std::map<uint64_t, uint64_t> Registers;
    std::vector<std::pair<uint64_t, uint64_t>> Sent;
    int Pending = 0;
};

TEST_F(LocalApic, TheTimerIsProgrammed)
{
    Registers = {{0xF0, 0xFF}, {0x320, 0x100EE}};
    for (const auto& [divider, code] : {std::pair{1, 0xB}, {2, 0}, {16, 3}, {128, 0xA}, {0, 0xA}}) {
        StartApicTimer(divider, 1000, true, 5);
        EXPECT_EQ(Registers, (decltype(Registers){
                                 {0xF0, 0x1FF}, {0x320, 0x20005}, {0x380, 1000}, {0x3E0, code}}));
    }
    MaskApicTimer();
    EXPECT_EQ(Registers[0x320], 0x30005);
}

TEST_F(LocalApic, InterruptsWaitForEachOtherAndKeepTheDestination)
{
    Registers[0x310] = 0x09000000;
    Pending = 2;
    PostSmiToCpu(3);
    PostSmiToOthers();
    EXPECT_EQ(Sent, (decltype(Sent){{0x03000000, 0x4200}, {0, 0xC4200}}));
    EXPECT_EQ(Registers[0x310], 0x09000000);
}

TEST_F(LocalApic, OnlyAnIdAbove255ComesFromCpuid)
{
    Registers[0x20] = 0x07000000;
    Leaves = {{0, {.Eax = 0xB}}, {0xB, {.Ebx = 1, .Edx = 200}}};
    EXPECT_EQ(LocalApicId(), 7);
    Leaves[0xB].Edx = 300;
    EXPECT_EQ(LocalApicId(), 300);
}

} // namespace
