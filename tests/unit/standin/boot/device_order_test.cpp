#include <gtest/gtest.h>

#include "base/dxe/device_path.h"
#include "standin/boot/device_order.h"
#include "tests/support/firmware/firmware.h"

namespace standin::selection {
namespace {

using boot::LOAD_OPTION_RECORD;
using namespace std::literals;

constexpr const char16_t* kDisk = u"PciRoot(0x0)/Pci(0x2,0x0)";

// Each line as QEMU writes it on q35 or pc, and a path that it names or not.
constexpr struct {
    const char* Line;
    const char16_t* Path;
    bool Names;
} kLines[] = {
    {"/pci@i0cf8/scsi@2/disk@0,0", kDisk, true},
    {"/pci@i0cf8/scsi@1f/disk@0,0", u"PciRoot(0x0)/Pci(0x1F,0x0)", true},
    {"/pci@i0cf8/scsi@5,2/disk@0,0", u"PciRoot(0x0)/Pci(0x5,0x2)", true},
    {"/pci@i0cf8/pci-bridge@4/scsi@0/disk@0,0", u"PciRoot(0x0)/Pci(0x4,0x0)/Pci(0x0,0x0)", true},
    {"/pci@i0cf8/ethernet@3/ethernet-phy@0",
     u"PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)/Uri()", true},
    // The user's own option for a file on the disk.
    {"/pci@i0cf8/scsi@2/disk@0,0",
     u"PciRoot(0x0)/Pci(0x2,0x0)/HD(1,MBR,0x1234,0x800,0x1000)/\\EFI\\my.efi", true},

    // Another device, function, bridge or root.
    {"/pci@i0cf8/scsi@2/disk@0,0", u"PciRoot(0x0)/Pci(0x3,0x0)", false},
    {"/pci@i0cf8/scsi@5,2/disk@0,0", u"PciRoot(0x0)/Pci(0x5,0x0)", false},
    {"/pci@i0cf8/scsi@5/disk@0,0", u"PciRoot(0x0)/Pci(0x5,0x2)", false},
    {"/pci@i0cf8/pci-bridge@4/scsi@3/disk@0,0", u"PciRoot(0x0)/Pci(0x3,0x0)", false},
    {"/pci@i0cf8/scsi@3/disk@0,0", u"PciRoot(0x0)/Pci(0x4,0x0)/Pci(0x3,0x0)", false},
    {"/pci@i0cf8/scsi@2/disk@0,0", u"PciRoot(0x1)/Pci(0x2,0x0)", false},
    {"/pci@i0cf8/scsi@2/disk@0,0", u"PcieRoot(0x0)/Pci(0x2,0x0)", false},

    // Paths that lead to no PCI device: the root itself, a short form, the shell in the ROM.
    {"/pci@i0cf8/scsi@2/disk@0,0", u"PciRoot(0x0)", false},
    {"/pci@i0cf8/scsi@2/disk@0,0", u"HD(1,MBR,0x1234,0x800,0x1000)/\\EFI\\my.efi", false},
    {"/pci@i0cf8/scsi@2/disk@0,0",
     u"Fv(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1)/FvFile(7c04a583-9e3e-4f1c-ad65-e05268d0b4d1)",
     false},

    // Lines that name no PCI device, or malformed ones.
    {"HALT", kDisk, false},
    {"", kDisk, false},
    {"/rom@genroms/linuxboot_dma.bin", kDisk, false},
    {"/pci@i0cf8", kDisk, false},
    {"/pci@i0cf8/", kDisk, false},
    {"pci@i0cf8/scsi@2/disk@0,0", kDisk, false},
    {"/pci@i0cf9/scsi@2/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi2/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@,0/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@2,/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@2,0,0/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@0x2/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@ 2/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@10000000000000002/disk@0,0", kDisk, false},
    {"/pci@i0cf8/scsi@102/disk@0,0", kDisk, false},
};

class DeviceOrder : public testing::Test, public Firmware {
protected:
    DpOwner Path(const char16_t* text)
    {
        DpOwner path = TextToDp(text);
        EXPECT_TRUE(path);
        return path;
    }

    // Its description is its name.
    LOAD_OPTION_RECORD Option(char16_t name, const char16_t* path)
    {
        const char16_t description[] = {name, 0};
        return *boot::InitLoadOptionRecord({.Attributes = LOAD_OPTION_ACTIVE,
                                            .Description = description,
                                            .FilePath = Path(path).get()});
    }
};

TEST_F(DeviceOrder, ALineNamesTheDeviceOfEachPciNodeInTurn)
{
    for (const auto& [line, text, names] : kLines) {
        const DpOwner path = Path(text);
        EXPECT_EQ(LineNamesDevice(line, path.get()), names) << line;
    }
}

// The options are named by their places in the stored order, from 'a' on.
constexpr struct {
    std::string_view File;
    std::string_view Ranked;
} kFiles[] = {
    {"", "abcde"},
    {"HALT", "abcde"},
    {"/pci@i0cf8/scsi@3/disk@0,0", "cabde"},
    // Both options of a disk, in their own order; each option once; the end need not be a line's.
    {"/pci@i0cf8/scsi@3/disk@0,0\n/pci@i0cf8/scsi@2/disk@0,0\n", "cbead"},
    {"/pci@i0cf8/ethernet@4/ethernet-phy@0\n/pci@i0cf8/scsi@2/disk@0,0\nHALT", "dbeac"},
    {"/pci@i0cf8/scsi@2/disk@0,0\n/pci@i0cf8/scsi@2/disk@0,0\n/pci@i0cf8/scsi@3/disk@0,0", "becad"},
    // Lines that name nothing present, and what follows the NUL, change nothing.
    {"/pci@i0cf8/scsi@9/disk@0,0\n\n/pci@i0cf8/scsi@3/disk@0,0", "cabde"},
    {"/pci@i0cf8/scsi@3/disk@0,0\0/pci@i0cf8/scsi@2/disk@0,0"sv, "cabde"},
};

TEST_F(DeviceOrder, TheNamedOptionsComeFirstInTheOrderOfTheLines)
{
    const char16_t* const paths[] = {
        u"Fv(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1)/FvFile(7c04a583-9e3e-4f1c-ad65-e05268d0b4d1)",
        kDisk,
        u"PciRoot(0x0)/Pci(0x3,0x0)",
        u"PciRoot(0x0)/Pci(0x4,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)/Uri()",
        u"PciRoot(0x0)/Pci(0x2,0x0)/HD(1,MBR,0x1234,0x800,0x1000)/\\EFI\\my.efi",
    };
    for (const auto& [file, ranked] : kFiles) {
        boot::LoadOptions options;
        for (const char16_t* path : paths)
            ASSERT_TRUE(options.Append(Option(static_cast<char16_t>(u'a' + options.Size()), path)));
        RankByDeviceOrder(options.Span(), BytesOf(file));
        std::string order;
        for (const LOAD_OPTION_RECORD& option : options)
            order += static_cast<char>(option.Description.CStr()[0]);
        EXPECT_EQ(order, ranked) << file;
    }
}

} // namespace
} // namespace standin::selection
