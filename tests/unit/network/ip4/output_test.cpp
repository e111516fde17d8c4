/*
 * Sends datagrams through the IPv4 driver over a simulated adapter and checks the frames, next
 * hops and statuses that result. A test prepares a request on an Ip4User, transmits it, then reads
 * the request's outcome or the frames gathered in nic. HopTo reduces a send to the address its
 * frame went to. Slow and HoldSends keep requests pending, so a test can act between the driver
 * accepting a request and finishing it.
 */
#include "tests/unit/network/ip4/ip4_test.h"

using Ip4Output = Ip4StaticTest;

TEST_F(Ip4Output, FragmentsLeaveLastFirstAndKeepOnlyCopiedOptions)
{
    Ip4User user = User();
    // The top bit of an option's type says whether every fragment carries it: 0x44 lacks the bit
    // and stays in the first fragment, 0x82 has it and is repeated.
    const Octets local = {0x44, 4, 5, 0};
    const Octets copied = {0x82, 3, 9};
    // The buffers hold 1 + 2000 + 1999 = 4000 bytes. Their borders, at 1 and 2001, lie inside the
    // first two fragments, which must therefore be gathered across buffers.
    auto& request =
        user.Prepare(kHost, {Pattern(1), Pattern(2000, 1), Pattern(1999, 2001)}, local + copied);
    ASSERT_EQ(user.Transmit(request), EFI_SUCCESS);
    EXPECT_EQ(request.Outcome(), EFI_SUCCESS);

    const auto piece = [](uint16_t field, Octets options, size_t offset, size_t size) -> Octets {
        // Fragment offsets count units of 8 bytes, so 1472 is sent as 184. The added zero pads 7
        // option bytes to 8, or 3 to 4, since a header is made of whole 4-byte words.
        return WIRE{.From = kGuest,
                    .To = kHost,
                    .Fragment = uint16_t(field | offset / 8),
                    .Options = options + Octets{0},
                    .Payload = Pattern(size, offset)};
    };
    // The first header takes 28 of the 1500 bytes and leaves 1472. Later headers take 24 and leave
    // 1476, which is rounded down to 1472, a multiple of 8.
    EXPECT_EQ(TakeSent(), (Datagrams{piece(0, copied, 2944, 1056), piece(kMf, copied, 1472, 1472),
                                     piece(kMf, local + copied, 0, 1472)}));

    user.Send(kHost, Pattern(1480));
    EXPECT_EQ(TakeSent().size(), 1);
    user.Send(kHost, Pattern(1481));
    EXPECT_EQ(TakeSent().size(), 2);
}

TEST_F(Ip4Output, BadRequestsAreRefused)
{
    Ip4User user = User();
    // In order: more than 40 bytes, a type without a length, a length below 2, a length past the
    // end, a record route too short for its pointer, a source route whose pointer lies past its
    // end, and a route area of 2 bytes that holds no whole address.
    for (const Octets& options : Datagrams{Octets(41, 1),
                                           {1, 0x44},
                                           {0x44, 1},
                                           {0x44, 9, 0, 0},
                                           {1, 7, 2},
                                           {0x83, 7, 8, 1, 2, 3, 4},
                                           {7, 5, 4, 0, 0}})
        EXPECT_EQ(user.Send(kHost, {1}, options), EFI_INVALID_PARAMETER);
    // 20 + 40 + 65476 is 65536, one more than the header's 16-bit total length can express.
    EXPECT_EQ(user.Send(kHost, Pattern(65476), Octets(40, 1)), EFI_BAD_BUFFER_SIZE);
    EXPECT_EQ(User({.DoNotFragment = true}).Send(kHost, Pattern(1481)), EFI_BAD_BUFFER_SIZE);

    auto& request = user.Prepare(kHost, {{1}});
    for (const auto& [source, gateway] :
         {std::pair{kGuest, kFarAway}, {kGuest, kGuest | ~kMask}, {Ip(224, 0, 0, 9), 0}}) {
        const EFI_IP4_OVERRIDE_DATA fields = {Ipv4Address(source), Ipv4Address(gateway)};
        request.Data.OverrideData = &fields;
        EXPECT_EQ(user.Transmit(request), EFI_INVALID_PARAMETER);
    }
    EXPECT_TRUE(nic.Sent.empty());
}

