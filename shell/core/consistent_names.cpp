#include "shell/core/consistent_names.h"

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "base/format.h"
#include "base/parse.h"
#include "base/record.h"
#include "base/sort.h"
#include "shell/support/collation.h"
#include "shell/support/handle_database.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/simple_file_system.h"
#include "uefi/protocol/usb_io.h"

namespace shell {
namespace {

// Changing one of these changes the names that users' scripts rely on.
constexpr bool kAskUsbForMediaType = true;
constexpr bool kSerializeIscsi = false;
constexpr size_t kVendorDataLimit = 0;

// ACPI devices that count as no hardware.
constexpr uint16_t kPeripheralProducts[] = {kPnpKeyboard, kPnpParallelPort, kPnpSerialPort,
                                            kPnpFloppyDrive};

constexpr EFI_GUID kSasVendorGuid = "d487ddb4-008b-11d9-afdc-001083ffca4d"_guid;

struct [[gnu::packed]] SAS_VENDOR_DATA {
    uint32_t Reserved;
    uint64_t SasAddress;
    uint64_t Lun;
    uint16_t DeviceTopology;
    uint16_t RelativeTargetPort;
};
static_assert(sizeof(SAS_VENDOR_DATA) == 24);

enum MEDIA_TYPE : uint8_t { MediaNone, MediaFloppy, MediaHardDisk, MediaCd };
constexpr const char* kMediaPrefixes[] = {"F", "FP", "HD", "CD"};

constexpr uint8_t kUsbMassStorageClass = 8;

struct USB_MEDIA {
    uint8_t SubClass;
    MEDIA_TYPE Type;
};

// Subclasses of mass storage, by the command set that the device speaks.
constexpr uint8_t kUsbAtapi = 2;
constexpr uint8_t kUsbUfi = 4;
constexpr uint8_t kUsbSff8070i = 5;
constexpr uint8_t kUsbScsi = 6;

constexpr USB_MEDIA kUsbMedia[] = {{kUsbAtapi, MediaCd},
                                   {kUsbUfi, MediaFloppy},
                                   {kUsbSff8070i, MediaFloppy},
                                   {kUsbScsi, MediaHardDisk}};

// The fields of a name are written in letters and in digits by turns, so they need no separator.
struct CONSISTENT_NAME_STATE {
    DpView Path;
    Bytes NodeData; // what follows the fixed fields of the node at hand
    MEDIA_TYPE MediaType = MediaNone;
    WideString Text;
    bool DigitMode = false;

    void AppendLetters(uint64_t value)
    {
        constexpr uint64_t kBase = 25;
        if (value >= kBase)
            AppendLetters(value / kBase);
        Text.Append(static_cast<char16_t>(u'a' + value % kBase));
    }

    void AppendValues(std::initializer_list<uint64_t> values)
    {
        for (uint64_t value : values) {
            if (DigitMode)
                AppendFormat(Text, "%ld", value);
            else
                AppendLetters(value);
            DigitMode = !DigitMode;
        }
    }

    void AppendHexDigit(uint8_t value)
    {
        // In digits, a '1' always begins a pair: 10 to 15, and 16 for the one itself.
        if (DigitMode)
            AppendFormat(Text, "%d", value == 1 ? 16 : value);
        else
            Text.Append(static_cast<char16_t>(u'a' + value));
    }

    void AppendHexText(const char* format, const auto& value)
    {
        char text[kGuidTextLength + 1];
        for (char c : NarrowView(text, NarrowFormat(text, format, value))) {
            if (CharIsHexDigit(c))
                AppendHexDigit(HexCharToValue(c));
        }
        DigitMode = !DigitMode;
    }

