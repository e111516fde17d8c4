// The system table, and the services that belong to no larger piece of the core.
#pragma once

#include "base/dxe/pool.h"
#include "uefi/protocol/runtime_arch.h"

namespace standin::core {

extern EFI_RUNTIME_ARCH_PROTOCOL* gRuntimeArch;

// For what the operating system will still need.
template <typename T>
PoolPtr<T> NewForRuntime()
{
    return PoolPtr<T>(static_cast<T*>(PoolAllocZeroedOfType(EfiRuntimeServicesData, sizeof(T))));
}

// With runtime services that all answer EFI_UNSUPPORTED, until their driver fills them in.
EFI_STATUS CreateSystemTable();

// Publishes the runtime architectural protocol and the status-code protocol.
EFI_STATUS InstallSystemProtocols();

EFI_STATUS InstallConfigurationTable(const EFI_GUID* guid, void* table);
EFI_STATUS ExitBootServices(EFI_HANDLE image, size_t mapKey);
EFI_STATUS GetNextMonotonicCount(uint64_t* count);
EFI_STATUS SetWatchdogTimer(size_t seconds, uint64_t code, size_t dataSize, const char16_t* data);
EFI_STATUS CalculateCrc32(const void* data, size_t size, uint32_t* crc);

} // namespace standin::core
