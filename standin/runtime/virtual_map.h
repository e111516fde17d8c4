// The operating system's move of the runtime services to virtual addresses.
#pragma once

#include "uefi/protocol/runtime_arch.h"
#include "uefi/runtime_services.h"

namespace standin::runtime {

// `convertOwnPointers` runs in the move, once the other runtime drivers no longer need any service.
void PrepareVirtualMap(EFI_RUNTIME_ARCH_PROTOCOL& core, void (*convertOwnPointers)());

EFI_STATUS SetVirtualAddressMap(size_t mapSize, size_t descriptorSize, uint32_t descriptorVersion,
                                const EFI_MEMORY_DESCRIPTOR* map);
EFI_STATUS ConvertPointer(size_t disposition, void** address);

// Only during the move. Null, and an address that the map does not have, stay as they are.
uint64_t VirtualAddressOf(uint64_t physical);

template <typename T>
void ConvertToVirtual(T*& pointer)
{
    pointer = reinterpret_cast<T*>(VirtualAddressOf(reinterpret_cast<uintptr_t>(pointer)));
}

} // namespace standin::runtime
