#include <random>

#include "network/netlib/deferred_call.h"
#include "network/netlib/fragments.h"
#include "tests/unit/network/ip4/ip4_test.h"
#include "uefi/protocol/ipsec2.h"

using Ip4Input = Ip4StaticTest;

static Octets Piece(uint16_t id, size_t first, size_t end, bool last = false)
{
    return WIRE{.Id = id,
                .Fragment = uint16_t((last ? 0 : kMf) | first / 8),
                .Payload = Pattern(end - first, first)};
}

static Octets Patched(Octets datagram, size_t offset, uint8_t value)
{
    datagram[10] = datagram[11] = 0;
    datagram[offset] = value;
    return datagram;
}

TEST_F(Ip4Input, OnlyWellFormedDatagramsForThisHostArrive)
{
    Ip4User user = User();
    const std::pair<Octets, bool> cases[] = {
        {Octets(WIRE{}) + Octets(23), true},
        {Patched(WIRE{}, 10, 0), true},
        {WIRE{.Options = {0x83, 7, 8, 1, 2, 3, 4, 0}}, true},
        {WIRE{.Options = {0x83, 7, 4, 1, 2, 3, 4, 0}}, false},
        {WIRE{.Options = {1, 1, 1, 7}, .Payload = {}}, false},
        {WIRE{.Options = {1, 1, 7, 2}, .Payload = {}}, false},
        {Patched(WIRE{}, 10, 1), false},
        {Patched(WIRE{}, 0, 0x65), false},
        {Patched(WIRE{}, 0, 0x44), false},
        {Patched(WIRE{}, 0, 0x4F), false},
        {Patched(WIRE{}, 3, 24), false},
        {Octets(19, 0x45), false},
        {WIRE{.To = kNeighbour}, false},
        {WIRE{.From = kGuest | ~kMask}, false},
    };
    for (const auto& [datagram, arrives] : cases) {
        nic.Inject(datagram);
        EXPECT_EQ(user.Drain(), (Datagrams(arrives, {1, 2, 3})))
            << testing::PrintToString(datagram);
    }
}

TEST_F(Ip4Input, EachInstanceGetsWhatItAskedFor)
{
    constexpr uint32_t kGroup = Ip(239, 1, 1, 1);
    Ip4User plain = User();
    Ip4User eager = User({.AcceptIcmpErrors = true, .AcceptBroadcast = true});
    Ip4User icmp = User({.DefaultProtocol = kProtocolIcmp});
    Ip4User deaf = User({.AcceptAnyProtocol = true, .ReceiveTimeout = UINT32_MAX});
    ASSERT_EQ(plain.Group(true, kGroup), EFI_SUCCESS);

    const auto unreachable = [](uint8_t protocol) {
        return WIRE{.Protocol = kProtocolIcmp,
                    .Payload = Summed(Octets{3, 3, 0, 0, 0, 0, 0, 0} + WIRE{.Protocol = protocol})};
    };
    const std::pair<WIRE, std::string> cases[] = {
        {{}, "1100"},
        {{.Protocol = kProtocolTcp}, "0000"},
        {{.To = kGuest | ~kMask}, "0100"},
        {{.To = kIpv4Broadcast}, "0100"},
        {{.To = kGroup}, "1000"},
        {unreachable(kProtocolUdp), "0110"},
        {unreachable(kProtocolTcp), "0010"},
        {{.Protocol = kProtocolIcmp, .Payload = Octets(8)}, "0010"},
    };
    for (const auto& [datagram, expected] : cases) {
        nic.Inject(datagram);
        std::string got;
        for (Ip4User* user : {&plain, &eager, &icmp, &deaf})
            got += std::to_string(user->Drain().size());
        EXPECT_EQ(got, expected);
    }

    nic.Inject(unreachable(kProtocolUdp));
    ASSERT_TRUE(eager.Borrow());
    EXPECT_EQ(eager.LastReceiveStatus(), EFI_ICMP_ERROR);
}

TEST_F(Ip4Input, ARawInstanceGetsTheHeaderAndOthersTheirOwnCopy)
{
    Ip4User before = User();
    Ip4User raw = User({.RawData = true});
    Ip4User after = User();
    for (const WIRE& wire : {WIRE{}, WIRE{.Options = {1, 1, 1, 1}}}) {
        nic.Inject(wire);
        EFI_IP4_RECEIVE_DATA* received = before.Borrow();
        EXPECT_EQ(Ipv4Value(received->Header->SourceAddress), kHost);
        EXPECT_EQ(received->OptionsLength, wire.Options.size());
        DataOf(received->FragmentTable[0])[0] = 99;
        EXPECT_EQ(raw.Drain(), Datagrams{wire});
        EXPECT_EQ(after.Drain(), Datagrams{wire.Payload});
    }
}

