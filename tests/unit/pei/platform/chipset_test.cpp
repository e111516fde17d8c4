// The chipsets that QEMU cannot be; tests/system/test_pei.py has the two that it can.
#include "pei/platform/chipset.h"

#include <gtest/gtest.h>

#include "base/hob.h"
#include "tests/support/pei/pei_machine.h"

namespace {

uint16_t gPublishedPmBase;

class Chipset : public testing::Test, public PeiMachine {
public:
    static constexpr uint32_t kPmFunction = 0x80000B00;

    uint32_t ReadPort(uint16_t port, size_t size) override
    {
        if (port == 0xCF8)
            return Address;
        return IsDataPort(port) ? Config[Address] >> 8 * (port % 4)
                                : Hardware::ReadPort(port, size);
    }

    void WritePort(uint16_t port, size_t size, uint32_t value) override
    {
        if (port == 0xCF8)
            Address = value;
        else if (IsDataPort(port))
            CopyBytes(MutableBytesOf(Config[Address]).subspan(port % 4), BytesAt(&value, size));
    }

    static bool IsDataPort(uint16_t port) { return port / 4 == 0xCFC / 4; }

    void Finish(uint16_t hostBridge, uint32_t pmBase, uint32_t pmEnable)
    {
        PCD_ACCESS_PPI settings = {};
        settings.Set16 = [](size_t, uint16_t value) {
            gPublishedPmBase = value;
            return EFI_SUCCESS;
        };
        gPublishedPmBase = 0;
        Config = {{kPmFunction + 0x40, pmBase}, {kPmFunction + 0x80, pmEnable}};
        Address = 0x1234;
        EXPECT_EQ(platform::FinishChipsetSetup({.Settings = settings, .HostBridgeId = hostBridge}),
                  EFI_SUCCESS);
        EXPECT_EQ(Address, 0x1234);
    }

    uint32_t Address = 0;
    std::map<uint32_t, uint32_t> Config;
};

TEST_F(Chipset, PowerManagementIsEnabledOnlyWhereItIsKnownAndOff)
{
    EXPECT_TRUE(Boot(Volume({MemoryPeim()}), [&] {
        for (const uint16_t hostBridge : {0x1275, 0x7432}) {
            Finish(hostBridge, 0x4001, 0x10);
            EXPECT_EQ(Config, (decltype(Config){{kPmFunction + 4, 1},
                                                {kPmFunction + 0x40, 0xB001},
                                                {kPmFunction + 0x80, 0x11}}));
            EXPECT_EQ(gPublishedPmBase, 0xB000);
        }
        Finish(0x1275, 0x4001, 1);
        EXPECT_EQ(Config[kPmFunction + 0x40], 0x4001);

        Finish(0x1111, 0x4001, 0);
        EXPECT_EQ(Config,
                  (decltype(Config){{kPmFunction + 0x40, 0x4001}, {kPmFunction + 0x80, 0}}));
        EXPECT_EQ(gPublishedPmBase, 0);
    }));
}

} // namespace
