/*
 * Drives the network drivers through the UEFI protocols they publish, with a fake card in place of
 * the wire. Frames are byte vectors joined with +, so a test queues literal bytes in Nic.Incoming
 * and compares what users receive, or what lands in Nic.Sent, byte for byte. The fixture loads the
 * drivers before it connects the card; an MNP_USER then opens and configures a child on a handle,
 * and Drain empties it. The ARP test also moves simulated time forward to reach timeouts and
 * replies.
 */
#include <gtest/gtest.h>

#include "network/netlib/completion.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/nic.h"
#include "network/netlib/service_child.h"
#include "tests/support/network/fake_nic.h"
#include "uefi/protocol/arp.h"
#include "uefi/protocol/managed_network.h"
#include "uefi/protocol/vlan_config.h"

namespace {

const Frame kOwnMac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
const Frame kPeerMac = {2, 0, 0, 0, 0, 1};
const Frame kEveryone(6, 0xFF);
const Frame kOwnIp = {10, 0, 0, 2};
const Frame kPeerIp = {10, 0, 0, 1};

Frame operator+(Frame a, const Frame& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Frame ArpStart(uint8_t operation)
{
    // EtherType 0x0806, then the fixed ARP fields: Ethernet (1), IPv4 (0x0800), address lengths 6
    // and 4, and the operation, 1 for a question or 2 for an answer. The sender's and target's
    // addresses must follow.
    return {8, 6, 0, 1, 8, 0, 6, 4, 0, operation};
}

struct MNP_USER {
    explicit MNP_USER(EFI_HANDLE handle)
        : Mnp(*ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL>::Temporary(handle))
    {
        // Broadcast, multicast and promiscuous reception stay false, so only IPv4 frames sent to
        // the card's own address may arrive.
        const EFI_MANAGED_NETWORK_CONFIG_DATA config = {.ProtocolTypeFilter = 0x0800,
                                                        .EnableUnicastReceive = true};
        Done.Create();
        EXPECT_EQ(Mnp->Configure(Mnp.Get(), &config), EFI_SUCCESS);
    }

    // The payloads that have come, each overwritten once it is read.
    Frame Drain()
    {
        Frame all;
        Mnp->Poll(Mnp.Get());
        for (EFI_MANAGED_NETWORK_COMPLETION_TOKEN token = {};;) {
            token.Event = Done.Arm();
            Mnp->Receive(Mnp.Get(), &token);
            // Cancel succeeds only while the token still waits, which means no frame was left for
            // it. Otherwise Receive has completed it and RxData can be read.
            if (Mnp->Cancel(Mnp.Get(), &token) == EFI_SUCCESS)
                return all;
            auto* data = static_cast<uint8_t*>(token.Packet.RxData->PacketData);
            // The copy comes before the overwrite: if two users shared one buffer, the second to
            // drain it would find 0xEE as its first byte.
            all.insert(all.end(), data, data + token.Packet.RxData->DataLength);
            *data = 0xEE;
            gBootServices->SignalEvent(token.Packet.RxData->RecycleEvent);
        }
    }

    Completion Done;
    ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL> Mnp;
};

class Link : public testing::Test, public Firmware {
protected:
    Link()
    {
        Load("Network");
        Nic.Connect();
    }

    static ServiceChild<EFI_ARP_PROTOCOL> OpenArp(EFI_HANDLE handle)
    {
        auto arp = *ServiceChild<EFI_ARP_PROTOCOL>::Temporary(handle);
        const EFI_ARP_CONFIG_DATA config = {0x0800, 4, kOwnIp.data()};
        EXPECT_EQ(arp->Configure(arp.Get(), &config), EFI_SUCCESS);
        return arp;
    }

    EFI_VLAN_CONFIG_PROTOCOL* Vlans() { return ProtocolOn<EFI_VLAN_CONFIG_PROTOCOL>(Nic.Handle()); }

    FakeNic Nic{*this};
};

TEST_F(Link, EachUserGetsItsOwnCopyOfWhatItAskedFor)
{
    MNP_USER first(Nic.Handle()), second(Nic.Handle());
    for (int round = 0; round < 3; round++) {
        const size_t blocks = HeapBlocks.size();
        // Only payloads 1 and 5 qualify. The others are a broadcast, a frame for another address,
        // EtherType 0x0801, a VLAN tag cut short, and a frame that ends after its first address.
        Nic.Incoming = {
            kOwnMac + kPeerMac + Frame{8, 0, 1},    kEveryone + kPeerMac + Frame{8, 0, 2},
            kPeerMac + kPeerMac + Frame{8, 0, 3},   kOwnMac + kPeerMac + Frame{8, 1, 4},
            kOwnMac + kPeerMac + Frame{0x81, 0, 0}, kOwnMac,
            kOwnMac + kPeerMac + Frame{8, 0, 5}};
        EXPECT_EQ(first.Drain(), (Frame{1, 5}));
        EXPECT_EQ(second.Drain(), (Frame{1, 5}));
        // The first round may leave buffers allocated for reuse; later rounds must end with as
        // many blocks as they began with.
        EXPECT_TRUE(round == 0 || HeapBlocks.size() == blocks);
    }
}

TEST_F(Link, AUserWhoNeverReadsStarvesNoOther)
{
    MNP_USER idle(Nic.Handle()), busy(Nic.Handle());
    for (int i = 0; i < 3000; i++) {
        Nic.Incoming.push_back(kOwnMac + kPeerMac + Frame{8, 0, 1});
        ASSERT_EQ(busy.Drain(), Frame{1});
    }
}

TEST_F(Link, ArpGivesUpThenResolvesAndAnswersOnce)
{
    const auto arp = OpenArp(Nic.Handle()), twin = OpenArp(Nic.Handle());
    Completion resolved;
    resolved.Create();
    Frame mac(6, 1);
    EXPECT_EQ(arp->Request(arp.Get(), kPeerIp.data(), nullptr, mac.data()), EFI_NOT_READY);
    EXPECT_EQ(arp->Request(arp.Get(), kPeerIp.data(), resolved.Arm(), mac.data()), EFI_NOT_READY);
    Advance(6 * kTimerSecond);
    EXPECT_TRUE(resolved.IsDone());
    // Frame(6) is six zero bytes, so giving up must overwrite the ones mac began with.
    EXPECT_EQ(mac, Frame(6));
    const Frame question =
        kEveryone + kOwnMac + ArpStart(1) + kOwnMac + kOwnIp + Frame(6) + kPeerIp;
    // Both requests ask for the same address and share one series of questions: four in all, not
    // four each.
    EXPECT_EQ(std::exchange(Nic.Sent, {}), std::vector(4, question));

    arp->Request(arp.Get(), kPeerIp.data(), resolved.Arm(), mac.data());
    // The peer's own question carries its address pair, and that alone must resolve the waiting
    // request.
    Nic.Incoming = {kEveryone + kPeerMac + ArpStart(1) + kPeerMac + kPeerIp + Frame(6) + kOwnIp};
    Advance(30 * kTimerMillisecond);
    EXPECT_TRUE(resolved.IsDone());
    EXPECT_EQ(mac, kPeerMac);
    const Frame answer = kPeerMac + kOwnMac + ArpStart(2) + kOwnMac + kOwnIp + kPeerMac + kPeerIp;
    EXPECT_EQ(Nic.Sent, (std::vector{question, answer}));
    // The twin never asked, yet finds the address at once, so the children share what was learned.
    // They also share kOwnIp, but just one answer went out.
    EXPECT_EQ(twin->Request(twin.Get(), kPeerIp.data(), nullptr, mac.data()), EFI_SUCCESS);
}

TEST_F(Link, AVlanIsKeptAndHasOnlyItsOwnFrames)
{
    ASSERT_EQ(Vlans()->Set(Vlans(), 100, 3), EFI_SUCCESS);
    ASSERT_EQ(Nic.Disconnect(), EFI_SUCCESS);
    Nic.Connect();
    EXPECT_FALSE(HasProtocol(Nic.Handle(), gManagedNetworkServiceBindingGuid));
    EFI_HANDLE child = VlanChildHandle(Nic.Handle(), 100);

    MNP_USER user(child);
    // Untagged and tagged 101 must be dropped. The last tag, 0xE0 100, has priority 7 and ID 100;
    // the ID alone decides.
    Nic.Incoming = {kOwnMac + kPeerMac + Frame{8, 0, 1},
                    kOwnMac + kPeerMac + Frame{0x81, 0, 0, 101, 8, 0, 2},
                    kOwnMac + kPeerMac + Frame{0x81, 0, 0xE0, 100, 8, 0, 3}};
    EXPECT_EQ(user.Drain(), Frame{3});

    const auto arp = OpenArp(child);
    Frame mac(6);
    arp->Request(arp.Get(), kPeerIp.data(), nullptr, mac.data());
    // Priority 3 and ID 100 make the tag 3 << 13 | 100 = 0x6064, placed before the ARP EtherType.
    EXPECT_EQ(Nic.Sent.at(0), kEveryone + kOwnMac + (Frame{0x81, 0, 0x60, 0x64}) + ArpStart(1) +
                                  kOwnMac + kOwnIp + Frame(6) + kPeerIp);
}

TEST_F(Link, AStartThatRunsOutOfMemoryLeavesNothingBehind)
{
    Vlans()->Set(Vlans(), 100, 3);
    Nic.Disconnect();
    // Counted after the VLAN is set and the card disconnected, so blocks that outlive a normal
    // disconnection are not taken for leaks.
    const size_t blocks = HeapBlocks.size();
    Sweep(AllocationFault, [this] {
        Nic.Connect();
        Nic.Disconnect();
    });
    Nic.Disconnect();
    EXPECT_EQ(HeapBlocks.size(), blocks);
}

TEST_F(Link, DeferredCallsRunByPriorityAndNeverBelowTheCallers)
{
    // Static because note must convert to a plain function pointer and so cannot capture a local.
    static std::vector<EFI_TPL> order;
    DEFERRED_CALL_PROTOCOL* calls = DeferredCalls();
    const auto note = [](void*) { order.push_back(CurrentTpl()); };
    for (int i = 0; i < 100; i++)
        calls->Queue(calls, TPL_CALLBACK, note, nullptr);
    calls->Queue(calls, TPL_NOTIFY, note, nullptr);
    {
        // At TPL_NOTIFY the hundred earlier calls must wait, and the one queued last runs alone.
        const RaisedTpl raised(TPL_NOTIFY);
        DispatchDeferredCalls();
    }
    EXPECT_EQ(std::exchange(order, {}), std::vector{TPL_NOTIFY});
    DispatchDeferredCalls();
    EXPECT_EQ(order, std::vector(100, TPL_CALLBACK));
}

} // namespace