TEST_F(Ip4Input, PromiscuousModeLastsWhileSomeoneWantsIt)
{
    {
        Ip4User sniffer = User({.AcceptPromiscuous = true});
        EXPECT_TRUE(nic.Config.EnablePromiscuousReceive);
        nic.Inject(WIRE{.To = kNeighbour, .Protocol = kProtocolTcp});
        EXPECT_EQ(sniffer.Drain().size(), 1);
    }
    EXPECT_FALSE(nic.Config.EnablePromiscuousReceive);
}

TEST_F(Ip4Input, BuffersGoBackByTimeAndAfterTheirInstance)
{
    EFI_IP4_RECEIVE_DATA* borrowed = nullptr;
    {
        Ip4User user = User({.ReceiveTimeout = 1'500'000});
        nic.Inject(WIRE{});
        Advance(2100 * kTimerMillisecond);
        EXPECT_EQ(nic.BuffersOut(), 0);
        nic.Inject(WIRE{});
        nic.Inject(WIRE{});
        borrowed = user.Borrow();
    }
    EXPECT_EQ(nic.BuffersOut(), 1);
    gBootServices->SignalEvent(borrowed->RecycleSignal);
    EXPECT_EQ(nic.BuffersOut(), 0);
}

TEST_F(Ip4Input, SteadyTrafficAllocatesNothing)
{
    Ip4User user = User();
    auto& acknowledgement = user.Prepare(kHost, {Pattern(20)});
    for (const size_t allowed : {SIZE_MAX, size_t{0}}) {
        AllocationFault.After(allowed);
        for (int frame = 0; frame < 10; frame++)
            nic.Inject(WIRE{.Payload = Pattern(1480)});
        EXPECT_EQ(user.Drain().size(), 10);
        EXPECT_EQ(user.Transmit(acknowledgement), EFI_SUCCESS);
    }
    EXPECT_FALSE(AllocationFault.HasStruck());
    AllocationFault.Never();
}

TEST_F(Ip4Input, ReceivingResumesAfterAnErrorAndSurvivesABurst)
{
    nic.FailReceive(EFI_OUT_OF_RESOURCES);
    constexpr size_t kBurst = 30000;
    for (size_t count = 0; count < kBurst; count++)
        nic.Inject(WIRE{.Protocol = kProtocolIcmp, .Payload = {8, 0, 0, 0, 0, 0, 0, 0}});
    Advance(kTimerSecond);
    EXPECT_EQ(nic.Sent.size(), kBurst);
}

TEST_F(Ip4Input, AUserMayDestroyItsChildFromACompletion)
{
    struct LEAVER {
        Ip4User User;
        void Leave() { User.Child.Destroy(); }
    };
    for (const bool cancelled : {false, true}) {
        LEAVER leaver = {
            User({.StationAddress = Ipv4Address(kNeighbour), .SubnetMask = Ipv4Address(kMask)})};
        const Event done = *Event::OnSignal(Deferring<&LEAVER::Leave>(leaver));
        EFI_IP4_COMPLETION_TOKEN token = {done.Get()};
        EFI_IP4_PROTOCOL* ip = leaver.User.Child.Get();
        ASSERT_EQ(ip->Receive(ip, &token), EFI_SUCCESS);
        if (cancelled)
            ip->Configure(ip, nullptr);
        else
            nic.Inject(WIRE{.To = kNeighbour});
        EXPECT_FALSE(leaver.User.Child);
        EXPECT_EQ(nic.Arp.Children.size(), 1);
    }
}

TEST_F(Ip4Input, OverlappingFragmentsReassembleInAnyOrder)
{
    Ip4User user = User();
    std::mt19937 random(1);
    for (uint16_t id = 0; id < 50; id++) {
        Datagrams pieces = {Piece(id, 8000, 8003, true)};
        for (size_t first = 0; first < 8000; first += 400)
            pieces.push_back(Piece(id, first, std::min(first + 400 + random() % 100 * 8, 8000ul)));
        std::shuffle(pieces.begin(), pieces.end(), random);
        for (const Octets& piece : pieces)
            nic.Inject(piece);
        EXPECT_EQ(user.Drain(), Datagrams{Pattern(8003)});
    }
}

