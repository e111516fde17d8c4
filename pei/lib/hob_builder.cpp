#include "pei/lib/hob_builder.h"

#include "base/firmware_volume.h"
#include "pei/lib/services.h"

namespace {

bool FvBaseAlignedOk(EFI_PHYSICAL_ADDRESS base)
{
    return IsAligned(base, FirmwareVolume::At(PointerTo(base)).Alignment());
}

template <typename HOB>
EFI_STATUS AddVolumeHob(const HOB& fields)
{
    return FvBaseAlignedOk(fields.BaseAddress) ? AddHob(fields) : EFI_INVALID_PARAMETER;
}

} // namespace

void* CreateHobOrNull(uint16_t type, uint16_t length)
{
    const EFI_PEI_SERVICES** services = FetchPeiServices();
    void* hob = nullptr;
    return IsError((*services)->CreateHob(services, type, length, &hob)) ? nullptr : hob;
}

void* AddGuidHob(const EFI_GUID& name, size_t dataLength)
{
    const std::optional<uint16_t> length =
        CheckedAdd<uint16_t>(sizeof(EFI_HOB_GUID_TYPE), dataLength);
    if (!length)
        return nullptr;
    auto* hob = static_cast<EFI_HOB_GUID_TYPE*>(CreateHobOrNull(EFI_HOB_GUID_TYPE::kType, *length));
    if (!hob)
        return nullptr;
    hob->Name = name;
    const MutableBytes data = GuidHobData(hob);
    return ClearBytes(data.data(), data.size());
}

void* AddGuidHobWithData(const EFI_GUID& name, Bytes data)
{
    void* copy = AddGuidHob(name, data.size());
    return copy ? MoveBytes(copy, data.data(), data.size()) : nullptr;
}

EFI_STATUS AddResourceDescriptorHob(EFI_RESOURCE_TYPE type, uint32_t attributes,
                                    EFI_PHYSICAL_ADDRESS start, uint64_t length)
{
    return AddHob(EFI_HOB_RESOURCE_DESCRIPTOR{
        .ResourceType = type,
        .ResourceAttribute = attributes,
        .PhysicalStart = start,
        .ResourceLength = length,
    });
}

EFI_STATUS AddMemoryAllocationHob(EFI_PHYSICAL_ADDRESS base, uint64_t length, EFI_MEMORY_TYPE type)
{
    return AddHob(EFI_HOB_MEMORY_ALLOCATION{
        .MemoryBaseAddress = base,
        .MemoryLength = length,
        .MemoryType = type,
    });
}

EFI_STATUS AddStackHob(EFI_PHYSICAL_ADDRESS base, uint64_t length)
{
    return AddHob(EFI_HOB_MEMORY_ALLOCATION{
        .Name = gHobMemoryAllocStackGuid,
        .MemoryBaseAddress = base,
        .MemoryLength = length,
        .MemoryType = EfiBootServicesData,
    });
}

EFI_STATUS AddCpuHob(uint8_t memorySpaceBits, uint8_t ioSpaceBits)
{
    return AddHob(EFI_HOB_CPU{.SizeOfMemorySpace = memorySpaceBits, .SizeOfIoSpace = ioSpaceBits});
}

EFI_STATUS AddFvHob(EFI_PHYSICAL_ADDRESS base, uint64_t length)
{
    return AddVolumeHob(EFI_HOB_FIRMWARE_VOLUME{.BaseAddress = base, .Length = length});
}

EFI_STATUS AddFv2Hob(EFI_PHYSICAL_ADDRESS base, uint64_t length, const EFI_GUID& fvName,
                     const EFI_GUID& fileName)
{
    return AddVolumeHob(EFI_HOB_FIRMWARE_VOLUME2{
        .BaseAddress = base,
        .Length = length,
        .FvName = fvName,
        .FileName = fileName,
    });
}

EFI_STATUS AddFv3Hob(EFI_PHYSICAL_ADDRESS base, uint64_t length, uint32_t authenticationStatus,
                     bool extracted, const EFI_GUID& fvName, const EFI_GUID& fileName)
{
    return AddVolumeHob(EFI_HOB_FIRMWARE_VOLUME3{
        .BaseAddress = base,
        .Length = length,
        .AuthenticationStatus = authenticationStatus,
        .ExtractedFv = extracted,
        .FvName = extracted ? fvName : EFI_GUID{},
        .FileName = extracted ? fileName : EFI_GUID{},
    });
}
