/*
 * Checks the names the shell gives to file systems and block devices, and what happens to the
 * current mapping when the list changes. Each test assembles device paths node by node, hangs them
 * on handles and lets the shell build its mappings from those. Names then joins the resulting
 * names into one string, so that both their spelling and their order are compared.
 */
#include <gtest/gtest.h>

#include <deque>

#include "shell/core/environment.h"
#include "shell/core/mappings.h"
#include "tests/unit/shell/services/services.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/simple_file_system.h"
#include "uefi/protocol/usb_io.h"

namespace shell {
namespace {

// Callers fill in only the fields they care about; the type, subtype and length come from here.
template <typename NODE>
NODE Node(NODE node)
{
    node.Header = DpHeaderOf<NODE>();
    return node;
}

const auto kRoot = Node<ACPI_HID_DEVICE_PATH>({.HID = PnpId(kPnpPciRoot)});

auto Pci(uint8_t device)
{
    return Node<PCI_DEVICE_PATH>({.Device = device});
}

auto Partition(uint32_t number)
{
    return Node<HARD_DRIVE_DEVICE_PATH>({.PartitionNumber = number});
}

class ShellMappings : public ShellServicesTest {
protected:
    EFI_HANDLE AddDevice(const EFI_GUID& protocol, const auto&... nodes)
    {
        std::vector<uint8_t>& path = paths_.emplace_back();
        // Copies as many bytes as the node's header states, not the size of its struct, so a
        // shortened node really is short in the path.
        for (Bytes node : {BytesAt(&nodes, nodes.Header.Length)..., BytesOf(kEndOfPath)})
            path.insert(path.end(), node.begin(), node.end());
        return NewHandle({DpFromBytes(path), {protocol, nullptr}});
    }

    EFI_HANDLE AddVolume(const auto&... nodes)
    {
        return AddDevice(gSimpleFileSystemProtocolGuid, nodes...);
    }

    static std::string Names()
    {
        // Names carry their own colon, which serves as the separator.
        std::string names;
        for (const MAPPING_ENTRY& mapping : MappingList())
            names += Plain(mapping.MapName);
        return names;
    }

private:
    // Holds the bytes the handles' device paths point to. A deque leaves existing elements in
    // place when one is added.
    std::deque<std::vector<uint8_t>> paths_;
};

TEST_F(ShellMappings, NamesFollowTheHardware)
{
    static constexpr EFI_USB_IO_PROTOCOL usbFloppy = {
        .UsbGetInterfaceDescriptor = [](auto*, auto* interface) {
            *interface = {.InterfaceClass = 8, .InterfaceSubClass = 4};
            return EFI_SUCCESS;
        }};
    auto cutShort = Node<SCSI_DEVICE_PATH>({.Pun = 2, .Lun = 7});
    // The path ends before the LUN, so its 7 must not be read: the name is F5c0, with c for target
    // 2 and 0 for the missing LUN.
    cutShort.Header.Length -= sizeof(cutShort.Lun);

    EXPECT_EQ(BuildInitialMappings(), EFI_NOT_FOUND);
    // Volumes are added from PCI device 6 down to 2, yet FS0 is device 2. Numbering follows the
    // paths, not the handles.
    AddVolume(kRoot, Pci(6), cutShort);
    AddVolume(
        kRoot, Pci(5),
        Node<MAC_ADDRESS_DEVICE_PATH>({.MacAddress = {0x52, 0x54, 0, 0x1F, 0, 1}, .IfType = 1}),
        Node<F1394_DEVICE_PATH>({.Guid = 0x1A0}));
    EFI_HANDLE stick = AddVolume(kRoot, Pci(4), Node<USB_DEVICE_PATH>({.ParentPortNumber = 1}));
    // The floppy subclass turns the stick's name from F into FP.
    AddProtocol(stick, &usbFloppy);
    AddVolume(kRoot, Pci(3), Node<ATAPI_DEVICE_PATH>({.PrimarySecondary = 1}),
              Node<CDROM_DEVICE_PATH>({.BootEntry = 1}));
    AddVolume(kRoot, Pci(2),
              Node<SATA_DEVICE_PATH>({.HBAPortNumber = 25, .PortMultiplierPortNumber = 0xFFFF}),
              Partition(2));
    // Without a file system it gets only a BLK name.
    AddDevice(gBlockIoProtocolGuid, kRoot, Pci(1));

    ASSERT_EQ(BuildInitialMappings(), EFI_SUCCESS);
    EXPECT_EQ(Names(),
              "FS0:HD1ba65535a2:FS1:CD2c1:FS2:FP3b0:FS3:F4fcfeaabpaaab16100:FS4:F5c0:BLK0:");
    EXPECT_TRUE(
        WideView(GetEnv(u"path")).starts_with(uR"(FS0:\efi\tools\;FS0:\efi\boot\;FS0:\;FS1:)"));
}

TEST_F(ShellMappings, CurrentMappingNeverDangles)
{
    AddVolume(kRoot, Pci(2), Partition(1));
    BuildInitialMappings();
    gCurrentMapping = FindMappingByName(u"fs0:");
    // Nothing else here mentions \a, so the directory expected below has to come from this
    // variable.
    StoreShellVariable(u"cwd", uR"(FS0:\a)", true);

    AddVolume(kRoot, Pci(2), Partition(2));
    EXPECT_EQ(MapNewFileSystems(), EFI_SUCCESS);
    EXPECT_EQ(Names(), "FS0:HD0b:FS1:HD0c:");
    EXPECT_EQ(BuildInitialMappings(), EFI_SUCCESS);

    // Both arguments belong to the very entry being replaced, so they must not be freed before
    // they are used.
    EXPECT_EQ(ReplaceMapping(gCurrentMapping->MapName, gCurrentMapping->DevicePath.get()),
              EFI_SUCCESS);
    ASSERT_EQ(gCurrentMapping, FindMappingByName(u"fs0:"));
    EXPECT_EQ(Plain(gCurrentMapping->CurrentDirectory), R"(\a)");

    // The name now stands for another device, so the current mapping is dropped instead of left
    // pointing at the old entry.
    ReplaceMapping(u"fs0:", FindMappingByName(u"fs1:")->DevicePath.get());
    EXPECT_EQ(gCurrentMapping, nullptr);
}

} // namespace
} // namespace shell
