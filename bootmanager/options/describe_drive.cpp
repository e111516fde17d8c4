// Describing a drive in its own words.
#include "base/byte_reader.h"
#include "base/dxe/event.h"
#include "base/format.h"
#include "bootmanager/options/describe.h"
#include "bootmanager/options/usb_device.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/protocol/nvme_pass_thru.h"

namespace boot {
namespace {

struct MANUFACTURER {
    uint8_t Id;
    const char* Name;
};

constexpr MANUFACTURER kEmmcManufacturers[] = {
    {0x00, "SanDisk"}, {0x02, "Kingston/SanDisk"}, {0x03, "Toshiba"},  {0x11, "Toshiba"},
    {0x13, "Micron"},  {0x15, "Samsung"},          {0x2C, "Kingston"}, {0x37, "KingMax"},
    {0x44, "ATP"},     {0x45, "SanDisk"},          {0x70, "Kingston"}, {0x88, "Foresee"},
    {0x9B, "YMTC"},    {0xD6, "Foresee"},          {0xFE, "Micron"},
};

constexpr MANUFACTURER kSdManufacturers[] = {
    {0x01, "Panasonic"},
    {0x02, "Toshiba/Kingston/Viking"},
    {0x03, "SanDisk"},
    {0x08, "Silicon Power"},
    {0x18, "Infineon"},
    {0x1B, "Transcend/Samsung"},
    {0x1C, "Transcend"},
    {0x1D, "Corsair/AData"},
    {0x1E, "Transcend"},
    {0x1F, "Kingston"},
    {0x27, "Delkin/Phison"},
    {0x28, "Lexar"},
    {0x30, "SanDisk"},
    {0x31, "Silicon Power"},
    {0x33, "STMicroelectronics"},
    {0x41, "Kingston"},
    {0x6F, "STMicroelectronics"},
    {0x74, "Transcend"},
    {0x76, "Patriot"},
    {0x82, "Gobe/Sony"},
    {0x9C, "Angelbird/Hoodman"},
};

// By the number of the controller node behind the card's own.
constexpr const char* kEmmcPartitions[] = {
    "eMMC User Data", "eMMC Boot 1", "eMMC Boot 2", "eMMC Device",
    "eMMC GP 1",      "eMMC GP 2",   "eMMC GP 3",   "eMMC GP 4",
};

constexpr uint16_t kUsbEnglish = 0x0409;

// Its texts are made of 16-bit words, which hold their second character first.
struct ATA_IDENTITY {
    uint8_t Reserved1[20];
    char SerialNumber[20];
    uint8_t Reserved2[14];
    char Model[40];
    uint8_t Reserved3[418];
};
static_assert(sizeof(ATA_IDENTITY) == 512);

struct SCSI_IDENTITY {
    uint8_t Reserved1[8];
    char Vendor[8];
    char Product[16];
    uint8_t Reserved2[64];
};
static_assert(sizeof(SCSI_IDENTITY) == 96);

// A card's identification register, least significant byte first.
struct SD_IDENTITY {
    uint8_t Reserved1[3];
    uint8_t SerialNumber[4];
    uint8_t Revision;
    char Product[5];
    uint8_t Reserved2[2];
    uint8_t Manufacturer;
};

struct EMMC_IDENTITY {
    uint8_t Reserved1[2];
    uint8_t SerialNumber[4];
    uint8_t Revision;
    char Product[6];
    uint8_t Reserved2[2];
    uint8_t Manufacturer;
};
static_assert(sizeof(SD_IDENTITY) == 16 && sizeof(EMMC_IDENTITY) == 16);

struct NVME_IDENTITY {
    uint8_t Reserved1[4];
    char SerialNumber[20];
    char Model[40];
    uint8_t Reserved2[4032];
};
static_assert(sizeof(NVME_IDENTITY) == EFI_PAGE_SIZE);

// Drops leading blanks, and makes one of each run.
WideString CollapseSpaces(WideString text)
{
    size_t length = 0;
    for (const char16_t character : text) {
        if (character != u' ' || (length > 0 && text[length - 1] != u' '))
            text[length++] = character;
    }
    text.Truncate(length);
    return text;
}

template <typename IDENTITY>
std::optional<IDENTITY> Ask(EFI_DISK_INFO_PROTOCOL* disk, decltype(disk->Inquiry) question)
{
    IDENTITY identity = {};
    uint32_t size = sizeof(identity);
    return IsError(question(disk, &identity, &size)) ? std::nullopt : std::optional(identity);
}

WideString AtaText(std::span<const char> field)
{
    WideString text;
    for (size_t i = 0; i < field.size() && field[i ^ 1] != 0; i++)
        text.Append(static_cast<char16_t>(field[i ^ 1]));
    return text;
}

template <typename IDENTITY>
Description DescribeCard(EFI_DISK_INFO_PROTOCOL* disk, std::span<const MANUFACTURER> makers,
                         const char* kind)
{
    std::optional<IDENTITY> card = Ask<IDENTITY>(disk, disk->Inquiry);
    if (!card)
        return std::nullopt;
    const auto maker = std::find_if(makers.begin(), makers.end(),
                                    [&](auto row) { return row.Id == card->Manufacturer; });
    std::reverse(std::begin(card->Product), std::end(card->Product));
    return Format(u"%a %.*a %08x %a", maker == makers.end() ? "Generic" : maker->Name,
                  sizeof(card->Product), card->Product, LoadUnaligned<Be32>(card->SerialNumber),
                  kind);
}

const char* EmmcPartitionName(DpView node)
{
    const auto* partition = DpNodeAs<CONTROLLER_DEVICE_PATH>(node);
    return partition && partition->ControllerNumber < std::size(kEmmcPartitions)
               ? kEmmcPartitions[partition->ControllerNumber]
               : "eMMC Device";
}

Description DescribeSdMmc(EFI_DISK_INFO_PROTOCOL* disk, DpView path)
{
    for (DpView node : DpNodes(path)) {
        if (DpNodeIs<SD_DEVICE_PATH>(node))
            return DescribeCard<SD_IDENTITY>(disk, kSdManufacturers, "SD Device");
        if (DpNodeIs<EMMC_DEVICE_PATH>(node))
            return DescribeCard<EMMC_IDENTITY>(disk, kEmmcManufacturers,
                                               EmmcPartitionName(DpNextNode(node)));
        if (node->Type == MESSAGING_DEVICE_PATH)
            break;
    }
    return std::nullopt;
}

} // namespace

Description DescribeUsbDevice(EFI_HANDLE handle)
{
    auto* usb = ProtocolOn<EFI_USB_IO_PROTOCOL>(handle);
    EFI_USB_DEVICE_DESCRIPTOR device = {};
    if (!usb || IsError(usb->UsbGetDeviceDescriptor(usb, &device)))
        return std::nullopt;

    const WideString maker = ReadUsbString(usb, kUsbEnglish, device.StrManufacturer);
    const WideString product = ReadUsbString(usb, kUsbEnglish, device.StrProduct);
    const WideString serial = ReadUsbString(usb, kUsbEnglish, device.StrSerialNumber);
    if (maker.IsEmpty() && product.IsEmpty() && serial.IsEmpty())
        return std::nullopt;
    return CollapseSpaces(Concat(maker, u" ", product, u" ", serial));
}

Description DescribeDiskInfo(EFI_HANDLE handle)
{
    auto* disk = ProtocolOn<EFI_DISK_INFO_PROTOCOL>(handle);
    if (!disk)
        return std::nullopt;

    if (disk->Interface == gDiskInfoAhciGuid || disk->Interface == gDiskInfoIdeGuid) {
        if (const auto drive = Ask<ATA_IDENTITY>(disk, disk->Identify))
            return CollapseSpaces(
                Concat(AtaText(drive->Model), u" ", AtaText(drive->SerialNumber)));
    } else if (disk->Interface == gDiskInfoScsiGuid || disk->Interface == gDiskInfoUfsGuid) {
        if (const auto drive = Ask<SCSI_IDENTITY>(disk, disk->Inquiry))
            return CollapseSpaces(Format(u"%a %a", drive->Vendor, drive->Product));
    } else if (disk->Interface == gDiskInfoSdMmcGuid) {
        return DescribeSdMmc(disk, DpOfHandle(handle));
    }
    return std::nullopt;
}

Description DescribeNvme(EFI_HANDLE handle)
{
    constexpr uint32_t kIdentifyOpcode = 6;
    constexpr uint32_t kAboutController = 1;

    DpView rest = DpOfHandle(handle);
    EFI_HANDLE controller =
        rest ? LocateDevice(gNvmePassThruProtocolGuid, rest).ValueOr(nullptr) : nullptr;
    const auto* space = controller ? DpNodeAs<NVME_NAMESPACE_DEVICE_PATH>(rest) : nullptr;
    const Pages buffer = space ? Pages::Allocate(1) : Pages();
    if (!buffer)
        return std::nullopt;

    const EFI_NVM_EXPRESS_COMMAND command = {
        .Cdw0 = kIdentifyOpcode, .Flags = NVME_CDW10_VALID, .Cdw10 = kAboutController};
    EFI_NVM_EXPRESS_COMPLETION completion = {};
    EFI_NVM_EXPRESS_PASS_THRU_COMMAND_PACKET packet = {
        .CommandTimeout = 5 * kTimerSecond,
        .TransferBuffer = buffer.Data(),
        .TransferLength = sizeof(NVME_IDENTITY),
        .QueueType = NVME_ADMIN_QUEUE,
        .NvmeCmd = &command,
        .NvmeCompletion = &completion,
    };
    auto* nvme = ProtocolOn<EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL>(controller);
    if (IsError(nvme->PassThru(nvme, 0, &packet, nullptr)))
        return std::nullopt;
    const auto* drive = OverlayAt<NVME_IDENTITY>(buffer.Span());
    return CollapseSpaces(
        Format(u"%a %a %u", drive->Model, drive->SerialNumber, space->NamespaceId));
}

} // namespace boot
