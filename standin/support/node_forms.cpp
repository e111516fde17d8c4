#include "standin/support/node_forms.h"

#include <bit>

#include "uefi/protocol/ram_disk.h"
#include "uefi/protocol/serial_io.h"

namespace standin::support {
namespace {

using HEADER = EFI_DEVICE_PATH_PROTOCOL;
using ACPI = ACPI_HID_DEVICE_PATH;
using ACPI_EX = ACPI_EXTENDED_HID_DEVICE_PATH;
using INFINIBAND = INFINIBAND_DEVICE_PATH;
using IPv4 = IPv4_DEVICE_PATH;
using IPv6 = IPv6_DEVICE_PATH;
using ISCSI = ISCSI_DEVICE_PATH;
using MESSAGING_VENDOR = MESSAGING_VENDOR_DEVICE_PATH;
using PARTITION = HARD_DRIVE_DEVICE_PATH;
using RAM_DISK = RAM_DISK_DEVICE_PATH;
using UART = UART_DEVICE_PATH;
using USB_CLASS = USB_CLASS_DEVICE_PATH;

// The field that is a member of a node's structure.
#define MEMBER(codec, NODE, member) (FIELD{&(codec), offsetof(NODE, member), sizeof(NODE::member)})

// The field that follows a node's structure.
template <typename NODE>
constexpr FIELD Behind(const CODEC& codec, uint8_t size = 0)
{
    return {&codec, sizeof(NODE), size};
}

template <typename NODE>
constexpr NODE_KIND kKind = {NODE::kType, NODE::kSubType, sizeof(NODE)};

template <typename T>
constexpr IMPLIED_BYTES Implies(uint8_t offset, T value, bool isShortcut)
{
    IMPLIED_BYTES implied = {.Offset = offset, .Size = sizeof(T), .IsShortcut = isShortcut};
    std::ranges::copy(std::bit_cast<std::array<uint8_t, sizeof(T)>>(value), implied.Value.begin());
    return implied;
}

// These names are no shortcuts: everybody knows a root bridge as "PciRoot".
constexpr IMPLIED_BYTES Pnp(uint16_t product)
{
    return Implies(offsetof(ACPI, HID), PnpId(product), false);
}

constexpr IMPLIED_BYTES DiskType(const EFI_GUID& type)
{
    return Implies(offsetof(RAM_DISK, TypeGuid), type, false);
}

constexpr IMPLIED_BYTES Vendor(const EFI_GUID& vendor)
{
    return Implies(offsetof(MESSAGING_VENDOR, Guid), vendor, true);
}

constexpr IMPLIED_BYTES UsbClass(uint8_t code)
{
    return Implies(offsetof(USB_CLASS, DeviceClass), code, true);
}

constexpr NAMED_VALUE kAtaChannels[] = {{0, u"Primary"}, {1, u"Secondary"}};
constexpr NAMED_VALUE kAtaDrives[] = {{0, u"Master"}, {1, u"Slave"}};
constexpr NAMED_VALUE kFlowControls[] = {{0, u"None"}, {1, u"Hardware"}, {2, u"XonXoff"}};
constexpr NAMED_VALUE kIpProtocols[] = {{6, u"TCP"}, {17, u"UDP"}};
constexpr NAMED_VALUE kIpv4Origins[] = {{0, u"DHCP"}, {1, u"Static"}};
constexpr NAMED_VALUE kIpv6Origins[] = {
    {0, u"Static"}, {1, u"StatelessAutoConfigure"}, {2, u"StatefulAutoConfigure"}};
constexpr NAMED_VALUE kDefault[] = {{0, u"DEFAULT"}};
constexpr NAMED_VALUE kParities[] = {{DefaultParity, u"D"}, {NoParity, u"N"},
                                     {EvenParity, u"E"},    {OddParity, u"O"},
                                     {MarkParity, u"M"},    {SpaceParity, u"S"}};
constexpr NAMED_VALUE kStopBits[] = {
    {DefaultStopBits, u"D"}, {OneStopBit, u"1"}, {OneFiveStopBits, u"1.5"}, {TwoStopBits, u"2"}};
constexpr NAMED_VALUE kPartitionTypes[] = {{SIGNATURE_TYPE_MBR, u"MBR"},
                                           {SIGNATURE_TYPE_GUID, u"GPT"}};
constexpr NAMED_VALUE kBbsTypes[] = {{1, u"Floppy"}, {2, u"HD"},  {3, u"CDROM"},
                                     {4, u"PCMCIA"}, {5, u"USB"}, {6, u"Network"}};

constexpr uint16_t kHeaderDigestBits = 0x0003;
constexpr uint16_t kDataDigestBits = 0x000C;
constexpr uint16_t kAuthenticationBits = 0x1C00;
constexpr NAMED_VALUE kHeaderDigests[] = {{0, u"None"}, {0x0002, u"CRC32C"}};
constexpr NAMED_VALUE kDataDigests[] = {{0, u"None"}, {0x0008, u"CRC32C"}};
constexpr NAMED_VALUE kAuthentications[] = {
    {0, u"CHAP_BI"}, {0x0800, u"None"}, {0x1000, u"CHAP_UNI"}, {0x1800, u"None"}};
constexpr NAMED_VALUE kIscsiTransports[] = {{0, u"TCP"}};

constexpr std::initializer_list<FIELD> kUid = {MEMBER(kHex, ACPI, UID)};
constexpr std::initializer_list<FIELD> kVendorFields = {
    MEMBER(kGuid, MESSAGING_VENDOR, Guid), Behind<MESSAGING_VENDOR>(kData).Only(SHOWN::IfPresent)};
constexpr std::initializer_list<FIELD> kUsbFields = {
    MEMBER(kHex, USB_CLASS, VendorId).Or(u"0xFFFF"),
    MEMBER(kHex, USB_CLASS, ProductId).Or(u"0xFFFF"),
    MEMBER(kHex, USB_CLASS, DeviceSubClass).Or(u"0xFF"),
    MEMBER(kHex, USB_CLASS, DeviceProtocol).Or(u"0xFF")};
constexpr std::initializer_list<FIELD> kDiskFields = {MEMBER(kHex, RAM_DISK, StartingAddress),
                                                      MEMBER(kHex, RAM_DISK, EndingAddress),
                                                      MEMBER(kDecimal, RAM_DISK, Instance)};
constexpr std::initializer_list<FIELD> kRawFields = {MEMBER(kDecimal, HEADER, SubType),
                                                     Behind<HEADER>(kData).Only(SHOWN::IfPresent)};

// clang-format off
constexpr NODE_FORM kForms[] = {
    {u"Pci", kKind<PCI_DEVICE_PATH>,
     {MEMBER(kHex, PCI_DEVICE_PATH, Device), MEMBER(kHex, PCI_DEVICE_PATH, Function)}},
    {u"PcCard", kKind<PCCARD_DEVICE_PATH>, {MEMBER(kHex, PCCARD_DEVICE_PATH, FunctionNumber)}},
    {u"MemoryMapped", kKind<MEMMAP_DEVICE_PATH>,
     {MEMBER(kHex, MEMMAP_DEVICE_PATH, MemoryType),
      MEMBER(kHex, MEMMAP_DEVICE_PATH, StartingAddress),
      MEMBER(kHex, MEMMAP_DEVICE_PATH, EndingAddress)}},
    {u"VenHw", kKind<HARDWARE_VENDOR_DEVICE_PATH>, kVendorFields},
    {u"Ctrl", kKind<CONTROLLER_DEVICE_PATH>,
     {MEMBER(kHex, CONTROLLER_DEVICE_PATH, ControllerNumber)}},

    {u"PciRoot", kKind<ACPI>, kUid, Pnp(kPnpPciRoot)},
    {u"PcieRoot", kKind<ACPI>, kUid, Pnp(kPnpPcieRoot)},
    {u"Floppy", kKind<ACPI>, kUid, Pnp(kPnpFloppyDrive)},
    {u"Keyboard", kKind<ACPI>, kUid, Pnp(kPnpKeyboard)},
    {u"Serial", kKind<ACPI>, kUid, Pnp(kPnpSerialPort)},
    {u"ParallelPort", kKind<ACPI>, kUid, Pnp(kPnpParallelPort)},
    {u"Acpi", kKind<ACPI>, {MEMBER(kEisaId, ACPI, HID), MEMBER(kHex, ACPI, UID)}},
    {u"AcpiEx", {ACPI_EX::kType, ACPI_EX::kSubType, sizeof(ACPI_EX) + 3},
     {MEMBER(kEisaId, ACPI_EX, HID), MEMBER(kEisaId, ACPI_EX, CID), MEMBER(kHex, ACPI_EX, UID),
      Behind<ACPI_EX>(kAcpiText, 0), Behind<ACPI_EX>(kAcpiText, 2), Behind<ACPI_EX>(kAcpiText, 1)}},
    {u"AcpiAdr", kKind<ACPI_ADR_DEVICE_PATH>,
     {MEMBER(kDisplayAddresses, ACPI_ADR_DEVICE_PATH, ADR)}},

    {u"Ata", kKind<ATAPI_DEVICE_PATH>,
     {MEMBER(kHex, ATAPI_DEVICE_PATH, PrimarySecondary).Named(kAtaChannels),
      MEMBER(kHex, ATAPI_DEVICE_PATH, SlaveMaster).Named(kAtaDrives),
      MEMBER(kHex, ATAPI_DEVICE_PATH, Lun)}},
    {u"Scsi", kKind<SCSI_DEVICE_PATH>,
     {MEMBER(kHex, SCSI_DEVICE_PATH, Pun), MEMBER(kHex, SCSI_DEVICE_PATH, Lun)}},
    {u"Fibre", kKind<FIBRE_CHANNEL_DEVICE_PATH>,
     {MEMBER(kHex, FIBRE_CHANNEL_DEVICE_PATH, WWN), MEMBER(kHex, FIBRE_CHANNEL_DEVICE_PATH, Lun)}},
    {u"I1394", kKind<F1394_DEVICE_PATH>, {MEMBER(kHex, F1394_DEVICE_PATH, Guid)}},
    {u"USB", kKind<USB_DEVICE_PATH>,
     {MEMBER(kHex, USB_DEVICE_PATH, ParentPortNumber),
      MEMBER(kHex, USB_DEVICE_PATH, InterfaceNumber)}},
    {u"I2O", kKind<I2O_DEVICE_PATH>, {MEMBER(kHex, I2O_DEVICE_PATH, Tid)}},
    {u"Infiniband", kKind<INFINIBAND>,
     {MEMBER(kHex, INFINIBAND, ResourceFlags), MEMBER(kGuid, INFINIBAND, PortGid),
      MEMBER(kHex, INFINIBAND, ServiceId), MEMBER(kHex, INFINIBAND, TargetPortId),
      MEMBER(kHex, INFINIBAND, DeviceId)}},
    {u"VenPcAnsi", kKind<MESSAGING_VENDOR>, {}, Vendor(gPcAnsiGuid)},
    {u"VenVt100", kKind<MESSAGING_VENDOR>, {}, Vendor(gVt100Guid)},
    {u"VenVt100Plus", kKind<MESSAGING_VENDOR>, {}, Vendor(gVt100PlusGuid)},
    {u"VenUtf8", kKind<MESSAGING_VENDOR>, {}, Vendor(gVtUtf8Guid)},
    {u"UartFlowCtrl",
     {MESSAGING_VENDOR::kType, MESSAGING_VENDOR::kSubType,
      sizeof(MESSAGING_VENDOR) + sizeof(uint32_t)},
     {Behind<MESSAGING_VENDOR>(kHex, sizeof(uint32_t)).Named(kFlowControls)},
     Vendor(gUartFlowControlGuid)},
    {u"VenMsg", kKind<MESSAGING_VENDOR>, kVendorFields},
    {u"MAC", kKind<MAC_ADDRESS_DEVICE_PATH>,
     {MEMBER(kMacAddress, MAC_ADDRESS_DEVICE_PATH, MacAddress),
      MEMBER(kHex, MAC_ADDRESS_DEVICE_PATH, IfType)}},
    {u"IPv4", kKind<IPv4>,
     {MEMBER(kIpAddress, IPv4, RemoteIpAddress),
      MEMBER(kHex, IPv4, Protocol).Named(kIpProtocols).Detail(),
      MEMBER(kHex, IPv4, StaticIpAddress).Named(kIpv4Origins).Detail(),
      MEMBER(kIpAddress, IPv4, LocalIpAddress).Detail(),
      MEMBER(kIpAddress, IPv4, GatewayIpAddress).Detail(),
      MEMBER(kIpAddress, IPv4, SubnetMask).Detail()}},
    {u"IPv6", kKind<IPv6>,
     {MEMBER(kIpAddress, IPv6, RemoteIpAddress),
      MEMBER(kHex, IPv6, Protocol).Named(kIpProtocols).Detail(),
      MEMBER(kHex, IPv6, IpAddressOrigin).Named(kIpv6Origins).Detail(),
      MEMBER(kIpAddress, IPv6, LocalIpAddress).Detail(),
      MEMBER(kIpAddress, IPv6, GatewayIpAddress).Detail(),
      MEMBER(kHex, IPv6, PrefixLength).Detail()}},
    {u"Uart", kKind<UART>,
     {MEMBER(kDecimal, UART, BaudRate).Named(kDefault).Or(u"115200"),
      MEMBER(kDecimal, UART, DataBits).Named(kDefault).Or(u"8"),
      MEMBER(kHex, UART, Parity).Named(kParities), MEMBER(kHex, UART, StopBits).Named(kStopBits)}},
    {u"UsbAudio", kKind<USB_CLASS>, kUsbFields, UsbClass(0x01)},
    {u"UsbCDCControl", kKind<USB_CLASS>, kUsbFields, UsbClass(0x02)},
    {u"UsbHID", kKind<USB_CLASS>, kUsbFields, UsbClass(0x03)},
    {u"UsbImage", kKind<USB_CLASS>, kUsbFields, UsbClass(0x06)},
    {u"UsbPrinter", kKind<USB_CLASS>, kUsbFields, UsbClass(0x07)},
    {u"UsbMassStorage", kKind<USB_CLASS>, kUsbFields, UsbClass(0x08)},
    {u"UsbHub", kKind<USB_CLASS>, kUsbFields, UsbClass(0x09)},
    {u"UsbCDCData", kKind<USB_CLASS>, kUsbFields, UsbClass(0x0A)},
    {u"UsbSmartCard", kKind<USB_CLASS>, kUsbFields, UsbClass(0x0B)},
    {u"UsbVideo", kKind<USB_CLASS>, kUsbFields, UsbClass(0x0E)},
    {u"UsbDiagnostic", kKind<USB_CLASS>, kUsbFields, UsbClass(0xDC)},
    {u"UsbWireless", kKind<USB_CLASS>, kUsbFields, UsbClass(0xE0)},
    {u"UsbClass", kKind<USB_CLASS>,
     {MEMBER(kHex, USB_CLASS, VendorId).Or(u"0xFFFF"),
      MEMBER(kHex, USB_CLASS, ProductId).Or(u"0xFFFF"),
      MEMBER(kHex, USB_CLASS, DeviceClass).Or(u"0xFF"),
      MEMBER(kHex, USB_CLASS, DeviceSubClass).Or(u"0xFF"),
      MEMBER(kHex, USB_CLASS, DeviceProtocol).Or(u"0xFF")}},
    {u"UsbWwid", kKind<USB_WWID_DEVICE_PATH>,
     {MEMBER(kHex, USB_WWID_DEVICE_PATH, VendorId), MEMBER(kHex, USB_WWID_DEVICE_PATH, ProductId),
      MEMBER(kHex, USB_WWID_DEVICE_PATH, InterfaceNumber),
      Behind<USB_WWID_DEVICE_PATH>(kSerialNumber)}},
    {u"Unit", kKind<LOGICAL_UNIT_DEVICE_PATH>, {MEMBER(kHex, LOGICAL_UNIT_DEVICE_PATH, Lun)}},
    {u"Sata", kKind<SATA_DEVICE_PATH>,
     {MEMBER(kHex, SATA_DEVICE_PATH, HBAPortNumber),
      MEMBER(kHex, SATA_DEVICE_PATH, PortMultiplierPortNumber).Or(u"0xFFFF"),
      MEMBER(kHex, SATA_DEVICE_PATH, Lun)}},
    {u"iSCSI", kKind<ISCSI>,
     {Behind<ISCSI>(kTerminatedText), MEMBER(kHex, ISCSI, TargetPortalGroupTag),
      MEMBER(kBigEndianHex, ISCSI, Lun),
      MEMBER(kHex, ISCSI, LoginOption).Named(kHeaderDigests, kHeaderDigestBits),
      MEMBER(kHex, ISCSI, LoginOption).Named(kDataDigests, kDataDigestBits),
      MEMBER(kHex, ISCSI, LoginOption).Named(kAuthentications, kAuthenticationBits).Or(u"None"),
      MEMBER(kHex, ISCSI, NetworkProtocol).Named(kIscsiTransports)}},
    {u"Vlan", kKind<VLAN_DEVICE_PATH>, {MEMBER(kDecimal, VLAN_DEVICE_PATH, VlanId)}},
    {u"NVMe", kKind<NVME_NAMESPACE_DEVICE_PATH>,
     {MEMBER(kHex, NVME_NAMESPACE_DEVICE_PATH, NamespaceId),
      MEMBER(kEui64, NVME_NAMESPACE_DEVICE_PATH, NamespaceUuid)}},
    {u"Uri", kKind<URI_DEVICE_PATH>, {Behind<URI_DEVICE_PATH>(kUri)}},
    {u"UFS", kKind<UFS_DEVICE_PATH>,
     {MEMBER(kHex, UFS_DEVICE_PATH, Pun), MEMBER(kHex, UFS_DEVICE_PATH, Lun)}},
    {u"SD", kKind<SD_DEVICE_PATH>, {MEMBER(kHex, SD_DEVICE_PATH, SlotNumber)}},
    {u"eMMC", kKind<EMMC_DEVICE_PATH>, {MEMBER(kHex, EMMC_DEVICE_PATH, SlotNumber)}},
    {u"Dns", kKind<DNS_DEVICE_PATH>, {Behind<DNS_DEVICE_PATH>(kDnsServers)}},

    {u"HD", kKind<PARTITION>,
     {MEMBER(kDecimal, PARTITION, PartitionNumber),
      MEMBER(kDecimal, PARTITION, SignatureType).Named(kPartitionTypes).Or(u"GPT"),
      MEMBER(kPartitionSignature, PARTITION, Signature),
      MEMBER(kHex, PARTITION, PartitionStart), MEMBER(kHex, PARTITION, PartitionSize)}},
    {u"CDROM", kKind<CDROM_DEVICE_PATH>,
     {MEMBER(kHex, CDROM_DEVICE_PATH, BootEntry),
      MEMBER(kHex, CDROM_DEVICE_PATH, PartitionStart).Detail(),
      MEMBER(kHex, CDROM_DEVICE_PATH, PartitionSize).Detail()}},
    {u"VenMedia", kKind<MEDIA_VENDOR_DEVICE_PATH>, kVendorFields},
    {u"Media", kKind<MEDIA_PROTOCOL_DEVICE_PATH>,
     {MEMBER(kGuid, MEDIA_PROTOCOL_DEVICE_PATH, Protocol)}},
    {u"FvFile", kKind<FV_FILE_DEVICE_PATH>, {MEMBER(kGuid, FV_FILE_DEVICE_PATH, FvFileName)}},
    {u"Fv", kKind<FV_DEVICE_PATH>, {MEMBER(kGuid, FV_DEVICE_PATH, FvName)}},
    {u"Offset", kKind<RELATIVE_OFFSET_RANGE_DEVICE_PATH>,
     {MEMBER(kHex, RELATIVE_OFFSET_RANGE_DEVICE_PATH, StartingOffset),
      MEMBER(kHex, RELATIVE_OFFSET_RANGE_DEVICE_PATH, EndingOffset)}},
    {u"VirtualDisk", kKind<RAM_DISK>, kDiskFields, DiskType(gVirtualDiskGuid)},
    {u"VirtualCD", kKind<RAM_DISK>, kDiskFields, DiskType(gVirtualCdGuid)},
    {u"PersistentVirtualDisk", kKind<RAM_DISK>, kDiskFields, DiskType(gPersistentVirtualDiskGuid)},
    {u"PersistentVirtualCD", kKind<RAM_DISK>, kDiskFields, DiskType(gPersistentVirtualCdGuid)},
    {u"RamDisk", kKind<RAM_DISK>,
     {MEMBER(kHex, RAM_DISK, StartingAddress), MEMBER(kHex, RAM_DISK, EndingAddress),
      MEMBER(kDecimal, RAM_DISK, Instance), MEMBER(kGuid, RAM_DISK, TypeGuid)}},

    {u"BBS", kKind<BBS_BBS_DEVICE_PATH>,
     {MEMBER(kHex, BBS_BBS_DEVICE_PATH, DeviceType).Named(kBbsTypes),
      Behind<BBS_BBS_DEVICE_PATH>(kTerminatedText),
      MEMBER(kHex, BBS_BBS_DEVICE_PATH, StatusFlag).Detail()}},

    {u"HardwarePath", {HARDWARE_DEVICE_PATH, {}}, kRawFields},
    {u"AcpiPath", {ACPI_DEVICE_PATH, {}}, kRawFields},
    {u"Msg", {MESSAGING_DEVICE_PATH, {}}, kRawFields},
    {u"MediaPath", {MEDIA_DEVICE_PATH, {}}, kRawFields},
    {u"BbsPath", {BBS_DEVICE_PATH, {}}, kRawFields},
    {u"Path", {},
     {MEMBER(kDecimal, HEADER, Type), MEMBER(kDecimal, HEADER, SubType),
      Behind<HEADER>(kData).Only(SHOWN::IfPresent)}},
};
// clang-format on

} // namespace

constexpr std::span<const NODE_FORM> kNodeForms = kForms;

} // namespace standin::support
