#include "pei/lib/services.h"

#include "base/firmware_volume.h"
#include "base/hob.h"
#include "base/machine.h"
#include "base/pool.h"
#include "base/status_code.h"

namespace {

using PEI_SERVICES_SLOT = const EFI_PEI_SERVICES**;

void* SlotBelow(DESCRIPTOR_TABLE_REGISTER idtr)
{
    return PointerTo(idtr.Base - sizeof(PEI_SERVICES_SLOT));
}

// Calls a service that takes the services pointer first.
template <auto Service>
EFI_STATUS Invoke(auto... arguments)
{
    const EFI_PEI_SERVICES** services = FetchPeiServices();
    return ((*services)->*Service)(services, arguments...);
}

} // namespace

const EFI_PEI_SERVICES** FetchPeiServices()
{
    return LoadUnaligned<PEI_SERVICES_SLOT>(SlotBelow(ReadIdtr()));
}

void StorePeiServices(const EFI_PEI_SERVICES** services)
{
    StoreUnaligned<PEI_SERVICES_SLOT>(SlotBelow(ReadIdtr()), services);
}

EFI_STATUS RelocatePeiServicesSlot()
{
    const DESCRIPTOR_TABLE_REGISTER idtr = ReadIdtr();
    const size_t size = sizeof(PEI_SERVICES_SLOT) + idtr.Limit + 1;
    const uint64_t copy = TRY(InvokeAllocatePages(EfiBootServicesCode, PagesFor(size)));
    MoveBytes(PointerTo(copy), SlotBelow(idtr), size);
    WriteIdtr({.Limit = idtr.Limit, .Base = copy + sizeof(PEI_SERVICES_SLOT)});
    return EFI_SUCCESS;
}

EFI_STATUS InvokeInstallPpi(const EFI_PEI_PPI_DESCRIPTOR& list)
{
    return Invoke<&EFI_PEI_SERVICES::InstallPpi>(&list);
}

EFI_STATUS InvokeReInstallPpi(const EFI_PEI_PPI_DESCRIPTOR& oldPpi,
                              const EFI_PEI_PPI_DESCRIPTOR& newPpi)
{
    return Invoke<&EFI_PEI_SERVICES::ReInstallPpi>(&oldPpi, &newPpi);
}

EFI_STATUS InvokeNotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR& list)
{
    return Invoke<&EFI_PEI_SERVICES::NotifyPpi>(&list);
}

const EFI_PEI_PPI_DESCRIPTOR* InvokeLocatePpi(const EFI_GUID& guid, size_t instance)
{
    const EFI_PEI_PPI_DESCRIPTOR* descriptor = nullptr;
    const EFI_STATUS status =
        Invoke<&EFI_PEI_SERVICES::LocatePpi>(&guid, instance, &descriptor, nullptr);
    return IsError(status) ? nullptr : descriptor;
}

EFI_BOOT_MODE InvokeGetBootMode()
{
    EFI_BOOT_MODE bootMode = BOOT_WITH_FULL_CONFIGURATION;
    Invoke<&EFI_PEI_SERVICES::GetBootMode>(&bootMode);
    return bootMode;
}

EFI_STATUS InvokeSetBootMode(EFI_BOOT_MODE bootMode)
{
    return Invoke<&EFI_PEI_SERVICES::SetBootMode>(bootMode);
}

EFI_STATUS InvokeInstallPeiMemory(EFI_PHYSICAL_ADDRESS begin, uint64_t length)
{
    return Invoke<&EFI_PEI_SERVICES::InstallPeiMemory>(begin, length);
}

Result<EFI_PHYSICAL_ADDRESS> InvokeAllocatePages(EFI_MEMORY_TYPE type, size_t pages)
{
    EFI_PHYSICAL_ADDRESS memory = 0;
    TRY(Invoke<&EFI_PEI_SERVICES::AllocatePages>(type, pages, &memory));
    return memory;
}

Result<EFI_PEI_FV_HANDLE> InvokeFindNextVolume(size_t instance)
{
    EFI_PEI_FV_HANDLE volume = nullptr;
    TRY(Invoke<&EFI_PEI_SERVICES::FfsFindNextVolume>(instance, &volume));
    return volume;
}

Result<EFI_PEI_FILE_HANDLE> InvokeFindNextFile(EFI_FV_FILETYPE type, EFI_PEI_FV_HANDLE volume,
                                               EFI_PEI_FILE_HANDLE previous)
{
    EFI_PEI_FILE_HANDLE file = previous;
    TRY(Invoke<&EFI_PEI_SERVICES::FfsFindNextFile>(type, volume, &file));
    return file;
}

Result<EFI_FV_FILE_INFO> InvokeGetFileInfo(EFI_PEI_FILE_HANDLE file)
{
    EFI_FV_FILE_INFO info = {};
    TRY((*FetchPeiServices())->FfsGetFileInfo(file, &info));
    return info;
}

Result<Bytes> InvokeFindSectionData(EFI_SECTION_TYPE type, EFI_PEI_FILE_HANDLE file)
{
    const void* data = nullptr;
    TRY(Invoke<&EFI_PEI_SERVICES::FfsFindSectionData>(type, file, &data));
    return SectionDataAt(data, type);
}

Result<PEI_SECTION> InvokeFindSectionData3(EFI_SECTION_TYPE type, size_t instance,
                                           EFI_PEI_FILE_HANDLE file)
{
    const void* data = nullptr;
    uint32_t authentication = 0;
    TRY(Invoke<&EFI_PEI_SERVICES::FindSectionData3>(type, instance, file, &data, &authentication));
    return PEI_SECTION{SectionDataAt(data, type), authentication};
}

// What the base library leaves to the phase.

void* PoolAlloc(size_t size)
{
    void* buffer = nullptr;
    return IsError(Invoke<&EFI_PEI_SERVICES::AllocatePool>(size, &buffer)) ? nullptr : buffer;
}

void PoolRelease(const void* /*buffer*/) {}

void* AllocatePagesOfType(EFI_MEMORY_TYPE type, size_t pages)
{
    return pages == 0 ? nullptr : PointerTo(InvokeAllocatePages(type, pages).ValueOr(0));
}

EFI_STATUS ReleasePages(void* address, size_t pages)
{
    return Invoke<&EFI_PEI_SERVICES::FreePages>(AddressOf(address), pages);
}

EFI_HOB_GENERIC_HEADER* HobListPointer()
{
    void* list = nullptr;
    Invoke<&EFI_PEI_SERVICES::GetHobList>(&list);
    return static_cast<EFI_HOB_GENERIC_HEADER*>(list);
}

EFI_STATUS DispatchStatusCode(uint32_t type, uint32_t value, uint32_t instance,
                              const EFI_GUID* callerId, const EFI_STATUS_CODE_DATA* data)
{
    const EFI_STATUS status =
        Invoke<&EFI_PEI_SERVICES::ReportStatusCode>(type, value, instance, callerId, data);

    // Before the router runs nobody listens, and that is no fault of the reporter.
    return status == EFI_NOT_AVAILABLE_YET ? EFI_SUCCESS : status;
}

Result<PoolArray<uint8_t>> AllocateStatusCodeRecord(size_t /*size*/)
{
    return EFI_OUT_OF_RESOURCES;
}
