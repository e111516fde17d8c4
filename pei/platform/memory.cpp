#include "pei/platform/memory.h"

#include <algorithm>
#include <bit>

#include "base/address_space.h"
#include "base/machine.h"
#include "base/page_table.h"
#include "pei/lib/hob_builder.h"
#include "pei/lib/mtrr.h"
#include "pei/lib/services.h"
#include "pei/lib/volume_info.h"
#include "uefi/memory_type_information.h"

namespace platform {
namespace {

using namespace pei;

constexpr bool kUse1GbPageTables = BuildSetting("Use1GbPageTables", false);

constexpr uint64_t kHighMemoryBase = 4 * kGiB;
constexpr uint64_t kLowestPeiMemory = kDxeVolume.End();
constexpr uint64_t kPeiMemoryBesidesPageTables = 64 * kMiB;
constexpr uint64_t kS3BaseSize = 512 * kKiB;
constexpr uint64_t kS3SizePerCpu = 32 * kKiB;
constexpr size_t kRuntimePages = 32;

constexpr unsigned kMinAddressWidth = 36;

constexpr uint32_t kRamAttributes =
    EFI_RESOURCE_ATTRIBUTE_PRESENT | EFI_RESOURCE_ATTRIBUTE_INITIALIZED |
    EFI_RESOURCE_ATTRIBUTE_TESTED | EFI_RESOURCE_ATTRIBUTE_UNCACHEABLE |
    EFI_RESOURCE_ATTRIBUTE_WRITE_COMBINEABLE | EFI_RESOURCE_ATTRIBUTE_WRITE_THROUGH_CACHEABLE |
    EFI_RESOURCE_ATTRIBUTE_WRITE_BACK_CACHEABLE;

// What a resume needs again must be kept from the operating system.
constexpr EFI_MEMORY_TYPE kResumeMemoryType = kS3Supported ? EfiACPIMemoryNVS : EfiBootServicesData;

constexpr MEMORY_TYPE_INFO_ENTRY kMemoryTypeInformation[] = {
    {EfiACPIMemoryNVS, 4},          {EfiACPIReclaimMemory, 8},      {EfiReservedMemoryType, 4},
    {EfiRuntimeServicesData, 0x24}, {EfiRuntimeServicesCode, 0x30}, {EfiBootServicesCode, 0x180},
    {EfiBootServicesData, 0xF00},   {EfiMaxMemoryType, 0},
};

// The tables that map the platform's whole address space, in pages of 2 MiB unless the build maps
// in pages of 1 GiB. PEI memory is sized by this count, and keeps that size. The DXE loader counts
// the tables that it builds by the same routine, but for another map: it maps all that the
// processor reaches, which may lie beyond the platform's width; with pages of 1 GiB, it keeps pages
// of 2 MiB below 4 GiB to split guard pages off; and it adds the tables of the pages that it
// splits. kPeiMemoryBesidesPageTables leaves room for the difference.
uint64_t PageTableSize(unsigned addressWidth)
{
    const uint64_t space = ShiftLeft64(1, addressWidth);
    const uint64_t directoriesEnd = kUse1GbPageTables && CpuHas1GbPages() ? 0 : space;
    return page_table::IdentityMapTables(space, directoriesEnd) * EFI_PAGE_SIZE;
}

EFI_STATUS AddRamHob(uint64_t start, uint64_t stop)
{
    return AddResourceDescriptorHob(EFI_RESOURCE_SYSTEM_MEMORY, kRamAttributes, start,
                                    stop - start);
}

EFI_STATUS Reserve(const MEMORY_REGION& region, EFI_MEMORY_TYPE type)
{
    return AddMemoryAllocationHob(region.Base, region.Size, type);
}

void ResetMtrrs()
{
    MTRR_STATE_RECORD mtrrs = ReadMtrrState();
    FillBytes(&mtrrs.Fixed, sizeof(mtrrs.Fixed), static_cast<uint8_t>(CACHE_TYPE::WriteBack));
    mtrrs.Variables = {};
    mtrrs.DefType |= kFixedMtrrsEnabled;
    WriteMtrrState(mtrrs);
}

} // namespace

EFI_STATUS ComputeAddressWidth(PLATFORM_STATE& state)
{
    MEMORY_REGION window = {kHighMemoryBase + state.HighMemorySize,
                            AlignUp(state.Settings.Get64(kPcdPciMmio64Size), kGiB)};
    if (window.Size != 0)
        window.Base = AlignUp(window.Base, std::bit_floor(window.Size));
    state.PhysicalAddressWidth =
        std::max<unsigned>(std::bit_width(window.End() - 1), kMinAddressWidth);

    if (state.IsResume())
        return EFI_SUCCESS;
    if (window.Size != 0)
        TRY(state.Settings.Set64(kPcdPciMmio64Base, window.Base));
    return state.Settings.Set64(kPcdPciMmio64Size, window.Size);
}

EFI_STATUS InstallPlatformPeiMemory(PLATFORM_STATE& state)
{
    const uint64_t reserved = kS3Supported ? kS3BaseSize + state.MaxCpuCount * kS3SizePerCpu : 0;
    if (state.LowMemorySize <= kLowestPeiMemory + reserved)
        return EFI_OUT_OF_RESOURCES;
    const uint64_t top = state.LowMemorySize - reserved;
    state.S3Reserved = {top, reserved};
    if (state.IsResume())
        return InvokeInstallPeiMemory(state.S3Reserved.Base, state.S3Reserved.Size);

    const uint64_t cap = PageTableSize(state.PhysicalAddressWidth) + kPeiMemoryBesidesPageTables;
    const uint64_t size = std::min(top - kLowestPeiMemory, cap);
    return InvokeInstallPeiMemory(top - size, size);
}

EFI_STATUS BuildRamResourceHobs(const PLATFORM_STATE& state)
{
    TRY(AddRamHob(0, kLegacyHole.Base));
    if (state.IsResume())
        return EFI_SUCCESS;
    TRY(AddRamHob(kLegacyHole.End(), state.LowMemorySize));
    if (state.HighMemorySize != 0)
        TRY(AddRamHob(kHighMemoryBase, kHighMemoryBase + state.HighMemorySize));
    return EFI_SUCCESS;
}

void SetCacheTypes(PLATFORM_STATE& state)
{
    state.UncacheableBase = state.LowMemorySize;
    if (!MtrrsPresent())
        return;
    ResetMtrrs();
    SetRangeCacheType(kLegacyHole.Base, kLegacyHole.Size, CACHE_TYPE::Uncacheable);

    // The range takes an MTRR for each bit set in its length. Where there are too few, it begins at
    // a rounder address, and the gap above RAM stays unused.
    for (uint64_t base = state.LowMemorySize; base < kHighMemoryBase;
         base += uint64_t{1} << std::countr_zero(base)) {
        if (!IsError(SetRangeCacheType(base, kHighMemoryBase - base, CACHE_TYPE::Uncacheable))) {
            state.UncacheableBase = base;
            return;
        }
    }
}

EFI_STATUS ReserveFirmwareMemory(const PLATFORM_STATE& state)
{
    if (kS3Supported) {
        for (const MEMORY_REGION& region :
             {state.S3Reserved, kTemporaryRam, kSecData, kSecPageTables})
            TRY(Reserve(region, EfiACPIMemoryNVS));
    }
    ClearBytes(PointerTo(kSavedRecordTable.Base), kSavedRecordTable.Size);
    TRY(Reserve(kSavedRecordTable, kResumeMemoryType));

    const uint64_t runtimePages = TRY(InvokeAllocatePages(EfiRuntimeServicesData, kRuntimePages));
    return state.Settings.Set64(kPcdRuntimePagesBase, runtimePages);
}

EFI_STATUS AnnounceDxeVolume()
{
    TRY(Reserve(kPeiVolume, kResumeMemoryType));
    TRY(AddFvHob(kDxeVolume.Base, kDxeVolume.Size));
    TRY(Reserve(kDxeVolume, EfiBootServicesData));
    return PublishFvInfoPpi({.Volume = BytesAt(PointerTo(kDxeVolume.Base), kDxeVolume.Size)});
}

EFI_STATUS PublishMemoryTypeInformation()
{
    return Allocated(
               AddGuidHobWithData(gMemoryTypeInformationGuid, BytesOf(kMemoryTypeInformation)))
        .Status();
}

} // namespace platform
