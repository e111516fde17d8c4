#include "bootmanager/frontpage/banner.h"

#include "base/byte_reader.h"
#include "base/dxe/pcd.h"
#include "base/format.h"
#include "bootmanager/frontpage/texts.h"
#include "uefi/protocol/smbios.h"

namespace front_page {
namespace {

constexpr unsigned kMegahertzPerGigahertz = 1000;
constexpr unsigned kKibPerMib = 1024;
constexpr unsigned kBytesPerMib = 1024 * 1024;

WideString SmbiosStringByIndex(Bytes structure, size_t index)
{
    if (index == 0)
        return {};
    const auto* text = reinterpret_cast<const char*>(structure.data() + structure.size());
    for (; index > 1 && *text; index--)
        text += NarrowSize(text);
    return *text ? Widen(text) : FetchHiiString(Msg::MissingString);
}

WideString ProcessorSpeedText(unsigned megahertz)
{
    const unsigned hundredths = megahertz % kMegahertzPerGigahertz / 10;
    return Format("%d.%02d GHz", megahertz / kMegahertzPerGigahertz, hundredths);
}

uint64_t MegabytesMapped(Bytes structure)
{
    ByteReader reader(structure);
    const auto range = reader.Read<SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS>();
    if (range && range->StartingAddress != UINT32_MAX)
        return (uint64_t{range->EndingAddress} - range->StartingAddress + 1) / kKibPerMib;
    const auto extended = reader.Read<SMBIOS_EXTENDED_ADDRESSES>();
    return extended ? (extended->EndingAddress - extended->StartingAddress + 1) / kBytesPerMib : 0;
}

class Banner {
public:
    explicit Banner(EFI_HII_HANDLE page) : page_(page) {}

    void Show(Msg place, const WideString& text) const
    {
        StoreHiiString({page_, place}, text.CStr());
    }

    void DescribeMachine(EFI_SMBIOS_PROTOCOL* smbios)
    {
        uint16_t handle = SMBIOS_HANDLE_PI_RESERVED;
        SMBIOS_HEADER* header = nullptr;
        while (!IsError(smbios->GetNext(smbios, &handle, nullptr, &header, nullptr)))
            Describe(header->Type, BytesAt(header, header->Length));
        Show(Msg::MemorySize, Format("%lu MB RAM", megabytes_));
    }

private:
    void Describe(uint8_t type, Bytes structure)
    {
        switch (type) {
        case SMBIOS_TYPE_BIOS_INFORMATION:
            ShowText(Msg::FirmwareVersion, structure, offsetof(SMBIOS_BIOS_INFORMATION, Version));
            break;
        case SMBIOS_TYPE_SYSTEM_INFORMATION:
            ShowText(Msg::ProductName, structure, offsetof(SMBIOS_SYSTEM_INFORMATION, ProductName));
            break;
        case SMBIOS_TYPE_PROCESSOR_INFORMATION:
            DescribeFirstProcessor(structure);
            break;
        case SMBIOS_TYPE_MEMORY_ARRAY_MAPPED_ADDRESS:
            megabytes_ += MegabytesMapped(structure);
            break;
        default:
            break;
        }
    }

    void ShowText(Msg place, Bytes structure, size_t field) const
    {
        if (const std::optional<uint8_t> index = ReadAt<uint8_t>(structure, field))
            Show(place, SmbiosStringByIndex(structure, *index));
    }

    void DescribeFirstProcessor(Bytes structure)
    {
        const auto processor = ReadAt<SMBIOS_PROCESSOR_INFORMATION>(structure);
        if (hasProcessor_ || !processor || !(processor->Status & SMBIOS_PROCESSOR_SOCKET_POPULATED))
            return;
        Show(Msg::Processor, SmbiosStringByIndex(structure, processor->Version));
        Show(Msg::ProcessorSpeed, ProcessorSpeedText(processor->CurrentSpeed));
        hasProcessor_ = true;
    }

    EFI_HII_HANDLE page_;
    uint64_t megabytes_ = 0;
    bool hasProcessor_ = false;
};

} // namespace

void UpdateFrontPageBanner(EFI_HII_HANDLE page)
{
    Banner banner(page);
    if (PcdReadBool(kPcdTestKeyUsed))
        banner.Show(Msg::Line5Left, FetchHiiString(Msg::TestKeyWarning));
    if (auto* smbios = LocateProtocolOrNull<EFI_SMBIOS_PROTOCOL>())
        banner.DescribeMachine(smbios);
}

} // namespace front_page