TEST_F(Ip4Input, HostileFragmentsMakeNoDatagram)
{
    Ip4User user = User();
    const Datagrams cases[] = {
        {Piece(1, 16, 24), Piece(1, 8, 16, true)},
        {Piece(2, 0, 9), Piece(2, 8, 16, true)},
        {Patched(Piece(3, 0, 8), 6, (kDf | kMf) >> 8), Piece(3, 8, 16, true)},
        {Piece(4, 0, 65000), Piece(4, 65000, 65536, true)},
        {Piece(5, 0, 0), Piece(5, 8, 16, true)},
    };
    for (const Datagrams& pieces : cases) {
        for (const Octets& piece : pieces)
            nic.Inject(piece);
        EXPECT_EQ(user.Drain().size(), 0);
    }

    nic.Inject(Piece(6, 0, 8));
    Advance(121 * kTimerSecond);
    nic.Inject(Piece(6, 8, 16, true));
    EXPECT_EQ(user.Drain().size(), 0);
}

TEST_F(Ip4Input, AFloodOfFragmentsHoldsLittleAndBlocksNothing)
{
    Ip4User user = User();
    const size_t before = HeapBlocks.size();
    for (uint16_t count = 0; count < 4000; count++) {
        nic.Inject(Piece(count + 2, 0, 8));
        nic.Inject(Piece(0, count * 16, count * 16 + 8));
    }
    for (uint16_t count = 0; count < 4000; count++)
        nic.Inject(Piece(0, count * 16, count * 16 + 8));
    EXPECT_LT(HeapBlocks.size() - before, 1500);
    EXPECT_EQ(nic.BuffersOut(), 0);

    nic.Inject(Piece(1, 8, 16, true));
    nic.Inject(Piece(1, 0, 8));
    EXPECT_EQ(user.Drain(), Datagrams{Pattern(16)});
}

TEST_F(Ip4Input, EchoesAreAnsweredUnlessDamaged)
{
    const Octets body = Octets{0, 0, 0, 1, 2, 3, 4} + Pattern(33);
    nic.Inject(WIRE{.Protocol = kProtocolIcmp, .Payload = Summed(Octets{8} + body) + Octets{1}});
    nic.Inject(WIRE{.To = kGuest | ~kMask, .Protocol = kProtocolIcmp, .Payload = Octets{8} + body});
    const WIRE reply = {.From = kGuest,
                        .To = kHost,
                        .Protocol = kProtocolIcmp,
                        .Payload = Summed(Octets{0} + body)};
    EXPECT_EQ(TakeSent(), Datagrams{reply});
}

// The types an instance is told of are the ones that input takes.
TEST_F(Ip4Input, ModeDataListsTheIcmpTypesTaken)
{
    Ip4User user = User();
    EFI_IP4_MODE_DATA mode = {};
    ASSERT_EQ(user.Child->GetModeData(user.Child.Get(), &mode, nullptr, nullptr), EFI_SUCCESS);
    std::vector<std::pair<int, int>> listed;
    for (const EFI_IP4_ICMP_TYPE& type : std::span(mode.IcmpTypeList, mode.IcmpTypeCount))
        listed.emplace_back(type.Type, type.Code);
    std::vector<std::pair<int, int>> expected = {{0, 0}};
    for (int code = 0; code <= 12; code++)
        expected.emplace_back(3, code);
    expected.emplace_back(4, 0);
    for (int code = 0; code <= 3; code++)
        expected.emplace_back(5, code);
    expected.insert(expected.end(), {{8, 0}, {11, 0}, {11, 1}, {12, 0}});
    EXPECT_EQ(listed, expected);
}

class Ip4Groups : public Ip4StaticTest {
protected:
    static constexpr uint32_t kGroup = Ip(239, 1, 1, 1);

    void Hear(uint8_t type, uint8_t responseTime, uint32_t group)
    {
        nic.Inject(WIRE{.To = Ip(224, 0, 0, 1),
                        .Protocol = kProtocolIgmp,
                        .Payload = Summed(Octets{type, responseTime, 0, 0} + Addresses({group}))});
    }

    // The types of the messages that leave within so many seconds.
    Octets Said(uint64_t seconds = 0)
    {
        Advance(seconds * kTimerSecond + kTimerMillisecond);
        Octets types;
        for (const Octets& message : TakeSent())
            types.push_back(message.at(24));
        return types;
    }
};