TEST_F(Ip4Output, RawHeadersAreCheckedAndKept)
{
    Ip4User user = User({.RawData = true});
    WIRE wire = {
        .From = kNeighbour, .To = kHost, .Id = 77, .Fragment = kDf, .Options = {1, 1, 1, 1}};
    const Octets whole = wire;
    EXPECT_EQ(user.Send(0, whole), EFI_SUCCESS);
    EXPECT_EQ(TakeSent(), Datagrams{whole});

    // The header is 24 bytes long with its options. A cut at 3 splits the fixed part and one at 22
    // splits the options; the first buffer must hold the whole header.
    for (const size_t split : {3, 22}) {
        const auto middle = whole.begin() + split;
        EXPECT_EQ(user.Transmit(user.Prepare(0, {{whole.begin(), middle}, {middle, whole.end()}})),
                  EFI_INVALID_PARAMETER);
    }
    EXPECT_EQ(user.Send(0, WIRE{}), EFI_INVALID_PARAMETER);
    wire.Options = {0x44, 0, 0, 0};
    EXPECT_EQ(user.Send(0, wire), EFI_INVALID_PARAMETER);
}

TEST_F(Ip4Output, TheLongestAndNewestRouteWins)
{
    Ip4User user = User();
    ASSERT_EQ(user.Route(false, Ip(10, 1, 0, 0), 16, kHost + 10), EFI_SUCCESS);
    ASSERT_EQ(user.Route(false, Ip(10, 0, 0, 0), 8, kHost + 11), EFI_SUCCESS);
    ASSERT_EQ(user.Route(false, Ip(10, 0, 0, 0), 8, kHost + 12), EFI_SUCCESS);
    EXPECT_EQ(user.Route(false, Ip(10, 9, 9, 9), 8, kHost + 12), EFI_ACCESS_DENIED);
    EXPECT_EQ(user.Route(false, 0, 0, kFarAway), EFI_INVALID_PARAMETER);

    EXPECT_EQ(HopTo(user, kFarAway), kHost + 10);
    EXPECT_EQ(HopTo(user, Ip(10, 2, 0, 1)), kHost + 12);
    EXPECT_EQ(HopTo(user, Ip(8, 8, 8, 8)), kHost);
    EXPECT_EQ(HopTo(user, kNeighbour), kNeighbour);
    EXPECT_EQ(HopTo(user, kGuest | ~kMask), kIpv4Broadcast);

    // Neither table's routes live on in the instance's cache.
    ASSERT_EQ(user.Route(true, Ip(10, 1, 0, 0), 16, kHost + 10), EFI_SUCCESS);
    EXPECT_EQ(HopTo(user, kFarAway), kHost + 12);
    ASSERT_EQ(Set(Ip4Config2DataTypeGateway, Addresses({kNeighbour})), EFI_SUCCESS);
    EXPECT_EQ(HopTo(user, Ip(8, 8, 8, 8)), kNeighbour);
    ASSERT_EQ(Set(Ip4Config2DataTypeGateway, {}), EFI_SUCCESS);
    EXPECT_EQ(user.Send(Ip(8, 8, 8, 8)), EFI_NOT_FOUND);
}

TEST_F(Ip4Output, OnlyTheGatewayInUseCanRedirect)
{
    Ip4User user = User();
    const auto redirect = [&](uint32_t sender, uint32_t gateway) {
        // An ICMP redirect for a host: the type and code, the proposed gateway, then the header of
        // the datagram that was redirected.
        nic.Inject(WIRE{.From = sender,
                        .Protocol = kProtocolIcmp,
                        .Payload = Summed(Octets{5, 1, 0, 0} + Addresses({gateway}) +
                                          WIRE{.From = kGuest, .To = kFarAway})});
        return HopTo(user, kFarAway);
    };
    ASSERT_EQ(HopTo(user, kFarAway), kHost);
    EXPECT_EQ(redirect(kNeighbour, kNeighbour), kHost);
    EXPECT_EQ(redirect(kHost, Ip(192, 168, 78, 1)), kHost);
    EXPECT_EQ(redirect(kHost, kNeighbour), kNeighbour);
}

