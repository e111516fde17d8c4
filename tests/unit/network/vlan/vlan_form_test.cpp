#include <gtest/gtest.h>

#include "base/hii/packages.h"
#include "network/netlib/nic.h"
#include "tests/support/forms/form_user.h"
#include "tests/support/network/fake_nic.h"
#include "uefi/protocol/form_browser.h"
#include "uefi/protocol/ip4_config2.h"
#include "uefi/protocol/vlan_config.h"

class VlanForm : public testing::Test, public Firmware {
protected:
    VlanForm()
    {
        Load("Network");
        Driver = Load("VlanConfigDriver");
        Load("Ip4Driver");
        Nic.Connect();
    }

    static PoolArray<EFI_HII_HANDLE> Forms()
    {
        constexpr EFI_GUID kFormSet = "d79df6b0-ef44-43bd-9797-43e93bcf5fa8"_guid;
        return CollectHiiHandles(&kFormSet);
    }

    static void Show()
    {
        auto* browser = LocateProtocolOrNull<EFI_FORM_BROWSER2_PROTOCOL>();
        browser->SendForm(browser, Forms().Data(), 1, nullptr, 0, nullptr, nullptr);
    }

    static void Add(FormUser& user, std::string_view id, std::string_view priority)
    {
        user.Fill("VLAN ID [", id);
        user.Fill("Priority", priority);
        user.Enter("Add VLAN");
    }

    static std::vector<std::u16string> Interfaces()
    {
        std::vector<std::u16string> names;
        for (EFI_HANDLE handle : HandlesWith(gIp4Config2ProtocolGuid))
            names.emplace_back(MacTextOfHandle(handle)->CStr());
        return names;
    }

    using Names = std::vector<std::u16string>;

    FakeNic Nic{*this};
    EFI_HANDLE Driver;
};

TEST_F(VlanForm, VlansAreAddedChangedAndRemoved)
{
    FormUser user(Show);
    user.Enter("Enter Configuration Menu");
    Add(user, "100", "1");
    Add(user, "4094", "0");
    Add(user, "100", "3");
    EXPECT_TRUE(user.Sees("  VLAN ID: 100, Priority:3")) << user.Console().Text();
    EXPECT_EQ(Interfaces(), (Names{u"525400123456\\0064", u"525400123456\\0FFE"}));

    user.Enter("VLAN ID: 100");
    user.Enter("Remove VLAN");
    EXPECT_EQ(Interfaces(), Names{u"525400123456\\0FFE"});
    user.Enter("VLAN ID:4094");
    user.Enter("Remove VLAN");
    EXPECT_FALSE(user.Sees("Priority:"));
    EXPECT_EQ(Interfaces(), Names{u"525400123456"});
}

TEST_F(VlanForm, OnlyTheFirstHundredAreListed)
{
    auto* vlans = ProtocolOn<EFI_VLAN_CONFIG_PROTOCOL>(Nic.Handle());
    for (uint16_t id = 1; id <= 101; id++)
        ASSERT_EQ(vlans->Set(vlans, id, 0), EFI_SUCCESS);
    FormUser user(Show);
    user.Enter("Enter Configuration Menu");
    user.Select("Remove VLAN");
    user.Press(SCAN_UP);
    EXPECT_TRUE(user.Highlighted().starts_with("VLAN ID: 100,")) << user.Highlighted();
}

TEST_F(VlanForm, UnloadingTakesTheFormAlong)
{
    EXPECT_EQ(gBootServices->UnloadImage(Driver), EFI_SUCCESS);
    EXPECT_EQ(Forms().Size(), 0);
    EXPECT_EQ(Interfaces().size(), 1);
}