TEST_F(Ip4Groups, TheFirstToJoinReportsAndTheLastLeaves)
{
    Ip4User first = User();
    {
        Ip4User second = User();
        ASSERT_EQ(first.Group(true, kGroup), EFI_SUCCESS);
        ASSERT_EQ(second.Group(true, kGroup), EFI_SUCCESS);
        const WIRE report = {.From = kGuest,
                             .To = kGroup,
                             .Protocol = kProtocolIgmp,
                             .Ttl = 1,
                             .Options = {0x94, 4, 0, 0},
                             .Payload = Summed(Octets{0x16, 0, 0, 0} + Addresses({kGroup}))};
        EXPECT_EQ(TakeSent(), Datagrams{report});
        EXPECT_EQ(Said(9), Octets{});
        EXPECT_EQ(Said(1), Octets{0x16});

        EXPECT_EQ(first.Group(true, kGroup), EFI_ALREADY_STARTED);
        EXPECT_EQ(first.Group(false, kGroup), EFI_SUCCESS);
        EXPECT_EQ(first.Group(false, kGroup), EFI_NOT_FOUND);
        EXPECT_TRUE(nic.Groups.contains(kGroup));
    }
    EXPECT_EQ(Said(), Octets{0x17});
    EXPECT_FALSE(nic.Groups.contains(kGroup));
}

TEST_F(Ip4Groups, QueriesAreAnsweredInTheirVersionUnlessAnotherMemberDoes)
{
    Ip4User user = User();
    user.Group(true, kGroup);
    Said(10);

    Hear(0x11, 35, kGroup);
    EXPECT_EQ(Said(2), Octets{});
    EXPECT_EQ(Said(1), Octets{0x16});
    Hear(0x11, 5, kGroup);
    Hear(0x16, 0, kGroup);
    EXPECT_EQ(Said(2), Octets{});

    Hear(0x11, 0, 0);
    EXPECT_EQ(Said(10), (Octets{0x12, 0x12}));
    user.Group(false, kGroup);
    EXPECT_EQ(Said(), Octets{});
}

// Wraps UDP in protocol 50 behind one byte, which on input picks transport (0), tunnel (1) or drop.
class Ip4Ipsec : public Ip4StaticTest {
protected:
    Ip4Ipsec()
    {
        EFI_HANDLE handle = nullptr;
        InstallProtocols(handle, {&ipsec});
    }

    EFI_STATUS Process(EFI_HANDLE, uint8_t, void* header, uint8_t* protocol, void**, uint32_t*,
                       EFI_FRAGMENT_DATA** table, uint32_t* count, EFI_IPSEC_TRAFFIC_DIR direction,
                       EFI_EVENT* recycle)
    {
        const MutableBytes given = DataOf(**table);
        if (direction == EfiIPsecOutBound) {
            made = Octets{0} + Octets(given.begin(), given.end());
            *protocol = 50;
        } else {
            TRY(Require(given[0] <= 1, EFI_ACCESS_DENIED));
            made.assign(given.begin() + 1, given.end());
            *protocol = kProtocolUdp;
            ClearBytes(header, given[0] * sizeof(EFI_IP4_HEADER));
        }
        row = {static_cast<uint32_t>(made.size()), made.data()};
        *table = &row;
        *count = 1;
        *recycle = recycled.Get();
        return EFI_SUCCESS;
    }

    EFI_IPSEC2_PROTOCOL ipsec = {Forward<&Ip4Ipsec::ipsec, &Ip4Ipsec::Process>};
    Event recycled = *Event::Create(0);
    Octets made;
    EFI_FRAGMENT_DATA row;
};

TEST_F(Ip4Ipsec, ItSeesBothDirectionsWhileItIsEnabled)
{
    Ip4User user = User();
    nic.HoldSends = true;
    user.Send(kHost);
    const WIRE wrapped = {.From = kGuest, .To = kHost, .Protocol = 50, .Payload = {0, 1, 2, 3}};
    EXPECT_EQ(TakeSent(), Datagrams{wrapped});
    EXPECT_FALSE(recycled.IsSignalled());
    user.Child->Cancel(user.Child.Get(), nullptr);
    EXPECT_TRUE(recycled.IsSignalled());
    EXPECT_EQ(User({.DoNotFragment = true}).Send(kHost, Pattern(1427)), EFI_BAD_BUFFER_SIZE);

    for (const Octets& payload : Datagrams{{0, 7}, Octets{1} + WIRE{}, {1, 0x45}, {2, 7}})
        nic.Inject(WIRE{.Protocol = 50, .Payload = payload});
    EXPECT_EQ(user.Drain(), (Datagrams{{7}, {1, 2, 3}}));
    EXPECT_TRUE(recycled.IsSignalled());

    ipsec.DisabledFlag = true;
    user.Send(kHost, Pattern(1480));
    EXPECT_EQ(TakeSent().size(), 1);
}
