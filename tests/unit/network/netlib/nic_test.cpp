#include "network/netlib/nic.h"

#include <gtest/gtest.h>

#include "network/netlib/address.h"
#include "tests/support/fake_firmware.h"
#include "uefi/protocol/adapter_information.h"

namespace {

TEST(Addresses, MasksHostsAndPrefixes)
{
    EXPECT_EQ(std::tuple(MaskToPrefixLength(0), MaskToPrefixLength(0xFFFFFF00),
                         MaskToPrefixLength(0xFF00FF00)),
              std::tuple(0, 24, 33));
    EXPECT_FALSE(Ipv4HostAddressValid(0x0A000000, 0xFF000000) ||
                 Ipv4HostAddressValid(0x0A000003, 0xFFFFFFFC));
    EXPECT_TRUE(Ipv4HostAddressValid(0x0A000001, 0xFFFFFFFE) &&
                Ipv4HostAddressValid(0x01000300, 0xFF00FF00));
    EXPECT_TRUE(Ip6PrefixEqual({0xFE, 0x80}, {0xFE, 0x8F}, 12));
    EXPECT_FALSE(Ip6PrefixEqual({0xFE, 0x80}, {0xFE, 0x8F}, 13) || Ip6PrefixEqual({}, {}, 129));
}

std::string gCalls;
EFI_SIMPLE_NETWORK_MODE gMode = {.MediaPresentSupported = true};
std::vector<EFI_STATUS> gReportedStates;

template <char Letter, typename... ARGUMENTS>
EFI_STATUS Note(ARGUMENTS...)
{
    gCalls += Letter;
    gMode.MediaPresent |= Letter == 'I';
    return EFI_SUCCESS;
}

EFI_STATUS ReportState(EFI_ADAPTER_INFORMATION_PROTOCOL*, const EFI_GUID*, void** block,
                       size_t* size)
{
    TRY(Require(!gReportedStates.empty(), EFI_UNSUPPORTED));
    *block = PoolDup(*size = sizeof(EFI_STATUS), &gReportedStates.front());
    gReportedStates.erase(gReportedStates.begin());
    return EFI_SUCCESS;
}

class Media : public testing::Test, public FakeFirmware {
protected:
    void SetUp() override
    {
        static EFI_ADAPTER_INFORMATION_PROTOCOL adapter = {.GetInformation = ReportState};
        static EFI_SIMPLE_NETWORK_PROTOCOL snp = {.Start = Note<'S'>,
                                                  .Stop = Note<'s'>,
                                                  .Initialize = Note<'I'>,
                                                  .Shutdown = Note<'i'>,
                                                  .ReceiveFilters = Note<'F'>,
                                                  .GetStatus = Note<'?'>,
                                                  .Mode = &gMode};
        BootServices.HandleProtocol = [](EFI_HANDLE, const EFI_GUID* guid, void** found) {
            *found = *guid == snp.kGuid ? static_cast<void*>(&snp) : &adapter;
            return EFI_SUCCESS;
        };
        BootServices.CreateEvent = Note<'c'>;
        BootServices.SetTimer = Note<'t'>;
        BootServices.CheckEvent = Note<'w'>;
    }
};

TEST_F(Media, AnAdapterWithoutALinkIsMadeToLookAgainAndLeftAsItWas)
{
    const std::pair<EFI_SIMPLE_NETWORK_STATE, const char*> cases[] = {
        {EfiSimpleNetworkStopped, "SIis"},
        {EfiSimpleNetworkStarted, "Ii"},
        {EfiSimpleNetworkInitialized, "?isSIF"}};
    for (const auto& [state, calls] : cases) {
        gCalls.clear();
        gMode.State = state;
        gMode.MediaPresent = false;
        EXPECT_EQ(*DetectMediaStateTimed(this, 0), MEDIA_STATE::Present);
        EXPECT_EQ(gCalls, calls);
    }
}

TEST_F(Media, AnAdapterThatIsStillDetectingIsWaitedFor)
{
    constexpr uint64_t kTwoRounds = 2000000;
    gReportedStates = {EFI_NOT_READY, EFI_NOT_READY, EFI_NOT_READY,
                       EFI_NOT_READY, EFI_NOT_READY, EFI_NO_MEDIA};
    EXPECT_EQ(*DetectMediaStateTimed(this, 0), MEDIA_STATE::StillDetecting);
    EXPECT_EQ(DetectMediaStateTimed(this, kTwoRounds).Status(), EFI_TIMEOUT);
    EXPECT_EQ(*DetectMediaStateTimed(this, kTwoRounds), MEDIA_STATE::Absent);
}

} // namespace
