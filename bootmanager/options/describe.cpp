#include "bootmanager/options/describe.h"

#include "base/byte_reader.h"
#include "base/format.h"
#include "bootmanager/options/media.h"
#include "uefi/protocol/load_file.h"
#include "uefi/protocol/simple_file_system.h"

namespace boot {
namespace {

constexpr size_t kEthernetAddressSize = 6;

DpView PathOfLoader(EFI_HANDLE handle)
{
    return HasProtocol(handle, gLoadFileProtocolGuid) ? DpOfHandle(handle) : nullptr;
}

// Steps over the node if it is a NODE.
template <typename NODE>
DpView Take(DpView& node)
{
    return DpNodeIs<NODE>(node) ? std::exchange(node, DpNextNode(node)) : nullptr;
}

Description DescribeNetwork(EFI_HANDLE handle)
{
    const auto* mac = DpFindNode<MAC_ADDRESS_DEVICE_PATH>(PathOfLoader(handle));
    if (!mac)
        return std::nullopt;

    DpView node = DpNextNode(&mac->Header);
    const auto* vlan = DpNodeAs<VLAN_DEVICE_PATH>(Take<VLAN_DEVICE_PATH>(node));
    Take<WIFI_DEVICE_PATH>(node);
    const bool ipv6 = !Take<IPv4_DEVICE_PATH>(node) && Take<IPv6_DEVICE_PATH>(node);
    Take<DNS_DEVICE_PATH>(node);

    WideString text =
        Format(u"%sv%d (MAC:", Take<URI_DEVICE_PATH>(node) ? u"HTTP" : u"PXE", ipv6 ? 6 : 4);
    for (const uint8_t byte : Bytes(mac->MacAddress.Addr).first(kEthernetAddressSize))
        AppendFormat(text, u"%02x", byte);
    if (vlan)
        AppendFormat(text, u" VLAN%d", vlan->VlanId);
    return std::move(text.Append(u')'));
}

Description DescribeLoadFile(EFI_HANDLE handle)
{
    const auto* file = DpFindNode<FILE_PATH_DEVICE_PATH>(PathOfLoader(handle));
    return file ? Description(TextIn<char16_t>(DpNodeData(*file))) : std::nullopt;
}

bool IsLastButForUnits(DpView node)
{
    for (DpView later : DpNodes(DpNextNode(node))) {
        if (!DpNodeIs<LOGICAL_UNIT_DEVICE_PATH>(later))
            return false;
    }
    return true;
}

// Null for a node that does not tell what the device is.
const char16_t* DeviceTypeAt(DpView node, MEDIUM medium)
{
    const bool removable = medium == MEDIUM::Removable;
    if (node->Type == ACPI_DEVICE_PATH) {
        const auto hid =
            ReadAt<uint32_t>(BytesAt(node, node->Length), offsetof(ACPI_HID_DEVICE_PATH, HID));
        return hid && *hid >> 16 == kPnpFloppyDrive ? u"Floppy" : nullptr;
    }
    if (DpNodeIs<CONTROLLER_DEVICE_PATH>(node))
        return medium == MEDIUM::NoBlocks ? u"Misc Device"
               : removable                ? u"Removable Disk"
                                          : u"Hard Drive";
    if (!IsLastButForUnits(node))
        return nullptr;
    if (DpNodeIs<ATAPI_DEVICE_PATH>(node) || DpNodeIs<SATA_DEVICE_PATH>(node))
        return removable ? u"DVD/CDROM" : u"Hard Drive";
    if (DpNodeIs<USB_DEVICE_PATH>(node))
        return u"USB Device";
    return DpNodeIs<SCSI_DEVICE_PATH>(node) ? u"SCSI Device" : nullptr;
}

const char16_t* DescribeByDeviceType(EFI_HANDLE handle)
{
    for (DpView node : DpNodes(DpOfHandle(handle))) {
        if (const char16_t* type = DeviceTypeAt(node, MediumOf(handle)))
            return type;
    }
    return HasProtocol(handle, gSimpleFileSystemProtocolGuid) ? u"Non-Block Boot Device"
                                                              : u"Misc Device";
}

constexpr Description (*kDescribers[])(EFI_HANDLE) = {
    DescribeUsbDevice, DescribeDiskInfo, DescribeNetwork, DescribeLoadFile, DescribeNvme};

} // namespace

WideString DescribeBootHandle(EFI_HANDLE handle)
{
    WideString text(u"UEFI ");
    for (const auto describe : kDescribers) {
        if (const Description description = describe(handle))
            return std::move(text.Append(*description));
    }
    return std::move(text.Append(DescribeByDeviceType(handle)));
}

EFI_STATUS NumberDuplicateDescriptions(std::span<LOAD_OPTION_RECORD> options)
{
    // From the back, so that the earlier ones are still as their devices gave them.
    for (size_t index = options.size(); index-- > 0;) {
        WideString& description = options[index].Description;
        const size_t earlier =
            std::count_if(options.begin(), options.begin() + index,
                          [&](auto& option) { return option.Description == description.View(); });
        if (earlier > 0 && !AppendFormat(description, u" %d", earlier + 1))
            return EFI_OUT_OF_RESOURCES;
    }
    return EFI_SUCCESS;
}

} // namespace boot
