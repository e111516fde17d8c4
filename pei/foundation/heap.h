// The PEI phase's memory: HOBs and pool grow up from the bottom, pages are taken from the top.
#pragma once

#include "base/hob.h"
#include "base/result.h"

namespace pei {

class Heap {
public:
    // Makes all of temporary RAM's heap the HOB list and its free area.
    void BuildPhit(MutableBytes memory);

    EFI_STATUS GetBootMode(EFI_BOOT_MODE* bootMode) const;
    EFI_STATUS SetBootMode(EFI_BOOT_MODE bootMode) const;

    EFI_STATUS GetHobList(void** hobList) const;
    EFI_STATUS CreateHob(uint16_t type, uint16_t length, void** hob);
    EFI_STATUS MergeSecHobs(const EFI_HOB_GENERIC_HEADER& list);

    EFI_STATUS InstallPeiMemory(EFI_PHYSICAL_ADDRESS begin, uint64_t length);
    EFI_STATUS AllocatePool(size_t size, void** buffer);
    EFI_STATUS AllocatePages(EFI_MEMORY_TYPE type, size_t pages, EFI_PHYSICAL_ADDRESS* memory);
    EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS memory, size_t pages);

    // Goes on in permanent memory, where the HOB list has been copied to `hobList`.
    void EnterPermanentMemory(EFI_HOB_HANDOFF_INFO_TABLE* hobList);

    bool IsS3Resume() const { return HobList->BootMode == BOOT_ON_S3_RESUME; }

    EFI_HOB_HANDOFF_INFO_TABLE* HobList = nullptr;

    // From InstallPeiMemory to the switch of stacks, HOBs still go to temporary RAM while pages
    // already come from permanent memory, below FreeMemoryTop.
    bool SwitchStackPending = false;
    bool MemoryInstalled = false;
    EFI_PHYSICAL_ADDRESS MemoryBegin = 0;
    uint64_t MemoryLength = 0;
    EFI_PHYSICAL_ADDRESS FreeMemoryTop = 0;

private:
    void EndListAt(EFI_PHYSICAL_ADDRESS end) const;
    Result<void*> ExtendList(uint64_t size) const;
    EFI_PHYSICAL_ADDRESS& PageTop();
    Result<EFI_PHYSICAL_ADDRESS> TakeTopPages(EFI_MEMORY_TYPE type, uint64_t size);
    void ReturnFreedPagesToHeap();
};

} // namespace pei
