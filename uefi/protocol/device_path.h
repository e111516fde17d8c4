// Device paths: the node header and the layout of each kind of node.
//
// A node's structure names its own type and subtype, and leaves out any text or data that follows
// its fixed fields.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDevicePathProtocolGuid = "09576e91-6d3f-11d2-8e39-00a0c969723b"_guid;

struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDevicePathProtocolGuid;

    uint8_t Type;
    uint8_t SubType;
    uint16_t Length; // of the whole node
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

constexpr uint8_t HARDWARE_DEVICE_PATH = 0x01;
constexpr uint8_t ACPI_DEVICE_PATH = 0x02;
constexpr uint8_t MESSAGING_DEVICE_PATH = 0x03;
constexpr uint8_t MEDIA_DEVICE_PATH = 0x04;
constexpr uint8_t BBS_DEVICE_PATH = 0x05;
constexpr uint8_t END_DEVICE_PATH = 0x7F;

constexpr uint8_t END_INSTANCE_SUBTYPE = 0x01;
constexpr uint8_t END_ENTIRE_SUBTYPE = 0xFF;

constexpr uint16_t kEisaPnpVendor = 0x41D0; // "PNP", compressed

// The compressed EISA id of a "PNPxxxx" device.
constexpr uint32_t PnpId(uint16_t product)
{
    return uint32_t{product} << 16 | kEisaPnpVendor;
}

// The product part of a compressed EISA id, whatever its vendor.
constexpr uint16_t EisaProduct(uint32_t id)
{
    return static_cast<uint16_t>(id >> 16);
}

// The "PNPxxxx" products that device paths name.
constexpr uint16_t kPnpKeyboard = 0x0301;
constexpr uint16_t kPnpParallelPort = 0x0401;
constexpr uint16_t kPnpSerialPort = 0x0501;
constexpr uint16_t kPnpFloppyDrive = 0x0604;
constexpr uint16_t kPnpIsaBus = 0x0A00;
constexpr uint16_t kPnpPciRoot = 0x0A03;
constexpr uint16_t kPnpPcieRoot = 0x0A08;

struct [[gnu::packed]] PCI_DEVICE_PATH {
    static constexpr uint8_t kType = HARDWARE_DEVICE_PATH, kSubType = 1;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t Function;
    uint8_t Device;
};
static_assert(sizeof(PCI_DEVICE_PATH) == 6);

struct [[gnu::packed]] PCCARD_DEVICE_PATH {
    static constexpr uint8_t kType = HARDWARE_DEVICE_PATH, kSubType = 2;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t FunctionNumber;
};
static_assert(sizeof(PCCARD_DEVICE_PATH) == 5);

struct [[gnu::packed]] MEMMAP_DEVICE_PATH {
    static constexpr uint8_t kType = HARDWARE_DEVICE_PATH, kSubType = 3;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t MemoryType;
    uint64_t StartingAddress;
    uint64_t EndingAddress;
};
static_assert(sizeof(MEMMAP_DEVICE_PATH) == 24);

struct [[gnu::packed]] HARDWARE_VENDOR_DEVICE_PATH {
    static constexpr uint8_t kType = HARDWARE_DEVICE_PATH, kSubType = 4;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID Guid;
};
static_assert(sizeof(HARDWARE_VENDOR_DEVICE_PATH) == 20);

struct [[gnu::packed]] CONTROLLER_DEVICE_PATH {
    static constexpr uint8_t kType = HARDWARE_DEVICE_PATH, kSubType = 5;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t ControllerNumber;
};
static_assert(sizeof(CONTROLLER_DEVICE_PATH) == 8);

struct [[gnu::packed]] ACPI_HID_DEVICE_PATH {
    static constexpr uint8_t kType = ACPI_DEVICE_PATH, kSubType = 1;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t HID;
    uint32_t UID;
};
static_assert(sizeof(ACPI_HID_DEVICE_PATH) == 12);

struct [[gnu::packed]] ACPI_EXTENDED_HID_DEVICE_PATH {
    static constexpr uint8_t kType = ACPI_DEVICE_PATH, kSubType = 2;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t HID;
    uint32_t UID;
    uint32_t CID;
};
static_assert(sizeof(ACPI_EXTENDED_HID_DEVICE_PATH) == 16);

struct [[gnu::packed]] ACPI_ADR_DEVICE_PATH {
    static constexpr uint8_t kType = ACPI_DEVICE_PATH, kSubType = 3;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t ADR;
};
static_assert(sizeof(ACPI_ADR_DEVICE_PATH) == 8);

