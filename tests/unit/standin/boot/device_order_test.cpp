#include <gtest/gtest.h>

#include "base/dxe/device_path.h"
#include "base/dxe/variable.h"
#include "standin/boot/device_order.h"
#include "tests/support/disk_tools.h"
#include "tests/support/firmware/firmware.h"

namespace standin::selection {
namespace {

using boot::LOAD_OPTION_RECORD;
using namespace std::literals;

constexpr const char16_t* kDisk = u"PciRoot(0x0)/Pci(0x2,0x0)";
// Where the expansion of a partition's short form remembers the disks that it found.
constexpr EFI_GUID kPartitionCache = "fab7e9e1-39dd-4f2b-8408-e20e906cb6de"_guid;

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

    // Named from 'a' on.
    boot::LoadOptions Options(std::span<const char16_t* const> paths)
    {
        boot::LoadOptions options;
        for (const char16_t* path : paths)
            EXPECT_TRUE(options.Append(Option(static_cast<char16_t>(u'a' + options.Size()), path)));
        return options;
    }

    static std::string Names(const boot::LoadOptions& options)
    {
        std::string names;
        for (const LOAD_OPTION_RECORD& option : options)
            names += static_cast<char>(option.Description.CStr()[0]);
        return names;
    }

    // The options of the paths, ranked by the file, in the order that it leaves them.
    std::string Ranked(std::span<const char16_t* const> paths, std::string_view file)
    {
        boot::LoadOptions options = Options(paths);
        RankByDeviceOrder(options.Span(), BytesOf(file));
        return Names(options);
    }

