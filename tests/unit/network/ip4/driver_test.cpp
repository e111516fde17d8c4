#include <gtest/gtest.h>

#include "tests/support/firmware/firmware.h"
#include "tests/support/ip4/scripted_adapter.h"
#include "uefi/protocol/ipsec2.h"

namespace {

class Ip4Driver : public testing::Test, public Firmware {};

// Every completion of the driver is finished through deferred calls, so it cannot do without them.
// Once unloaded, its code is gone, and so must be its watch for IPsec.
TEST_F(Ip4Driver, ItNeedsDeferredCallsAndLeavesNoWatchBehind)
{
    EXPECT_EQ(Start("Ip4Driver").Status(), EFI_NOT_FOUND);
    InstallNetworkBasics();
    const Result<EFI_HANDLE> driver = Start("Ip4Driver");
    ASSERT_TRUE(driver);
    EXPECT_EQ(gBootServices->UnloadImage(*driver), EFI_SUCCESS);

    EFI_IPSEC2_PROTOCOL ipsec = {};
    EFI_HANDLE handle = nullptr;
    EXPECT_EQ(InstallProtocols(handle, {&ipsec}), EFI_SUCCESS);
}

} // namespace
