#include "base/dxe/variable.h"
#include "tests/unit/network/ip4/ip4_test.h"
#include "uefi/protocol/component_name.h"

namespace {

constexpr char16_t kVariable[] = u"525400123456";
constexpr auto kPolicy = Ip4Config2DataTypePolicy;
constexpr auto kManual = Ip4Config2DataTypeManualAddress;
constexpr auto kGateway = Ip4Config2DataTypeGateway;
constexpr auto kDns = Ip4Config2DataTypeDnsServer;

const Octets kStatic = {0, 0, 0, 0};
const Octets kDhcp = {1, 0, 0, 0};
const Octets kDefaults = {0xE9, 0xFF, 1, 0, 0x10, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

Octets Stored()
{
    const auto variable = ReadVariableAlloc(kVariable, gIp4Config2ProtocolGuid).ValueOr({});
    return {variable.begin(), variable.end()};
}

Octets Record(uint8_t count, uint8_t offset, uint8_t size, uint8_t type, const Octets& data)
{
    return Summed(Octets{0, 0, count, 0, offset, 0, 0, 0, size, 0, 0, 0, type, 0, 0, 0} + data, 0);
}

Octets StationWith(uint32_t address)
{
    const uint32_t network = address & kMask;
    return Addresses({address, kMask, network, kMask, 0, 0, 0, network + 1});
}

using Ip4Config = Ip4Test;

TEST_F(Ip4Config, ADamagedVariableGivesWayToTheDefaults)
{
    EXPECT_EQ(Stored(), kDefaults);
    const Octets damaged[] = {
        Record(1, 16, 4, kPolicy, kDhcp) + Octets{1},
        {0xFF, 0xFF},
        Record(200, 16, 4, kPolicy, kDhcp),
        Record(1, 18, 4, kPolicy, kDhcp),
        Record(1, 16, 2, kPolicy, kDhcp),
        Record(1, 16, 4, 9, kDhcp),
        Record(1, 16, 4, kPolicy, {2, 0, 0, 0}),
        Record(1, 16, 8, kManual, Addresses({kGuest, 0xFF00FF00})),
        Record(1, 16, 8, kGateway, Addresses({kHost, kHost})),
        Record(1, 16, 4, kDns, Addresses({0})),
    };
    for (const Octets& variable : damaged) {
        WriteVariable(kVariable, gIp4Config2ProtocolGuid, kNonVolatileBootOnly, variable);
        Restart();
        EXPECT_EQ(Stored(), kDefaults) << testing::PrintToString(variable);
    }
}

TEST_F(Ip4Config, StaticSettingsSurviveARestartAndEveryRefusal)
{
    SetStatic();
    ASSERT_EQ(Set(kDns, Addresses({kFarAway, kHost})), EFI_SUCCESS);
    const std::tuple<EFI_IP4_CONFIG2_DATA_TYPE, Octets, EFI_STATUS> refusals[] = {
        {Ip4Config2DataTypeInterfaceInfo, {1}, EFI_WRITE_PROTECTED},
        {Ip4Config2DataTypeMaximum, {1}, EFI_UNSUPPORTED},
        {kPolicy, {}, EFI_BAD_BUFFER_SIZE},
        {kPolicy, {2, 0, 0, 0}, EFI_INVALID_PARAMETER},
        {kManual, Addresses({kGuest}), EFI_BAD_BUFFER_SIZE},
        {kManual, Addresses({kGuest & kMask, kMask}), EFI_INVALID_PARAMETER},
        {kGateway, Addresses({kNeighbour, kNeighbour}), EFI_INVALID_PARAMETER},
        {kGateway, Addresses({kGuest | ~kMask}), EFI_INVALID_PARAMETER},
        {kDns, Addresses({kHost, kIpv4Broadcast}), EFI_INVALID_PARAMETER},
    };
    for (const auto& [type, value, status] : refusals)
        EXPECT_EQ(Set(type, value), status);
    EXPECT_EQ(Station(), StationWith(kGuest));

    Restart();
    EXPECT_EQ(Station(), StationWith(kGuest));
    EXPECT_EQ(Get(kDns), Addresses({kFarAway, kHost}));
    const Octets stored = Stored();
    EXPECT_EQ(Octets(stored.begin() + 4 + 4 * 12, stored.end()),
              Addresses({kFarAway, kHost, kHost, kGuest, kMask}) + kStatic);
}

TEST_F(Ip4Config, ADefaultAddressUserStartsDhcpAndGetsItsLease)
{
    Ip4User user = User();
    EXPECT_EQ(user.Configured, EFI_NO_MAPPING);
    EXPECT_EQ(user.Send(kHost), EFI_NO_MAPPING);
    EXPECT_EQ(Set(kManual, Addresses({kGuest, kMask})), EFI_WRITE_PROTECTED);

    nic.OfferDhcp();
    ASSERT_TRUE(nic.IsDiscovering());
    EXPECT_EQ(nic.DhcpRequestOption, (Octets{55, 3, 1, 3, 6}));
    nic.EndDhcp(kGuest);
    EXPECT_EQ(Station(), StationWith(kGuest));
    EXPECT_EQ(Get(kDns), Addresses({Ip(192, 168, 77, 53)}));
    EXPECT_EQ(HopTo(user, kFarAway), kHost);

    // On another network the user moves along.
    for (const bool present : {false, true}) {
        nic.Mode.MediaPresent = present;
        Advance(600 * kTimerMillisecond);
    }
    ASSERT_TRUE(nic.IsDiscovering());
    nic.EndDhcp(Ip(172, 16, 0, 5));
    EXPECT_EQ(HopTo(user, kFarAway), Ip(172, 16, 0, 1));
    nic.Inject(WIRE{.To = Ip(172, 16, 0, 5)});
    EXPECT_EQ(user.Drain().size(), 1);
}

TEST_F(Ip4Config, DhcpIsRepeatedOnlyWhileItHasNotSucceeded)
{
    nic.OfferDhcp();
    Set(kPolicy, kDhcp);
    Restart();
    nic.EndDhcp(kGuest);

    const Event told = *Event::Create(0);
    ASSERT_EQ(Config2()->RegisterDataNotify(Config2(), kPolicy, told.Get()), EFI_SUCCESS);
    EXPECT_EQ(Set(kPolicy, kDhcp), EFI_SUCCESS);
    EXPECT_TRUE(told.IsSignalled());
    EXPECT_FALSE(nic.IsDiscovering());
    EXPECT_EQ(Stored(), Record(1, 16, 4, kPolicy, kDhcp));

    Set(kPolicy, kStatic);
    EXPECT_EQ(Station(), Addresses({0, 0}));
    EXPECT_EQ(Get(kDns), Octets());
    Set(kPolicy, kDhcp);
    nic.EndDhcp(0);
    Set(kPolicy, kDhcp);
    EXPECT_TRUE(nic.IsDiscovering());
}

TEST_F(Ip4Config, AStoppedServiceNoLongerWaitsForDhcp)
{
    Set(kPolicy, kDhcp);
    ASSERT_EQ(Disconnect(nic), EFI_SUCCESS);
    nic.OfferDhcp();
    EXPECT_FALSE(nic.IsDiscovering());
}

TEST_F(Ip4Config, AUserWhoNamedTheOldAddressKeepsIt)
{
    SetStatic();
    Ip4User named = User({.StationAddress = Ipv4Address(kGuest), .SubnetMask = Ipv4Address(kMask)});
    Ip4User follower = User();
    ASSERT_EQ(Set(kManual, Addresses({kNeighbour, kMask})), EFI_SUCCESS);
    nic.Inject(WIRE{.To = kGuest, .Payload = {1}});
    nic.Inject(WIRE{.To = kNeighbour, .Payload = {2}});
    EXPECT_EQ(named.Drain(), Datagrams{{1}});
    EXPECT_EQ(follower.Drain(), Datagrams{{2}});

    const auto* names =
        ProtocolOn<EFI_COMPONENT_NAME2_PROTOCOL>(driver, gComponentName2ProtocolGuid);
    const char16_t* name = u"";
    names->GetControllerName(const_cast<EFI_COMPONENT_NAME2_PROTOCOL*>(names),
                             *nic.Mnp.Children.begin(), follower.Child.Handle(), "en", &name);
    EXPECT_EQ(WideView(name), u"IPv4 (SrcIP=192.168.77.9)");
}

TEST_F(Ip4Config, LosingArpEndsItsUsersButNotTheService)
{
    SetStatic();
    Ip4User user = User();
    auto& receive = user.NewRequest();
    user.Child->Receive(user.Child.Get(), &receive.Token);
    ASSERT_EQ(gBootServices->DisconnectController(*nic.Arp.Children.begin(), nullptr, nullptr),
              EFI_SUCCESS);
    EXPECT_EQ(receive.Outcome(), EFI_ABORTED);
    EXPECT_EQ(Station(), Addresses({0, 0}));
    SetStatic();
    EXPECT_EQ(User().Send(kHost), EFI_SUCCESS);
}

TEST_F(Ip4Config, AdaptersTakeTheLowestFreeName)
{
    const auto nameOf = [](const ScriptedAdapter& adapter) {
        const Octets info = Get(adapter, Ip4Config2DataTypeInterfaceInfo);
        return std::u16string(reinterpret_cast<const char16_t*>(info.data()));
    };
    ScriptedAdapter vlan(0x56, 100), third(0x58);
    Connect(vlan);
    Disconnect(nic);
    Connect(third);
    EXPECT_EQ(nameOf(vlan), u"eth1");
    EXPECT_EQ(nameOf(third), u"eth0");
    EXPECT_TRUE(ReadVariableAlloc(u"525400123456\\0064", gIp4Config2ProtocolGuid));

    Ip4User user(vlan.Handle, {});
    EFI_IP4_MODE_DATA mode = {};
    user.Child->GetModeData(user.Child.Get(), &mode, nullptr, nullptr);
    EXPECT_EQ(mode.MaxPacketSize, 1476);
    Disconnect(vlan);
    Disconnect(third);
}

TEST_F(Ip4Config, NoAllocationFailureLeavesAnythingBehind)
{
    SetStatic();
    Disconnect(nic);
    const auto exercise = [&] {
        if (IsError(Connect(nic)) || !Config2())
            return;
        Set(kManual, Addresses({kGuest, nic.Sent.size() % 2 ? kMask : PrefixMask(16)}));
        Set(kGateway, Addresses({kHost}));
        Ip4User raw = User({.RawData = true});
        Ip4User user = User();
        if (!IsError(user.Configured)) {
            user.Group(true, Ip(239, 1, 1, 1));
            user.Send(kFarAway, Pattern(3000));
            // A send that says it is done has put all of its bytes on the wire.
            const size_t sent = nic.Sent.size();
            if (user.Send(kNeighbour, Pattern(3000)) == EFI_SUCCESS) {
                size_t bytes = 0;
                for (size_t index = sent; index < nic.Sent.size(); index++)
                    bytes += nic.Sent[index].Data.size() - sizeof(EFI_IP4_HEADER);
                EXPECT_EQ(bytes, 3000);
            }
            nic.Inject(WIRE{.Fragment = kMf, .Payload = Pattern(8)});
            nic.Inject(WIRE{.Fragment = 1});
            user.Drain();
        }
    };
    const auto stop = [&] {
        if (Config2())
            Disconnect(nic);
    };
    exercise();
    stop();
    const size_t before = HeapBlocks.size();

    nic.Slow = {kHost};
    bool struck = true;
    for (size_t count = 0; struck; count++) {
        struck = Strikes(AllocationFault, count, exercise);
        stop();
        ASSERT_EQ(HeapBlocks.size(), before) << count;
        ASSERT_EQ(nic.BuffersOut() + nic.Mnp.Children.size() + nic.Arp.Children.size(), 0) << count;
    }
}

} // namespace
