// Adding to the HOB list; base/hob.h walks it. A builder fails when the list has no room left.
#pragma once

#include "base/hob.h"
#include "base/result.h"

// The body is not cleared.
void* CreateHobOrNull(uint16_t type, uint16_t length);

// Adds a HOB with these fields; the header is filled in.
template <typename HOB>
EFI_STATUS AddHob(HOB fields)
{
    auto* hob = TRY(Allocated(static_cast<HOB*>(CreateHobOrNull(HOB::kType, sizeof(HOB)))));
    fields.Header = hob->Header;
    *hob = fields;
    return EFI_SUCCESS;
}

// These give the new HOB's data, or null. The first clears it.
void* AddGuidHob(const EFI_GUID& name, size_t dataLength);
void* AddGuidHobWithData(const EFI_GUID& name, Bytes data);

template <typename T>
T* AddGuidHob(const EFI_GUID& name)
{
    return static_cast<T*>(AddGuidHob(name, sizeof(T)));
}

EFI_STATUS AddResourceDescriptorHob(EFI_RESOURCE_TYPE type, uint32_t attributes,
                                    EFI_PHYSICAL_ADDRESS start, uint64_t length);
EFI_STATUS AddMemoryAllocationHob(EFI_PHYSICAL_ADDRESS base, uint64_t length, EFI_MEMORY_TYPE type);
EFI_STATUS AddStackHob(EFI_PHYSICAL_ADDRESS base, uint64_t length);
EFI_STATUS AddCpuHob(uint8_t memorySpaceBits, uint8_t ioSpaceBits);

// These refuse a volume that does not lie as its header demands, with EFI_INVALID_PARAMETER.
EFI_STATUS AddFvHob(EFI_PHYSICAL_ADDRESS base, uint64_t length);
EFI_STATUS AddFv2Hob(EFI_PHYSICAL_ADDRESS base, uint64_t length, const EFI_GUID& fvName,
                     const EFI_GUID& fileName);
EFI_STATUS AddFv3Hob(EFI_PHYSICAL_ADDRESS base, uint64_t length, uint32_t authenticationStatus,
                     bool extracted, const EFI_GUID& fvName, const EFI_GUID& fileName);
