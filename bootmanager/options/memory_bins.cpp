#include "bootmanager/options/memory_bins.h"

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "base/hob.h"
#include "bootmanager/options/report.h"
#include "uefi/memory_type_information.h"

namespace boot {
namespace {

constexpr bool kResetOnMemoryTypeChange = false;
constexpr char16_t kVariableName[] = u"MemoryTypeInformation";
constexpr uint32_t kSmallestBin = 4;

const MEMORY_TYPE_INFO_ENTRY* FindBin(const MEMORY_TYPE_INFO_ENTRY* table, uint32_t type)
{
    for (; table->Type != EfiMaxMemoryType; table++) {
        if (table->Type == type)
            return table;
    }
    return nullptr;
}

bool BinsAreStored()
{
    size_t size = 0;
    return gRuntimeServices->GetVariable(kVariableName, &gMemoryTypeInformationGuid, nullptr, &size,
                                         nullptr) == EFI_BUFFER_TOO_SMALL;
}

} // namespace

uint32_t NextBinSize(uint32_t previous, uint32_t inUse, EFI_BOOT_MODE bootMode)
{
    const bool tooLarge = inUse + inUse / 2 < previous;
    const bool resize = tooLarge ? bootMode == BOOT_WITH_DEFAULT_SETTINGS : previous < inUse;
    const uint32_t next = resize ? inUse + inUse / 4 : previous;
    return next == 0 ? 0 : std::max(next, kSmallestBin);
}

void UpdateMemoryTypeBins(bool booting)
{
    const EFI_BOOT_MODE bootMode = BootModeFromHob();
    const auto* inUse =
        static_cast<MEMORY_TYPE_INFO_ENTRY*>(LookupSystemConfigTable(gMemoryTypeInformationGuid));
    const auto previous = ElementsOf<MEMORY_TYPE_INFO_ENTRY>(
        GuidHobData(FindFirstGuidHob(gMemoryTypeInformationGuid)));
    const auto bins = PoolArray<MEMORY_TYPE_INFO_ENTRY>::CopyOf(previous);
    if (bootMode == BOOT_IN_RECOVERY_MODE || !inUse || bins.IsEmpty())
        return;

    bool changed = false;
    for (MEMORY_TYPE_INFO_ENTRY& bin : bins) {
        if (bin.Type == EfiMaxMemoryType)
            break;
        if (const MEMORY_TYPE_INFO_ENTRY* current = FindBin(inUse, bin.Type)) {
            const uint32_t next = NextBinSize(bin.NumberOfPages, current->NumberOfPages, bootMode);
            changed |= std::exchange(bin.NumberOfPages, next) != next;
        }
    }
    if (!changed && bootMode != BOOT_WITH_DEFAULT_SETTINGS && BinsAreStored())
        return;

    const EFI_STATUS status = SetVariableAndReport(kVariableName, gMemoryTypeInformationGuid,
                                                   kNonVolatileBootOnly, BytesOf(bins));
    if (kResetOnMemoryTypeChange && !IsError(status) && changed && booting)
        gRuntimeServices->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
}

} // namespace boot