    // Disks at Pci(0x1,0x0) and Pci(0x2,0x0), each a partition with the signature and a FAT volume,
    // the second with \my.efi.
    void AddDisks(const char* firstSignature, const char* secondSignature)
    {
        Load("Storage");
        const auto format = [](const char* signature) {
            return "printf 'label-id: "s + signature +
                   "\\n64,,ef\\n' | sfdisk -q $f && mformat -i $f@@32K -T 4032 ::";
        };
        RunOnImage(disks_[0], format(firstSignature));
        RunOnImage(disks_[1], format(secondSignature) +
                                  " && printf x >$f.efi && mcopy -i $f@@32K $f.efi ::my.efi"
                                  " && rm $f.efi");
        for (std::vector<uint8_t>& disk : disks_)
            gBootServices->ConnectController(AddDisk(disk), nullptr, nullptr, true);
    }

private:
    std::vector<uint8_t> disks_[2] = {std::vector<uint8_t>(2 * kMiB),
                                      std::vector<uint8_t>(2 * kMiB)};
};

TEST_F(DeviceOrder, ALineNamesTheDeviceOfEachPciNodeInTurn)
{
    for (const auto& [line, text, names] : kLines) {
        const DpOwner path = Path(text);
        EXPECT_EQ(LineNamesDevice(line, path.get()), names) << line;
    }
}

// The options as they are stored, named from 'a' on, on a machine whose disks are
// PciRoot(0x0)/Pci(0x1,0x0) and kDisk.
constexpr const char16_t* kStoredPaths[] = {
    u"Fv(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1)/FvFile(7c04a583-9e3e-4f1c-ad65-e05268d0b4d1)",
    kDisk,
    u"PciRoot(0x0)/Pci(0x3,0x0)",
    u"PciRoot(0x0)/Pci(0x4,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)/Uri()",
    u"PciRoot(0x0)/Pci(0x2,0x0)/HD(1,MBR,0x1234,0x800,0x1000)/\\EFI\\my.efi",
    // f and g are held by kDisk: its partition, and the one file system that has the file.
    u"HD(1,MBR,0xBEEF,0x40,0xFC0)/\\my.efi",
    u"\\my.efi",
    // The partition of the first disk, which lacks the file; a partition and a file that no disk
    // has.
    u"HD(1,MBR,0xC0FFEE,0x40,0xFC0)/\\my.efi",
    u"HD(1,MBR,0xDEAD,0x40,0xFC0)/\\my.efi",
    u"\\none.efi",
};

constexpr struct {
    std::string_view File;
    std::string_view Ranked;
} kFiles[] = {
    {"", "abcdefghij"},
    {"HALT", "abcdefghij"},
    {"/pci@i0cf8/scsi@3/disk@0,0", "cabdefghij"},
    // All options of a disk, in their own order; each option once; the end need not be a line's.
    {"/pci@i0cf8/scsi@3/disk@0,0\n/pci@i0cf8/scsi@2/disk@0,0\n", "cbefgadhij"},
    {"/pci@i0cf8/ethernet@4/ethernet-phy@0\n/pci@i0cf8/scsi@2/disk@0,0\nHALT", "dbefgachij"},
    {"/pci@i0cf8/scsi@2/disk@0,0\n/pci@i0cf8/scsi@2/disk@0,0\n/pci@i0cf8/scsi@3/disk@0,0",
     "befgcadhij"},
    // The first disk is the first file system, but lacks the file.
    {"/pci@i0cf8/scsi@1/disk@0,0", "habcdefgij"},
    {"/pci@i0cf8/scsi@1/disk@0,0\n/pci@i0cf8/scsi@2/disk@0,0", "hbefgacdij"},
    // Lines that name nothing present, and what follows the NUL, change nothing.
    {"/pci@i0cf8/scsi@9/disk@0,0\n\n/pci@i0cf8/scsi@3/disk@0,0", "cabdefghij"},
    {"/pci@i0cf8/scsi@3/disk@0,0\0/pci@i0cf8/scsi@2/disk@0,0"sv, "cabdefghij"},
};

TEST_F(DeviceOrder, TheNamedOptionsComeFirstInTheOrderOfTheLines)
{
    AddDisks("0xC0FFEE", "0xBEEF");
    for (const auto& [file, ranked] : kFiles)
        EXPECT_EQ(Ranked(kStoredPaths, file), ranked) << file;
    EXPECT_EQ(ReadVariableAlloc(u"HDDP", kPartitionCache).Status(), EFI_NOT_FOUND);
}

// Where both disks have the partition, as a copied disk does, the one that its expansion remembers
// holds it, and what is remembered stays as it was.
TEST_F(DeviceOrder, APartitionOnTwoDisksGoesWithTheRememberedOne)
{
    AddDisks("0xBEEF", "0xBEEF");
    constexpr const char16_t* paths[] = {u"PciRoot(0x0)/Pci(0x1,0x0)", kDisk,
                                         u"HD(1,MBR,0xBEEF,0x40,0xFC0)/\\my.efi"};
    constexpr std::string_view second = "/pci@i0cf8/scsi@2/disk@0,0";
    EXPECT_EQ(Ranked(paths, second), "bac");

    const DpOwner remembered = Path(u"PciRoot(0x0)/Pci(0x2,0x0)/HD(1,MBR,0xBEEF,0x40,0xFC0)");
    const Bytes cache = DpBytes(remembered.get());
    ASSERT_EQ(WriteVariable(u"HDDP", kPartitionCache, kNonVolatileBootOnly, cache), EFI_SUCCESS);
    EXPECT_EQ(Ranked(paths, second), "bca");
    EXPECT_EQ(Ranked(paths, "/pci@i0cf8/scsi@1/disk@0,0"), "abc");
    const auto stored = ReadVariableAlloc(u"HDDP", kPartitionCache);
    EXPECT_TRUE(stored && BytesEqual(stored->Span(), cache));
}

// Out of memory, a short form may keep its place, but every option stays, once, and a full path
// that a line names still comes first.
TEST_F(DeviceOrder, WithoutMemoryTheFullPathsStillRank)
{
    AddDisks("0xC0FFEE", "0xBEEF");
    constexpr const char16_t* paths[] = {u"PciRoot(0x0)/Pci(0x1,0x0)",
                                         u"HD(1,MBR,0xBEEF,0x40,0xFC0)/\\my.efi", kDisk};
    bool struck = true;
    for (size_t count = 0; struck; count++) {
        boot::LoadOptions options = Options(paths);
        struck = Strikes(AllocationFault, count, [&] {
            RankByDeviceOrder(options.Span(), BytesOf("/pci@i0cf8/scsi@2/disk@0,0"sv));
        });
        const std::string ranked = Names(options);
        EXPECT_TRUE(ranked == (struck ? "cab" : "bca") || ranked == "bca") << count << ranked;
    }
}

} // namespace
} // namespace standin::selection
