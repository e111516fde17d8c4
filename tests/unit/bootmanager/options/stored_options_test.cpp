#include "bootmanager/options/automatic.h"
#include "bootmanager/options/consoles.h"
#include "bootmanager/options/describe.h"
#include "bootmanager/options/memory_bins.h"
#include "bootmanager/options/platform_options.h"
#include "tests/unit/bootmanager/options/options_test.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/protocol/nvme_pass_thru.h"

namespace boot {
namespace {

using BYTES = std::vector<uint8_t>;
using StoredOptions = OptionsTest;

TEST_F(StoredOptions, AreWrittenByteForByteAndNumberedAroundBootNext)
{
    Store(u"BootOrder", BYTES{0, 0, 1, 0, 3, 0});
    Store(u"BootNext", BYTES{2, 0});
    LOAD_OPTION_RECORD option = Option(u"A", Path(u"Pci(1,2)"), BYTES{9});
    ASSERT_EQ(AddLoadOptionToOrder(option, 1), EFI_SUCCESS);
    EXPECT_TRUE(
        BytesEqual(*ReadGlobalVariableAlloc(u"Boot0004"),
                   BYTES{1, 0, 0, 0, 10, 0, 'A', 0, 0, 0, 1, 1, 6, 0, 2, 1, 0x7F, 0xFF, 4, 0, 9}));
    EXPECT_TRUE(BytesEqual(*ReadGlobalVariableAlloc(u"BootOrder"), BYTES{0, 0, 4, 0, 1, 0, 3, 0}));
    EXPECT_EQ(AddLoadOptionToOrder(option), EFI_ALREADY_STARTED);
    for (const WideView name : {u"Boot0a01", u"Boot001", u"Boot00001", u"boot0001", u"Boot"})
        EXPECT_FALSE(ParseLoadOptionName(name));
    for (const BYTES& next : {BYTES{2}, BYTES{2, 0, 0}}) {
        Store(u"BootNext", next);
        EXPECT_EQ(ReadBootNext().Status(), EFI_NOT_FOUND);
    }

    option.OptionKind = OptionKindPlatformRecovery;
    for (const size_t number : {11, 2})
        WriteLoadOptionVariable(option, number);
    EXPECT_EQ(Listing(OptionKindPlatformRecovery), "2:A 11:A");
}

TEST_F(StoredOptions, DamagedOnesAreDroppedAndTheOthersSurviveAnyShortage)
{
    for (int count = 0; count < 120; count++) {
        LOAD_OPTION_RECORD option = Option(u"Good", Path(u"Pci(1,2)"));
        ASSERT_EQ(AddLoadOptionToOrder(option), EFI_SUCCESS);
    }
    Store(u"Boot0003", BYTES{1, 0, 0, 0, 10, 0, 'A', 0});
    Store(u"Boot0004", BYTES{1, 0, 0, 0, 8, 0, 0, 0, 1, 1, 2, 0, 0x7F, 0xFF, 4, 0});
    DeleteVariable(u"Boot0005", gGlobalVariableGuid);

    for (const size_t allowed : {0, 1, 2, 3, 4, 5, 6, 7, 50, 200}) {
        AllocationFault.After(allowed);
        (void)ReadAllLoadOptions(OptionKindBoot);
    }
    EXPECT_EQ(ReadAllLoadOptions(OptionKindBoot)->Size(), 117U);
    EXPECT_EQ(ReadOptionOrder(OptionKindBoot)->Size(), 117U);
    EXPECT_FALSE(ReadGlobalVariableAlloc(u"Boot0003"));
}

TEST_F(StoredOptions, AFailedWriteLeavesNoHalfOfAnOption)
{
    Sweep(WriteFault, [&] {
        LOAD_OPTION_RECORD option = Option(u"New", Path(u"Pci(1,2)"));
        const bool added = !IsError(AddLoadOptionToOrder(option));
        EXPECT_EQ(ReadOptionOrder(OptionKindBoot)->Size(), added ? 1U : 0U);
        EXPECT_EQ(static_cast<bool>(ReadGlobalVariableAlloc(u"Boot0000")), added);
        const standin::board::Fault fault = std::exchange(WriteFault, {});
        RemoveLoadOption(0, OptionKindBoot);
        WriteFault = fault;
    });
}

TEST_F(StoredOptions, FollowTheDevicesButLeaveTheUsersAlone)
{
    BYTES contents(4096);
    AddDisk(contents);
    EFI_HANDLE second = AddDisk(contents);
    LOAD_OPTION_RECORD own = Option(u"Mine", DpOfHandle(second));
    RefreshAutoBootOptions();
    AddLoadOptionToOrder(own);

    Sweep(AllocationFault, [] { RefreshAutoBootOptions(); });
    WriteFault.After(0);
    RefreshAutoBootOptions();
    EXPECT_FALSE(WriteFault.HasStruck());
    WriteFault.Never();
    EXPECT_EQ(Listing(), "0:UEFI Misc Device 1:UEFI Misc Device 2 2:Mine");

    UninstallProtocols(second, {ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(second)});
    RefreshAutoBootOptions();
    EXPECT_EQ(Listing(), "0:UEFI Misc Device 2:Mine");

    const PLATFORM_BOOT_OPTIONS_PROTOCOL rename = {
        1,
        [](const PLAIN_LOAD_OPTION* options, size_t, PLAIN_LOAD_OPTION** updated, size_t* count) {
            *count = 1;
            *updated = PoolNew<PLAIN_LOAD_OPTION>(kUnassignedNumber, OptionKindBoot, 1U,
                                                  WideString(u"Renamed").Release(),
                                                  DpClone(options->FilePath).release())
                           .release();
            return EFI_SUCCESS;
        }};
    Device(Path(u"Pci(9,9)"), &rename);
    RefreshAutoBootOptions();
    EXPECT_EQ(Listing(), "2:Mine 0:Renamed");
}

TEST_F(StoredOptions, DevicesAreDescribedInTheirOwnWordsOrByTheirKind)
{
    static std::string identity;
    const auto answer = [](EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size) {
        return identity.copy(static_cast<char*>(data), *size), EFI_SUCCESS;
    };
    const EFI_DISK_INFO_PROTOCOL ata = {gDiskInfoAhciGuid, nullptr, answer},
                                 scsi = {gDiskInfoScsiGuid, answer},
                                 card = {gDiskInfoSdMmcGuid, answer};
    const EFI_LOAD_FILE_PROTOCOL loader = {};
    const EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL nvme = {.PassThru = [](auto*, uint32_t, auto* packet,
                                                                    EFI_EVENT) {
        return memcpy(packet->TransferBuffer, identity.c_str(), identity.size() + 1), EFI_SUCCESS;
    }};
    Device(Path(u"Pci(7,0)"), &nvme);

    const struct {
        const char16_t* Path;
        PROTOCOL_INTERFACE Protocol;
        std::string Identity;
        const char* Expected;
    } cases[] = {
        {u"Pci(1,0)/Sata(0,0,0)", &ata,
         std::string(20, '.') + "  NS 1" + std::string(28, ' ') + "iDks" + std::string(36, ' '),
         "Disk SN1 "},
        {u"Pci(1,0)/Scsi(0,0)", &scsi, "........Acme    Drive           ", "Acme Drive "},
        {u"Pci(1,0)/SD(0)", &card, "...\x01\x02\x03\xAB.EDCBA..\x99",
         "Generic ABCDE 010203AB SD Device"},
        {u"Pci(1,0)/eMMC(0)/Ctrl(2)", &card, "..\x01\x02\x03\x04.FEDCBA..\x15",
         "Samsung ABCDEF 01020304 eMMC Boot 2"},
        {u"Pci(7,0)/NVMe(3,00-00-00-00-00-00-00-00)",
         {},
         "....Serial              Model",
         "Model Serial 3"},
        {u"MAC(525400ABCDEF,1)/Vlan(5)/IPv6(::)/Uri()", &loader, "",
         "HTTPv6 (MAC:525400ABCDEF VLAN5)"},
        {u"MAC(525400ABCDEF,1)", &loader, "", "PXEv4 (MAC:525400ABCDEF)"},
        {u"Pci(2,0)/Tools", &loader, "", "Tools"},
        {u"Acpi(PNP0604,0)", {}, "", "Floppy"},
        {u"Pci(3,0)/USB(1,0)/Unit(2)", {}, "", "USB Device"},
        {u"Pci(3,0)/Ata(0,0,0)", {}, "", "Hard Drive"},
    };
    for (const auto& device : cases) {
        identity = device.Identity;
        EXPECT_EQ(Text(DescribeBootHandle(Device(Path(device.Path), device.Protocol))),
                  std::string("UEFI ") + device.Expected);
    }
}

TEST_F(StoredOptions, ConsolesThatAreGoneOrGarbledAreForgotten)
{
    ASSERT_EQ(UpdateConsoleVariable(CONSOLE_KIND::ConOut, Path(u"PciRoot(9)/Pci(1,0)/AcpiAdr(1)"),
                                    nullptr),
              EFI_SUCCESS);
    Store(u"ErrOut", BYTES{1, 1, 0, 0, 0x7F, 0xFF, 4, 0});
    EXPECT_EQ(ReadConsoleVariable(CONSOLE_KIND::ConOut)->Size(), 2U);
    EXPECT_EQ(ConnectConsoleVariable(CONSOLE_KIND::ErrOut), EFI_UNSUPPORTED);

    UpdateConsoleVariable(CONSOLE_KIND::ConOut, Path(u"AcpiAdr(1)"), nullptr);
    gSystemTable->ConOut = nullptr;
    EXPECT_EQ(ConnectAllDefaultConsoles(), EFI_SUCCESS);
    EXPECT_EQ(ReadConsoleVariable(CONSOLE_KIND::ConOut)->Size(), 1U);
    EXPECT_EQ(gSystemTable->ConOut, gSystemTable->StdErr);
}

TEST(MemoryBins, GrowAtOnceAndShrinkOnlyWithDefaultSettings)
{
    const uint32_t cases[][4] = {
        {100, 120, 150, 150}, {100, 60, 100, 75}, {100, 80, 100, 100}, {2, 2, 4, 4}, {0, 0, 0, 0}};
    for (const auto& [previous, inUse, usually, withDefaults] : cases) {
        EXPECT_EQ(NextBinSize(previous, inUse, BOOT_WITH_FULL_CONFIGURATION), usually);
        EXPECT_EQ(NextBinSize(previous, inUse, BOOT_WITH_DEFAULT_SETTINGS), withDefaults);
    }
}

} // namespace
} // namespace boot
