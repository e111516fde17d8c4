// memmap: the firmware's memory map, with totals by type.
#include "base/dxe/memory_map.h"
#include "shell/commands/diagnostic/debug/commands.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-sfo"}};

struct MEMORY_TYPE_ROW {
    const char16_t* Name;
    const char16_t* SfoName = Name;
    bool InTotal = true;
};

constexpr MEMORY_TYPE_ROW kTypes[EfiMaxMemoryType] = {
    {.Name = u"Reserved", .InTotal = false},
    {u"LoaderCode"},
    {u"LoaderData"},
    {u"BS_Code", u"BootServiceCode"},
    {u"BS_Data", u"BootServiceData"},
    {u"RT_Code", u"RuntimeCode"},
    {u"RT_Data", u"RuntimeData"},
    {u"Available"},
    {.Name = u"Unusable", .SfoName = u"UnusableMemory", .InTotal = false},
    {u"ACPI_Recl", u"ACPIReclaimMemory"},
    {u"ACPI_NVS", u"ACPIMemoryNVS"},
    {.Name = u"MMIO", .SfoName = u"MemoryMappedIO", .InTotal = false},
    {.Name = u"MMIO_Port", .SfoName = u"MemoryMappedIOPortSpace", .InTotal = false},
    {u"PalCode"},
    {u"Persistent"},
    {u"Unaccepted"},
};

// The order in which each form of the summary names the types.
constexpr EFI_MEMORY_TYPE kSummaryOrder[] = {
    EfiReservedMemoryType,
    EfiLoaderCode,
    EfiLoaderData,
    EfiBootServicesCode,
    EfiBootServicesData,
    EfiRuntimeServicesCode,
    EfiRuntimeServicesData,
    EfiACPIReclaimMemory,
    EfiACPIMemoryNVS,
    EfiMemoryMappedIO,
    EfiMemoryMappedIOPortSpace,
    EfiPalCode,
    EfiUnacceptedMemoryType,
    EfiConventionalMemory,
    EfiPersistentMemory,
};
constexpr EFI_MEMORY_TYPE kSfoSummaryOrder[] = {
    EfiReservedMemoryType,   EfiBootServicesCode,
    EfiBootServicesData,     EfiRuntimeServicesCode,
    EfiRuntimeServicesData,  EfiLoaderCode,
    EfiLoaderData,           EfiConventionalMemory,
    EfiMemoryMappedIO,       EfiMemoryMappedIOPortSpace,
    EfiUnusableMemory,       EfiACPIReclaimMemory,
    EfiACPIMemoryNVS,        EfiPalCode,
    EfiUnacceptedMemoryType, EfiPersistentMemory,
};

struct PAGES_OF_TYPE {
    uint32_t Type;
    uint64_t Pages;
};

struct PAGE_TOTALS {
    std::array<uint64_t, EfiMaxMemoryType> Known = {};
    Array<PAGES_OF_TYPE> Others; // sorted by type
    uint64_t Bytes = 0;
};

EFI_STATUS AddPagesOfOtherType(Array<PAGES_OF_TYPE>& others, uint32_t type, uint64_t pages)
{
    PAGES_OF_TYPE* place = std::find_if(others.begin(), others.end(),
                                        [&](const auto& other) { return other.Type >= type; });
    if (place == others.end() || place->Type != type)
        return Allocated(others.Insert(place - others.begin(), {type, pages}));
    place->Pages += pages;
    return EFI_SUCCESS;
}

EFI_STATUS ShowAndCount(const EFI_MEMORY_DESCRIPTOR& range, bool sfo, PAGE_TOTALS& totals)
{
    const uint64_t size = range.NumberOfPages * EFI_PAGE_SIZE;
    const auto show = [&](Msg row, const auto& type) {
        Print(row, type, range.PhysicalStart, range.PhysicalStart + size - 1, range.NumberOfPages,
              range.Attribute);
    };
    if (range.Type >= EfiMaxMemoryType) {
        if (!sfo)
            show(Msg::MapRowOtherType, uint32_t{range.Type});
        totals.Bytes += size;
        return AddPagesOfOtherType(totals.Others, range.Type, range.NumberOfPages);
    }
    const MEMORY_TYPE_ROW& type = kTypes[range.Type];
    show(sfo ? Msg::SfoMapRow : Msg::MapRow, sfo ? type.SfoName : type.Name);
    totals.Known[range.Type] += range.NumberOfPages;
    totals.Bytes += type.InTotal ? size : 0;
    return EFI_SUCCESS;
}

void ShowSummary(const PAGE_TOTALS& totals)
{
    std::array<uint64_t, 2 * std::size(kSummaryOrder)> figures = {};
    size_t count = 0;
    for (const EFI_MEMORY_TYPE type : kSummaryOrder) {
        figures[count++] = totals.Known[type];
        figures[count++] = totals.Known[type] * EFI_PAGE_SIZE;
    }
    std::apply([](auto... figure) { Print(Msg::MapTotals, figure...); }, figures);
    for (const PAGES_OF_TYPE& other : totals.Others)
        Print(Msg::MapTotalOtherType, other.Type, other.Pages, other.Pages * EFI_PAGE_SIZE);
    Print(Msg::MapTotalMemory, totals.Bytes / kMiB, totals.Bytes);
}

void ShowSfoSummary(const PAGE_TOTALS& totals)
{
    std::apply(
        [&](auto... type) {
            Print(Msg::SfoMapSummary, totals.Bytes, totals.Known[type] * EFI_PAGE_SIZE...);
        },
        std::to_array(kSfoSummaryOrder));
}

EFI_STATUS Memmap(const Call& call)
{
    const Result<MemoryMap> map = MemoryMap::Read();
    if (map.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!map)
        return call.Fail(EFI_ACCESS_DENIED, Msg::NoMemoryMap);

    const bool sfo = call.FlagPresent(u"-sfo");
    call.Report(sfo ? Msg::SfoHeader : Msg::MapHeader);
    PAGE_TOTALS totals;
    for (size_t i = 0; i < map->Count(); i++) {
        if (IsError(ShowAndCount((*map)[i], sfo, totals)))
            return call.OutOfMemory();
    }
    if (sfo)
        ShowSfoSummary(totals);
    else
        ShowSummary(totals);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kMemmap = {
    .Name = u"memmap",
    .Help = Msg::MemmapHelp,
    .Options = kOptions,
    .MostOperands = 0,
    .Run = Memmap,
};

} // namespace shell::debug1