TEST_F(Ip4Output, FramesShareOneResolutionAndItsOutcome)
{
    Ip4User user = User();
    nic.Slow = {kNeighbour};
    // The failed round comes first, so the second also shows that a failure is not remembered: the
    // next frames ask for the address again.
    for (const bool found : {false, true}) {
        auto& first = user.Prepare(kNeighbour, {{1}});
        auto& second = user.Prepare(kNeighbour, {{2}});
        user.Transmit(first);
        user.Transmit(second);
        EXPECT_EQ(user.Transmit(first), EFI_ACCESS_DENIED);
        EXPECT_EQ(nic.PendingResolutions(), 1);
        nic.Resolve(kNeighbour, found);
        EXPECT_EQ(first.Outcome(), found ? EFI_SUCCESS : EFI_NO_MAPPING);
        EXPECT_EQ(second.Outcome(), first.Outcome());
    }
    ASSERT_EQ(nic.Sent.size(), 2);
    EXPECT_EQ(nic.Sent[0].Data.back(), 1);
}

TEST_F(Ip4Output, AHostMaskFallsBackToTheGateway)
{
    // With a mask of 32 bits no neighbour shares the subnet, so a destination is first resolved
    // directly and the gateway is tried once that fails. The request ends only when both have
    // failed.
    Ip4User user = User(
        {.StationAddress = Ipv4Address(Ip(172, 16, 0, 5)), .SubnetMask = {255, 255, 255, 255}});
    ASSERT_EQ(user.Route(false, 0, 0, kNeighbour), EFI_SUCCESS);
    nic.Slow = {kFarAway, kNeighbour};
    auto& request = user.Prepare(kFarAway, {{1}});
    user.Transmit(request);
    nic.Resolve(kFarAway, false);
    nic.Resolve(kNeighbour, false);
    EXPECT_EQ(request.Outcome(), EFI_NO_MAPPING);

    nic.Slow = {kFarAway};
    EXPECT_EQ(HopTo(user, kFarAway), kNeighbour);
}

TEST_F(Ip4Output, StuckSendsEndByCancelByTimeAndWithTheirLink)
{
    // The timeout is in microseconds, so 2.5 seconds. The one second that passes in each round is
    // within it, and the 3.1 seconds of the second ending go beyond it.
    Ip4User user = User({.StationAddress = Ipv4Address(kGuest + 1),
                         .SubnetMask = Ipv4Address(kMask),
                         .TransmitTimeout = 2'500'000});
    nic.HoldSends = true;
    nic.Slow = {kNeighbour};
    // Resetting the instance has to come last, because nothing can be transmitted on it
    // afterwards.
    const std::function<void(Ip4User::REQUEST&)> endings[] = {
        [&](auto& request) { user.Child->Cancel(user.Child.Get(), &request.Token); },
        [&](auto&) { Advance(3100 * kTimerMillisecond); },
        [&](auto&) { user.Child->Configure(user.Child.Get(), nullptr); },
    };
    for (const auto& end : endings) {
        auto& held = user.Prepare(kHost, {Pattern(4000)});
        auto& unresolved = user.Prepare(kNeighbour, {Pattern(4000)});
        ASSERT_EQ(user.Transmit(held), EFI_SUCCESS);
        ASSERT_EQ(user.Transmit(unresolved), EFI_SUCCESS);
        Advance(kTimerSecond);
        for (auto* request : {&held, &unresolved}) {
            end(*request);
            EXPECT_EQ(request->Outcome(), EFI_ABORTED);
        }
        EXPECT_EQ(nic.PendingResolutions(), 0);
    }

    // The driver's own replies are still stuck when it is unloaded.
    for (const uint32_t asker : {kHost, kNeighbour})
        nic.Inject(
            WIRE{.From = asker, .Protocol = kProtocolIcmp, .Payload = {8, 0, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(nic.PendingResolutions(), 1);
}

TEST_F(Ip4Output, WithoutAnAddressOnlyBroadcastsLeave)
{
    Ip4User user(nic.Handle, {.DefaultProtocol = kProtocolUdp, .AcceptBroadcast = true});
    EXPECT_EQ(HopTo(user, kIpv4Broadcast), kIpv4Broadcast);
    auto& unicast = user.Prepare(kHost, {Pattern(4000)});
    EXPECT_EQ(user.Transmit(unicast), EFI_NO_MAPPING);
    // The refusal is told by the status alone; a token that was not accepted must not be
    // signalled.
    EXPECT_EQ(unicast.Signals, 0);

    nic.Inject(WIRE{.From = kFarAway, .To = kIpv4Broadcast});
    EXPECT_EQ(user.Drain().size(), 1);
}
