// Someone else's ACPI table, into which the RAM disks put their ranges and from which they take
// them out again. The input is a disk's start and size, then the table. Every table that is
// installed must be whole.
#include <list>
#include <vector>

#include "base/byte_reader.h"
#include "platform/ramdisk/nfit.h"
#include "tests/support/fake_firmware.h"
#include "uefi/nfit.h"
#include "uefi/protocol/ram_disk.h"

using namespace ramdisk;

namespace {

struct INSTALLED {
    size_t Key;
    std::vector<uint8_t> Table;
};

std::list<INSTALLED> gTables;
size_t gLastKey;

EFI_STATUS Install(EFI_ACPI_TABLE_PROTOCOL*, const void* table, size_t size, size_t* key)
{
    const Bytes bytes = BytesAt(table, size);
    const auto header = ReadAt<ACPI_TABLE_HEADER>(bytes);
    if (!header || header->Length != size)
        __builtin_trap();
    gTables.push_back({* key = ++gLastKey, {bytes.begin(), bytes.end()}});
    return EFI_SUCCESS;
}

EFI_STATUS Uninstall(EFI_ACPI_TABLE_PROTOCOL*, size_t key)
{
    return Require(std::erase_if(gTables, [key](const INSTALLED& one) { return one.Key == key; }) >
                       0,
                   EFI_NOT_FOUND);
}

EFI_STATUS Get(size_t index, ACPI_TABLE_HEADER** table, uint32_t* version, size_t* key)
{
    if (index >= gTables.size())
        return EFI_NOT_FOUND;
    INSTALLED& found = *std::next(gTables.begin(), index);
    *table = reinterpret_cast<ACPI_TABLE_HEADER*>(found.Table.data());
    *version = 0;
    *key = found.Key;
    return EFI_SUCCESS;
}

// All of memory is reserved, so that any disk may be described.
EFI_STATUS GetMemoryMap(size_t* size, EFI_MEMORY_DESCRIPTOR* map, size_t* key, size_t* descriptor,
                        uint32_t* version)
{
    *descriptor = sizeof(EFI_MEMORY_DESCRIPTOR);
    *version = EFI_MEMORY_DESCRIPTOR_VERSION;
    *key = 0;
    if (std::exchange(*size, sizeof(*map)) < sizeof(*map))
        return EFI_BUFFER_TOO_SMALL;
    *map = {.Type = EfiReservedMemoryType, .NumberOfPages = uint64_t{1} << 40};
    return EFI_SUCCESS;
}

EFI_ACPI_TABLE_PROTOCOL gTableProtocol = {Install, Uninstall};
EFI_ACPI_SDT_PROTOCOL gDirectory = {.GetAcpiTable = Get};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    firmware.BootServices.GetMemoryMap = GetMemoryMap;
    firmware.BootServices.HandleProtocol = [](auto...) { return EFI_UNSUPPORTED; };
    firmware.BootServices.OpenProtocol = [](auto...) { return EFI_UNSUPPORTED; };

    ByteReader input({data, size});
    const uint64_t start = input.Read<uint64_t>().value_or(0);
    const uint64_t length = std::max<uint64_t>(input.Read<uint64_t>().value_or(1), 1);
    gTables.clear();
    std::vector<uint8_t> foreign(input.Rest().begin(), input.Rest().end());
    if (auto* header = OverlayAt<ACPI_TABLE_HEADER>(foreign)) {
        // The protocol hands out only tables whose length is right.
        header->Length = foreign.size();
        gTables.push_back({++gLastKey, std::move(foreign)});
    }

    Nfit nfit(gTableProtocol, gDirectory);
    RAM_DISK_RECORD ours(0x100000, 0x40000, gVirtualDiskGuid);
    RAM_DISK_RECORD theirs(start, length, gVirtualDiskGuid);
    nfit.RemoveNfitRange(theirs);
    nfit.AddNfitRange(ours);
    nfit.AddNfitRange(theirs);
    nfit.RemoveNfitRange(ours);
    nfit.RemoveNfitRange(theirs);
    nfit.RemoveNfitRange(ours);
    return 0;
}
