// Descriptions of buses, of the devices on them, and of disks.
#include "shell/support/protocol_dumpers.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/partition_info.h"
#include "uefi/protocol/pci_io.h"
#include "uefi/protocol/usb_io.h"

namespace shell {
namespace {

using handle_parsing::Msg;

// By ACPI_ADDRESS_SPACE_TYPE and by PARTITION_TYPE.
constexpr Msg kRangeLabels[] = {Msg::BridgeMemory, Msg::BridgeIo, Msg::BridgeBus};
constexpr Msg kPartitionTypes[] = {Msg::PartitionOther, Msg::PartitionMbr, Msg::PartitionGpt};

struct CONFIGURATION_HEADER {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint8_t CommandToRevision[5];
    uint8_t ClassCode[3];
    uint8_t Rest[52];
};
static_assert(sizeof(CONFIGURATION_HEADER) == 64);

void AppendRanges(WideString& text, const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR* range)
{
    AppendMessage(text, Msg::BridgeRanges);
    for (; range->Desc == ACPI_ADDRESS_SPACE_DESCRIPTOR; range++) {
        if (range->ResType < std::size(kRangeLabels))
            AppendMessage(text.Append(u"\r\n"), kRangeLabels[range->ResType]);
        AppendMessage(text, Msg::BridgeRange, range->SpecificFlag, uint64_t{range->AddrRangeMin},
                      uint64_t{range->AddrRangeMax}, uint64_t{range->AddrSpaceGranularity});
    }
}

} // namespace

WideString DumpPciRootBridge(EFI_HANDLE handle, bool verbose)
{
    if (!verbose)
        return WideString(u"PciRootBridgeIo");
    auto* bridge = ProtocolOn<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(handle);
    if (!bridge)
        return {};

    WideString text = FormatMessage(Msg::BridgeParent, bridge->ParentHandle);
    AppendMessage(text, Msg::BridgeSegment, bridge->SegmentNumber);
    uint64_t supports = 0;
    uint64_t attributes = 0;
    if (!IsError(bridge->GetAttributes(bridge, &supports, &attributes))) {
        AppendMessage(text, Msg::BridgeAttributes, attributes);
        AppendMessage(text, Msg::BridgeSupports, supports);
    }
    const void* ranges = nullptr;
    if (!IsError(bridge->Configuration(bridge, &ranges)) && ranges)
        AppendRanges(text, static_cast<const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR*>(ranges));
    return text;
}

WideString DumpPciIo(EFI_HANDLE handle, bool verbose)
{
    constexpr size_t kBytesPerLine = 16;
    auto* pci = verbose ? ProtocolOn<EFI_PCI_IO_PROTOCOL>(handle) : nullptr;
    CONFIGURATION_HEADER header = {};
    size_t segment = 0, bus = 0, device = 0, function = 0;
    if (!pci || IsError(pci->Pci.Read(pci, EfiIoWidthUint8, 0, sizeof(header), &header)) ||
        IsError(pci->GetLocation(pci, &segment, &bus, &device, &function)))
        return {};

    WideString text = FormatMessage(Msg::PciFunction, segment, bus, device, function, pci->RomSize,
                                    pci->RomImage, header.VendorId, header.DeviceId,
                                    header.ClassCode[0], header.ClassCode[1], header.ClassCode[2]);
    for (size_t offset = 0; uint8_t byte : BytesOf(header))
        AppendFormat(text, offset++ % kBytesPerLine == 0 ? "\r\n       %02x" : "%02x", byte);
    return text;
}

WideString DumpUsbIo(EFI_HANDLE handle, bool verbose)
{
    auto* usb = verbose ? ProtocolOn<EFI_USB_IO_PROTOCOL>(handle) : nullptr;
    EFI_USB_INTERFACE_DESCRIPTOR interface = {};
    if (!usb || IsError(usb->UsbGetInterfaceDescriptor(usb, &interface)))
        return {};
    return FormatMessage(Msg::UsbInterface, interface.InterfaceNumber, interface.InterfaceClass,
                         interface.InterfaceSubClass, interface.InterfaceProtocol);
}

WideString DumpBlockIo(EFI_HANDLE handle, bool verbose)
{
    auto* disk = verbose ? ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(handle) : nullptr;
    if (!disk)
        return {};

    // Reading nothing makes the driver notice a change of media.
    disk->ReadBlocks(disk, disk->Media->MediaId, 0, 0, nullptr);
    const EFI_BLOCK_IO_MEDIA& media = *disk->Media;
    return FormatMessage(Msg::BlockMedia, media.RemovableMedia ? "Removable " : "Fixed ",
                         media.MediaPresent ? "" : "not-present ", media.MediaId, media.BlockSize,
                         media.LastBlock, (media.LastBlock + 1) * media.BlockSize,
                         media.LogicalPartition ? "partition" : "raw", media.ReadOnly ? "ro" : "rw",
                         media.WriteCaching ? "cached" : "!cached");
}

WideString DumpPartitionInfo(EFI_HANDLE handle, bool verbose)
{
    const auto* partition = verbose ? ProtocolOn<EFI_PARTITION_INFO_PROTOCOL>(handle) : nullptr;
    if (!partition || partition->Type >= std::size(kPartitionTypes))
        return {};
    return Concat(
        FormatMessage(kPartitionTypes[partition->Type]), u"\r\n",
        FormatMessage(partition->System == 1 ? Msg::SystemPartitionYes : Msg::SystemPartitionNo));
}

} // namespace shell