struct [[gnu::packed]] ATAPI_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 1;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t PrimarySecondary;
    uint8_t SlaveMaster;
    uint16_t Lun;
};
static_assert(sizeof(ATAPI_DEVICE_PATH) == 8);

struct [[gnu::packed]] SCSI_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 2;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t Pun;
    uint16_t Lun;
};
static_assert(sizeof(SCSI_DEVICE_PATH) == 8);

struct [[gnu::packed]] FIBRE_CHANNEL_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 3;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t Reserved;
    uint64_t WWN;
    uint64_t Lun;
};
static_assert(sizeof(FIBRE_CHANNEL_DEVICE_PATH) == 24);

struct [[gnu::packed]] F1394_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 4;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t Reserved;
    uint64_t Guid;
};
static_assert(sizeof(F1394_DEVICE_PATH) == 16);

struct [[gnu::packed]] USB_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 5;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t ParentPortNumber;
    uint8_t InterfaceNumber;
};
static_assert(sizeof(USB_DEVICE_PATH) == 6);

struct [[gnu::packed]] I2O_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 6;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t Tid;
};
static_assert(sizeof(I2O_DEVICE_PATH) == 8);

struct [[gnu::packed]] INFINIBAND_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 9;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t ResourceFlags;
    uint8_t PortGid[16];
    uint64_t ServiceId;
    uint64_t TargetPortId;
    uint64_t DeviceId;
};
static_assert(sizeof(INFINIBAND_DEVICE_PATH) == 48);

struct [[gnu::packed]] MESSAGING_VENDOR_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 10;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID Guid;
};
static_assert(sizeof(MESSAGING_VENDOR_DEVICE_PATH) == 20);

struct [[gnu::packed]] MAC_ADDRESS_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 11;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_MAC_ADDRESS MacAddress;
    uint8_t IfType;
};
static_assert(sizeof(MAC_ADDRESS_DEVICE_PATH) == 37);

struct [[gnu::packed]] IPv4_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 12;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_IPv4_ADDRESS LocalIpAddress;
    EFI_IPv4_ADDRESS RemoteIpAddress;
    uint16_t LocalPort;
    uint16_t RemotePort;
    uint16_t Protocol;
    uint8_t StaticIpAddress;
    EFI_IPv4_ADDRESS GatewayIpAddress;
    EFI_IPv4_ADDRESS SubnetMask;
};
static_assert(sizeof(IPv4_DEVICE_PATH) == 27);

struct [[gnu::packed]] IPv6_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 13;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_IPv6_ADDRESS LocalIpAddress;
    EFI_IPv6_ADDRESS RemoteIpAddress;
    uint16_t LocalPort;
    uint16_t RemotePort;
    uint16_t Protocol;
    uint8_t IpAddressOrigin;
    uint8_t PrefixLength;
    EFI_IPv6_ADDRESS GatewayIpAddress;
};
static_assert(sizeof(IPv6_DEVICE_PATH) == 60);

struct [[gnu::packed]] UART_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 14;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t Reserved;
    uint64_t BaudRate;
    uint8_t DataBits;
    uint8_t Parity;
    uint8_t StopBits;
};
static_assert(sizeof(UART_DEVICE_PATH) == 19);

struct [[gnu::packed]] USB_CLASS_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 15;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t VendorId;
    uint16_t ProductId;
    uint8_t DeviceClass;
    uint8_t DeviceSubClass;
    uint8_t DeviceProtocol;
};
static_assert(sizeof(USB_CLASS_DEVICE_PATH) == 11);

struct [[gnu::packed]] USB_WWID_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 16;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t InterfaceNumber;
    uint16_t VendorId;
    uint16_t ProductId;
};
static_assert(sizeof(USB_WWID_DEVICE_PATH) == 10);

struct [[gnu::packed]] LOGICAL_UNIT_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 17;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t Lun;
};
static_assert(sizeof(LOGICAL_UNIT_DEVICE_PATH) == 5);

struct [[gnu::packed]] SATA_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 18;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t HBAPortNumber;
    uint16_t PortMultiplierPortNumber;
    uint16_t Lun;
};
static_assert(sizeof(SATA_DEVICE_PATH) == 10);

struct [[gnu::packed]] ISCSI_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 19;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t NetworkProtocol;
    uint16_t LoginOption;
    uint8_t Lun[8];
    uint16_t TargetPortalGroupTag;
};
static_assert(sizeof(ISCSI_DEVICE_PATH) == 18);

