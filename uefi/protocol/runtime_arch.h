// PI's Runtime architectural protocol: what SetVirtualAddressMap must know of the boot phase.
#pragma once

#include "uefi/boot_services.h"
#include "uefi/link_node.h"

inline constexpr EFI_GUID gRuntimeArchProtocolGuid = "b7dfb4e1-052f-449f-87be-9818fc91b733"_guid;

struct EFI_RUNTIME_IMAGE_ENTRY {
    void* ImageBase;
    uint64_t ImageSize;
    void* RelocationData;
    EFI_HANDLE Handle;
    LINK_NODE Link;
};

struct EFI_RUNTIME_EVENT_ENTRY {
    uint32_t Type;
    EFI_TPL NotifyTpl;
    EFI_EVENT_NOTIFY NotifyFunction;
    void* NotifyContext;
    EFI_EVENT Event;
    LINK_NODE Link;
};

struct EFI_RUNTIME_ARCH_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gRuntimeArchProtocolGuid;

    LINK_NODE ImageHead;
    LINK_NODE EventHead;
    size_t MemoryDescriptorSize;
    uint32_t MemoryDescriptorVersion;
    size_t MemoryMapSize;
    EFI_MEMORY_DESCRIPTOR* MemoryMapPhysical;
    EFI_MEMORY_DESCRIPTOR* MemoryMapVirtual;
    bool VirtualMode;
    bool AtRuntime;
};
