#include "base/dxe/pool.h"

void* PoolAllocOfType(EFI_MEMORY_TYPE type, size_t size)
{
    void* buffer = nullptr;
    return IsError(gBootServices->AllocatePool(type, size, &buffer)) ? nullptr : buffer;
}

void* PoolAllocZeroedOfType(EFI_MEMORY_TYPE type, size_t size)
{
    void* buffer = PoolAllocOfType(type, size);
    return buffer ? ClearBytes(buffer, size) : nullptr;
}

void* PoolAlloc(size_t size)
{
    return PoolAllocOfType(EfiBootServicesData, size);
}

void PoolRelease(const void* buffer)
{
    if (buffer)
        gBootServices->FreePool(const_cast<void*>(buffer));
}

void* AllocatePagesOfType(EFI_MEMORY_TYPE type, size_t pages)
{
    EFI_PHYSICAL_ADDRESS address = 0;
    if (pages == 0 ||
        IsError(gBootServices->AllocatePages(AllocateAnyPages, type, pages, &address)))
        return nullptr;
    return PointerTo(address);
}

EFI_STATUS ReleasePages(void* address, size_t pages)
{
    return gBootServices->FreePages(AddressOf(address), pages);
}