    void AppendHexBytes(Bytes bytes)
    {
        for (uint8_t byte : bytes) {
            AppendHexDigit(byte >> 4);
            AppendHexDigit(byte & 0xF);
        }
        DigitMode = !DigitMode;
    }
};

using NAME = CONSISTENT_NAME_STATE;

void SerializeAcpi(NAME& name, const ACPI_HID_DEVICE_PATH& node)
{
    if (node.HID != PnpId(kPnpFloppyDrive))
        return;
    name.MediaType = MediaFloppy;
    name.AppendValues({node.UID});
}

MEDIA_TYPE UsbMediaType(DpView path)
{
    const Result<EFI_HANDLE> device = LocateDevice(gUsbIoProtocolGuid, path);
    auto* usb = device ? ProtocolOn<EFI_USB_IO_PROTOCOL>(*device) : nullptr;
    EFI_USB_INTERFACE_DESCRIPTOR interface = {};
    if (!usb || IsError(usb->UsbGetInterfaceDescriptor(usb, &interface)) ||
        interface.InterfaceClass != kUsbMassStorageClass)
        return MediaNone;
    for (const USB_MEDIA& media : kUsbMedia) {
        if (media.SubClass == interface.InterfaceSubClass)
            return media.Type;
    }
    return MediaNone;
}

void SerializeUsb(NAME& name, const USB_DEVICE_PATH& node)
{
    name.AppendValues({node.ParentPortNumber, node.InterfaceNumber});
    if (kAskUsbForMediaType && name.MediaType == MediaNone)
        name.MediaType = UsbMediaType(name.Path);
}

void SerializeMacAddress(NAME& name, const MAC_ADDRESS_DEVICE_PATH& node)
{
    name.AppendHexBytes(DpMacAddressBytes(node));
}

template <typename NODE>
void SerializeIp(NAME& name, const NODE& node)
{
    name.AppendHexBytes(BytesOf(node.LocalIpAddress));
    name.AppendValues({node.LocalPort});
    name.AppendHexBytes(BytesOf(node.RemoteIpAddress));
    name.AppendValues({node.RemotePort});
}

void SerializeInfiniBand(NAME& name, const INFINIBAND_DEVICE_PATH& node)
{
    name.AppendHexBytes(node.PortGid);
    name.AppendValues({node.ServiceId, node.TargetPortId, node.DeviceId});
}

template <typename NODE>
void SerializeVendor(NAME& name, const NODE& node)
{
    const EFI_GUID vendor = node.Guid;
    name.AppendHexText("%g", vendor);
    const auto sas = ReadAt<SAS_VENDOR_DATA>(name.NodeData);
    const Bytes data = name.NodeData.first(std::min(name.NodeData.size(), kVendorDataLimit));
    if (vendor == kSasVendorGuid && sas)
        name.AppendValues(
            {sas->SasAddress, sas->Lun, sas->DeviceTopology, sas->RelativeTargetPort});
    else if (!data.empty())
        name.AppendHexBytes(data);
}

void SerializeIscsi(NAME& name, const ISCSI_DEVICE_PATH& node)
{
    if (!kSerializeIscsi)
        return;
    name.AppendValues({node.NetworkProtocol, node.LoginOption, LoadUnaligned<uint64_t>(node.Lun),
                       node.TargetPortalGroupTag});
    name.AppendHexBytes(BytesOf(TextIn<char>(name.NodeData)));
}

void SerializeHardDrive(NAME& name, const HARD_DRIVE_DEVICE_PATH& node)
{
    if (name.MediaType == MediaNone)
        name.MediaType = MediaHardDisk;
    name.AppendValues({node.PartitionNumber});
}

void SerializeCdRom(NAME& name, const CDROM_DEVICE_PATH& node)
{
    name.MediaType = MediaCd;
    name.AppendValues({node.BootEntry});
}

void SerializeAtapi(NAME& name, const ATAPI_DEVICE_PATH& node)
{
    name.AppendValues({node.PrimarySecondary * 2U + node.SlaveMaster});
}

void Serialize1394(NAME& name, const F1394_DEVICE_PATH& node)
{
    name.AppendHexText("%lx", uint64_t{node.Guid});
}

// For the nodes that are no more than a few numbers.
template <typename NODE, auto NODE::*... Fields>
void SerializeFields(NAME& name, const NODE& node)
{
    name.AppendValues({LoadUnaligned<FieldType<Fields>>(&(node.*Fields))...});
}

// Applies a serializer to a node of its kind. The fields that a short node lacks read as zero.
template <auto Serialize>
void IfNode(NAME& name, DpView node)
{
    [&]<typename NODE>(void (*serialize)(NAME&, const NODE&)) {
        if (!DpNodeIs<NODE>(node))
            return;
        const Bytes bytes = BytesAt(node, node->Length);
        NODE fields = {};
        CopyBytes(MutableBytesOf(fields), bytes);
        name.NodeData = TailOf(bytes, sizeof(NODE));
        serialize(name, fields);
    }(Serialize);
}

template <auto First, auto... Rest>
constexpr auto Fields = IfNode<SerializeFields<RecordType<First>, First, Rest...>>;

constexpr void (*kSerializers[])(NAME&, DpView) = {
    IfNode<SerializeAcpi>,
    IfNode<SerializeAtapi>,
    Fields<&SCSI_DEVICE_PATH::Pun, &SCSI_DEVICE_PATH::Lun>,
    Fields<&FIBRE_CHANNEL_DEVICE_PATH::WWN, &FIBRE_CHANNEL_DEVICE_PATH::Lun>,
    IfNode<Serialize1394>,
    IfNode<SerializeUsb>,
    Fields<&I2O_DEVICE_PATH::Tid>,
    IfNode<SerializeMacAddress>,
    IfNode<SerializeIp<IPv4_DEVICE_PATH>>,
    IfNode<SerializeIp<IPv6_DEVICE_PATH>>,
    IfNode<SerializeInfiniBand>,
    Fields<&UART_DEVICE_PATH::BaudRate, &UART_DEVICE_PATH::DataBits, &UART_DEVICE_PATH::Parity,
           &UART_DEVICE_PATH::StopBits>,
    IfNode<SerializeVendor<MESSAGING_VENDOR_DEVICE_PATH>>,
    IfNode<SerializeVendor<MEDIA_VENDOR_DEVICE_PATH>>,
    Fields<&LOGICAL_UNIT_DEVICE_PATH::Lun>,
    Fields<&SATA_DEVICE_PATH::HBAPortNumber, &SATA_DEVICE_PATH::PortMultiplierPortNumber,
           &SATA_DEVICE_PATH::Lun>,
    IfNode<SerializeIscsi>,
    IfNode<SerializeHardDrive>,
    IfNode<SerializeCdRom>,
};

bool IsHardwareNode(DpView node)
{
    if (node->Type != ACPI_DEVICE_PATH)
        return node->Type == HARDWARE_DEVICE_PATH;
    const uint32_t id = ReadAt<uint32_t>(BytesAt(node, node->Length), sizeof(*node)).value_or(0);
    return std::find(std::begin(kPeripheralProducts), std::end(kPeripheralProducts),
                     EisaProduct(id)) == std::end(kPeripheralProducts);
}

// The hardware nodes as text. Any other node between them leaves an end of instance in its place.
Result<WideString> HardwarePathOf(DpView path)
{
    constexpr EFI_DEVICE_PATH_PROTOCOL kGap = {END_DEVICE_PATH, END_INSTANCE_SUBTYPE, sizeof(kGap)};
    Array<uint8_t> hardware;
    size_t upToLastHardware = 0;
    for (DpView node : DpNodes(path)) {
        const bool kept = IsHardwareNode(node);
        TRY(Allocated(hardware.AppendAll(kept ? BytesAt(node, node->Length) : BytesOf(kGap))));
        upToLastHardware = kept ? hardware.Size() : upToLastHardware;
    }
    if (upToLastHardware == 0)
        return WideString();
    hardware.Truncate(upToLastHardware);
    TRY(Allocated(hardware.AppendAll(BytesOf(kEndOfPath))));
    return Allocated(DpToText(DpFromBytes(hardware.Span())));
}

const WideString* FindHardware(const HardwareTable& table, const WideString& hardware)
{
    return std::find_if(table.begin(), table.end(), [&](const WideString& entry) {
        return NamesEqual(entry.CStr(), hardware.CStr());
    });
}

} // namespace

Result<HardwareTable> BuildHardwareTable()
{
    HardwareTable table;
    for (EFI_HANDLE handle :
         HandlesForAnyProtocol({&gBlockIoProtocolGuid, &gSimpleFileSystemProtocolGuid})) {
        const DpView path = DpOfHandle(handle);
        if (!DpIsValid(path))
            continue;
        WideString hardware = TRY(HardwarePathOf(path));
        if (FindHardware(table, hardware) == table.end())
            TRY(Allocated(table.Append(std::move(hardware))));
    }
    SortElements(table, [](const WideString& a, const WideString& b) {
        return CompareNames(a.CStr(), b.CStr());
    });
    return table;
}

WideString ConsistentMappingName(DpView path, const HardwareTable& table)
{
    const Result<WideString> hardware = HardwarePathOf(path);
    const WideString* entry = hardware ? FindHardware(table, *hardware) : table.end();
    if (entry == table.end())
        return WideString::Missing();

    NAME name = {.Path = path};
    for (DpView node : DpNodes(path)) {
        for (const auto serialize : kSerializers)
            serialize(name, node);
    }
    return Concat(Format("%a%d", kMediaPrefixes[name.MediaType], entry - table.begin()), name.Text,
                  u":");
}

} // namespace shell
