#include "base/hii/packages.h"
#include "network/ip4/address_text.h"
#include "tests/support/forms/form_user.h"
#include "tests/unit/network/ip4/ip4_test.h"
#include "uefi/protocol/form_browser.h"

class Ip4Form : public Ip4Test {
protected:
    static void Show()
    {
        constexpr EFI_GUID kFormSet = "9b942747-154e-4d29-a436-bf7100c8b53b"_guid;
        const auto lists = CollectHiiHandles(&kFormSet);
        auto* browser = LocateProtocolOrNull<EFI_FORM_BROWSER2_PROTOCOL>();
        browser->SendForm(browser, lists.Data(), 1, nullptr, 0, nullptr, nullptr);
    }
};

TEST_F(Ip4Form, BadAnswersAreRefusedAndGoodOnesApplied)
{
    FormUser user(Show);
    EXPECT_FALSE(user.Sees("Enable DHCP"));
    user.Enter("Configured");
    const char* const steps[][4] = {
        {"Local IP Address", "192.168.77.256", "Invalid IP address!", "192.168.77.2"},
        {"Local NetMask", "255.255.0.255", "Invalid Subnet Mask!", "255.255.255.."},
        {"Local Gateway", "255.255.255.255", "Invalid Gateway!", "0.0.0.0"},
        {"Local DNS Servers", "10.0.0.5 ten", "Invalid Dns Server!", "10.0.0.5  10.0.0.6"},
    };
    for (const auto& [row, bad, complaint, good] : steps) {
        user.Fill(row, bad);
        EXPECT_TRUE(user.Sees(complaint));
        user.Type(" ");
        user.Fill(row, good);
    }
    user.Enter("Save Changes and Exit");
    ASSERT_TRUE(user.IsDone()) << user.Console().Text();
    EXPECT_EQ(Station(), Addresses({kGuest, kMask, kGuest & kMask, kMask, 0}));
    EXPECT_EQ(Get(Ip4Config2DataTypeDnsServer), Addresses({Ip(10, 0, 0, 5), Ip(10, 0, 0, 6)}));
}

TEST_F(Ip4Form, ItShowsTheFirstGatewayAndAsManyServersAsFit)
{
    SetStatic();
    Set(Ip4Config2DataTypeGateway, Addresses({kNeighbour, kHost}));
    Set(Ip4Config2DataTypeDnsServer, Octets(30 * 4, 100));
    FormUser user(Show);
    EXPECT_TRUE(user.Sees("192.168.77.2"));
    EXPECT_TRUE(user.Sees("192.168.77.9"));
    user.Enter("Save Changes and Exit");
    EXPECT_EQ(Get(Ip4Config2DataTypeDnsServer), Octets(15 * 4, 100));
}

TEST_F(Ip4Form, ClearingConfiguredSwitchesToDhcp)
{
    SetStatic();
    nic.OfferDhcp();
    FormUser user(Show);
    user.Enter("Configured");
    user.Enter("Save Changes and Exit");
    EXPECT_TRUE(nic.IsDiscovering());
}

TEST(Ip4FormText, EmptyPartsAreZerosAndOneDotMayFollow)
{
    const std::pair<const char16_t*, std::optional<uint32_t>> cases[] = {
        {u"10.0.2.15", Ip(10, 0, 2, 15)},
        {u"1.2.3.", Ip(1, 2, 3, 0)},
        {u"1..3.4.", Ip(1, 0, 3, 4)},
        {u"...", 0},
        {u"1.2.3", std::nullopt},
        {u"1.2.3.4..", std::nullopt},
        {u"1.2.3.256", std::nullopt},
        {u"1.2.3.4 ", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        const auto address = ip4::FormTextToIpv4(text);
        EXPECT_EQ(address ? std::optional(Ipv4Value(*address)) : std::nullopt, value)
            << testing::PrintToString(std::u16string(text));
    }
}

// Wherever memory or the flash fails in a save, the address is the old one or the new one, and an
// address that stayed says so.
TEST_F(Ip4Form, ASaveThatFailsAnywhereKeepsTheOldSettingsOrTheNew)
{
    SetStatic();
    const auto save = [&](standin::board::Fault& fault, size_t count) {
        const Octets old = Get(Ip4Config2DataTypeManualAddress);
        const uint32_t wanted = old == Addresses({kGuest, kMask}) ? kNeighbour : kGuest;
        FormUser user(Show);
        user.Fill("Local IP Address", wanted == kGuest ? "192.168.77.2" : "192.168.77.9");
        user.Select("Save Changes and Exit");
        const bool struck = Strikes(fault, count, [&] { user.Type("\r"); });

        const Octets stored = Get(Ip4Config2DataTypeManualAddress);
        EXPECT_TRUE(stored == Addresses({wanted, kMask}) ||
                    (stored == old && (user.Sees("Not accepted") || user.Sees("could not"))))
            << count << user.Console().Text();
        return struck;
    };
    for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
        for (size_t count = 0; save(*fault, count);)
            count++;
    }
}
