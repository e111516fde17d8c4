// The Transport and Ip6 images on a silent network: they give up, let go, and leak nothing.
#include <gtest/gtest.h>

#include "network/netlib/address.h"
#include "network/netlib/completion.h"
#include "network/netlib/service_child.h"
#include "tests/support/network/fake_nic.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/dhcp6.h"
#include "uefi/protocol/http.h"
#include "uefi/protocol/tcp.h"

namespace {

constexpr EFI_IPv4_ADDRESS kStation = {10, 0, 0, 2};
constexpr EFI_IPv4_ADDRESS kMask = {255, 255, 255, 0};

class TransportServices : public testing::Test, public Firmware {
protected:
    TransportServices()
    {
        for (const char* name : {"Network", "Ip4Driver", "Ip6", "Transport"})
            Load(name);
        Nic.emplace(*this);
        EXPECT_EQ(Nic->Connect(), EFI_SUCCESS);
    }

    // Makes a child of the protocol's service on the adapter and configures it. A failure at
    // either step is returned at once, and the child is then released by its owner.
    template <typename PROTOCOL>
    Result<ServiceChild<PROTOCOL>> Configured(const auto& config)
    {
        ServiceChild<PROTOCOL> child = TRY(ServiceChild<PROTOCOL>::Temporary(Nic->Handle()));
        TRY(child->Configure(child.Get(), &config));
        return child;
    }

    // One try of one second keeps the wait on the silent network short. The configuration points
    // at the local number, which lives until Start returns; without an event, Start waits for the
    // outcome itself.
    EFI_STATUS Lease4()
    {
        const uint32_t seconds = 1;
        const auto dhcp = TRY(Configured<EFI_DHCP4_PROTOCOL>(EFI_DHCP4_CONFIG_DATA{1, &seconds}));
        return dhcp->Start(dhcp.Get(), nullptr);
    }

    EFI_STATUS Lease6()
    {
        const EFI_DHCP6_RETRANSMISSION once = {.Irt = 1, .Mrc = 1};
        const auto dhcp = TRY(Configured<EFI_DHCP6_PROTOCOL>(EFI_DHCP6_CONFIG_DATA{
            .IaDescriptor = {EFI_DHCP6_IA_TYPE_NA}, .SolicitRetransmission = &once}));
        return dhcp->Start(dhcp.Get());
    }

    // The expected timeout is the result of the Request call itself and not the token's status.
    // The token, message and request are locals, so nothing may hold on to them after the return.
    EFI_STATUS Request()
    {
        EFI_HTTPv4_ACCESS_POINT point = {false, kStation, kMask};
        const auto http = TRY(Configured<EFI_HTTP_PROTOCOL>(
            EFI_HTTP_CONFIG_DATA{HttpVersion11, 50, false, {&point}}));
        Completion done;
        TRY(done.Create());
        EFI_HTTP_REQUEST_DATA request = {HttpMethodGet, u"http://10.0.0.1/"};
        EFI_HTTP_MESSAGE message = {{.Request = &request}};
        EFI_HTTP_TOKEN token = {done.Arm(), EFI_NOT_READY, &message};
        return http->Request(http.Get(), &token);
    }

    // Optional because the adapter can be set up just after the images are loaded.
    std::optional<FakeNic> Nic;
};

TEST_F(TransportServices, GiveUpEvenWhenCalledAtCallbackPriority)
{
    // At this priority, notifications of the same level are held back, so the services must make
    // progress and notice their deadlines without them.
    const RaisedTpl raised(TPL_CALLBACK);
    EXPECT_EQ(Lease4(), EFI_TIMEOUT);
    EXPECT_EQ(Lease6(), EFI_NO_RESPONSE);
    EXPECT_EQ(Request(), EFI_TIMEOUT);
    // Without a link the lease must fail for that reason and not by waiting for its timeout.
    Nic->LinkIsUp = false;
    EXPECT_EQ(Lease4(), EFI_NO_MEDIA);
}

TEST_F(TransportServices, LeakNothingWhenMemoryRunsOut)
{
    const auto tryAll = [this] {
        // Each request has to fail for the next to run, which the silent network ensures even when
        // no allocation fails.
        EXPECT_TRUE(IsError(Lease4()) && IsError(Lease6()) && IsError(Request()));
    };
    // Reconnecting drops what the running stack has gathered, so both counts are taken in the same
    // state. The run before the first count lets anything that is allocated once settle.
    const auto blocksOfAFreshStack = [this] {
        EXPECT_EQ(Nic->Disconnect(), EFI_SUCCESS);
        EXPECT_EQ(Nic->Connect(), EFI_SUCCESS);
        return HeapBlocks.size();
    };
    tryAll();
    const size_t before = blocksOfAFreshStack();
    Sweep(AllocationFault, tryAll);
    EXPECT_EQ(blocksOfAFreshStack(), before);
}

TEST_F(TransportServices, EndTheirConnectionsWhenTheAdapterGoes)
{
    // The child is made by hand and not destroyed here, because the service that owns it goes away
    // with the adapter.
    EFI_HANDLE child = *ServiceBindingCreateChild(Nic->Handle(), gTcp4ServiceBindingGuid);
    auto* tcp = ProtocolOn<EFI_TCP4_PROTOCOL>(child);
    const EFI_TCP4_CONFIG_DATA config = {0, 1, {false, kStation, kMask, 0, {10, 0, 0, 1}, 1, true}};
    ASSERT_EQ(tcp->Configure(tcp, &config), EFI_SUCCESS);
    Completion done;
    ASSERT_EQ(done.Create(), EFI_SUCCESS);
    EFI_TCP_COMPLETION_TOKEN token = {done.Arm(), EFI_NOT_READY};
    // Success means just that the attempt has begun; on this network no answer completes it.
    ASSERT_EQ(tcp->Connect(tcp, &token), EFI_SUCCESS);

    EXPECT_EQ(Nic->Disconnect(), EFI_SUCCESS);
    // Taking the adapter away must finish the pending token, so that nobody waits for it forever.
    EXPECT_TRUE(done.IsDone());
    EXPECT_EQ(token.Status, EFI_ABORTED);
    EXPECT_FALSE(HasProtocol(Nic->Handle(), gTcp4ServiceBindingGuid));
    // Lets five seconds of timers pass, so that one left running by the removed stack would show
    // itself.
    Advance(5 * kTimerSecond);
}

} // namespace
