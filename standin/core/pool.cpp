#include "standin/core/pool.h"

#include <bit>

#include "standin/core/board.h"
#include "standin/core/events.h"
#include "standin/core/memory_map.h"

namespace standin::core {
namespace {

constexpr uint32_t kInUse = Signature("pool");

// Blocks have 2 to the power of their order bytes, with their header.
constexpr unsigned kSmallestOrder = 5;
constexpr unsigned kLargestOrder = 15;

struct BLOCK_HEADER {
    uint32_t Signature;
    EFI_MEMORY_TYPE Type;
    union {
        size_t Size;
        BLOCK_HEADER* NextFree;
    };
};

// Freed blocks wait for the next request of their size; their pages are not given back.
struct POOL {
    BLOCK_HEADER* Free[kLargestOrder + 1];
    MutableBytes Uncut;
};

constinit POOL gPools[EfiMaxMemoryType] = {};

// Memory of the other types outlasts the boot, so little of it is set aside.
size_t ChunkSize(EFI_MEMORY_TYPE type)
{
    return type == EfiBootServicesData ? size_t{2} << kLargestOrder : EFI_PAGE_SIZE;
}

bool TakesWholePages(EFI_MEMORY_TYPE type, size_t size)
{
    return type >= EfiMaxMemoryType || size > ChunkSize(type) / 2;
}

unsigned OrderOf(size_t size)
{
    return std::max<unsigned>(std::bit_width(size - 1), kSmallestOrder);
}

void* NewPages(EFI_MEMORY_TYPE type, size_t size)
{
    uint64_t address = 0;
    return IsError(AllocatePages(AllocateAnyPages, type, PagesFor(size), &address))
               ? nullptr
               : PointerTo(address);
}

BLOCK_HEADER* Cut(POOL& pool, size_t size)
{
    auto* block = reinterpret_cast<BLOCK_HEADER*>(pool.Uncut.data());
    pool.Uncut = pool.Uncut.subspan(size);
    return block;
}

void Keep(POOL& pool, unsigned order, BLOCK_HEADER* block)
{
    block->NextFree = std::exchange(pool.Free[order], block);
}

BLOCK_HEADER* TakeBlock(EFI_MEMORY_TYPE type, unsigned order)
{
    POOL& pool = gPools[type];
    if (BLOCK_HEADER* block = pool.Free[order])
        return std::exchange(pool.Free[order], block->NextFree);

    if (pool.Uncut.size() < size_t{1} << order) {
        void* chunk = NewPages(type, ChunkSize(type));
        if (!chunk)
            return nullptr;
        while (const size_t size = std::bit_floor(pool.Uncut.size()))
            Keep(pool, OrderOf(size), Cut(pool, size));
        pool.Uncut = MutableBytesAt(chunk, ChunkSize(type));
    }
    return Cut(pool, size_t{1} << order);
}

} // namespace

void* AllocateFromPages(EFI_MEMORY_TYPE type, size_t size)
{
    if (__builtin_add_overflow(size, sizeof(BLOCK_HEADER), &size))
        return nullptr;
    auto* block = TakesWholePages(type, size) ? static_cast<BLOCK_HEADER*>(NewPages(type, size))
                                              : TakeBlock(type, OrderOf(size));
    if (!block)
        return nullptr;
    *block = {kInUse, type, {size}};
    return block + 1;
}

bool FreeToPages(void* buffer)
{
    BLOCK_HEADER* block = static_cast<BLOCK_HEADER*>(buffer) - 1;
    if (block->Signature != kInUse)
        return false;
    block->Signature = 0;
    if (TakesWholePages(block->Type, block->Size))
        return !IsError(FreePages(AddressOf(block), PagesFor(block->Size)));
    Keep(gPools[block->Type], OrderOf(block->Size), block);
    return true;
}

EFI_STATUS AllocatePool(EFI_MEMORY_TYPE type, size_t size, void** buffer)
{
    if (!buffer || !IsAllocatableType(type))
        return EFI_INVALID_PARAMETER;
    const Critical critical;
    *buffer = board::AllocateBlock(type, size);
    return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS FreePool(void* buffer)
{
    const Critical critical;
    return buffer && board::FreeBlock(buffer) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

} // namespace standin::core