struct [[gnu::packed]] VLAN_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 20;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t VlanId;
};
static_assert(sizeof(VLAN_DEVICE_PATH) == 6);

struct [[gnu::packed]] NVME_NAMESPACE_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 23;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t NamespaceId;
    uint64_t NamespaceUuid;
};
static_assert(sizeof(NVME_NAMESPACE_DEVICE_PATH) == 16);

struct [[gnu::packed]] URI_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 24;
    EFI_DEVICE_PATH_PROTOCOL Header;
};
static_assert(sizeof(URI_DEVICE_PATH) == 4);

struct [[gnu::packed]] UFS_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 25;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t Pun;
    uint8_t Lun;
};
static_assert(sizeof(UFS_DEVICE_PATH) == 6);

struct [[gnu::packed]] SD_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 26;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t SlotNumber;
};
static_assert(sizeof(SD_DEVICE_PATH) == 5);

struct [[gnu::packed]] WIFI_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 28;
    EFI_DEVICE_PATH_PROTOCOL Header;
    char Ssid[32];
};
static_assert(sizeof(WIFI_DEVICE_PATH) == 36);

struct [[gnu::packed]] EMMC_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 29;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t SlotNumber;
};
static_assert(sizeof(EMMC_DEVICE_PATH) == 5);

struct [[gnu::packed]] DNS_DEVICE_PATH {
    static constexpr uint8_t kType = MESSAGING_DEVICE_PATH, kSubType = 31;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t IsIPv6;
};
static_assert(sizeof(DNS_DEVICE_PATH) == 5);

constexpr uint8_t MBR_TYPE_PCAT = 1;
constexpr uint8_t MBR_TYPE_GPT = 2;
constexpr uint8_t SIGNATURE_TYPE_MBR = 1;
constexpr uint8_t SIGNATURE_TYPE_GUID = 2;

struct [[gnu::packed]] HARD_DRIVE_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 1;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t PartitionNumber;
    uint64_t PartitionStart;
    uint64_t PartitionSize;
    uint8_t Signature[16];
    uint8_t MBRType;
    uint8_t SignatureType;
};
static_assert(sizeof(HARD_DRIVE_DEVICE_PATH) == 42);

struct [[gnu::packed]] CDROM_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 2;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t BootEntry;
    uint64_t PartitionStart;
    uint64_t PartitionSize;
};
static_assert(sizeof(CDROM_DEVICE_PATH) == 24);

struct [[gnu::packed]] MEDIA_VENDOR_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 3;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID Guid;
};
static_assert(sizeof(MEDIA_VENDOR_DEVICE_PATH) == 20);

struct [[gnu::packed]] FILE_PATH_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 4;
    EFI_DEVICE_PATH_PROTOCOL Header;
};
static_assert(sizeof(FILE_PATH_DEVICE_PATH) == 4);

struct [[gnu::packed]] MEDIA_PROTOCOL_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 5;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID Protocol;
};
static_assert(sizeof(MEDIA_PROTOCOL_DEVICE_PATH) == 20);

struct [[gnu::packed]] FV_FILE_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 6;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID FvFileName;
};
static_assert(sizeof(FV_FILE_DEVICE_PATH) == 20);

struct [[gnu::packed]] FV_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 7;
    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID FvName;
};
static_assert(sizeof(FV_DEVICE_PATH) == 20);

struct [[gnu::packed]] RELATIVE_OFFSET_RANGE_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 8;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t Reserved;
    uint64_t StartingOffset;
    uint64_t EndingOffset;
};
static_assert(sizeof(RELATIVE_OFFSET_RANGE_DEVICE_PATH) == 24);

struct [[gnu::packed]] RAM_DISK_DEVICE_PATH {
    static constexpr uint8_t kType = MEDIA_DEVICE_PATH, kSubType = 9;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint64_t StartingAddress;
    uint64_t EndingAddress;
    EFI_GUID TypeGuid;
    uint16_t Instance;
};
static_assert(sizeof(RAM_DISK_DEVICE_PATH) == 38);

struct [[gnu::packed]] BBS_BBS_DEVICE_PATH {
    static constexpr uint8_t kType = BBS_DEVICE_PATH, kSubType = 1;
    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t DeviceType;
    uint16_t StatusFlag;
};
static_assert(sizeof(BBS_BBS_DEVICE_PATH) == 8);
