// The PEI services, for code that was not handed them.
//
// A PEIM may run from flash, where it can keep no variable, so the pointer to the services lies
// where the processor leads to it: in the eight bytes below the interrupt descriptor table.
#pragma once

#include "base/byte_reader.h"
#include "uefi/pi/pei_services.h"

const EFI_PEI_SERVICES** FetchPeiServices();

// For the foundation. The second moves the slot, and the table above it, to newly allocated pages.
void StorePeiServices(const EFI_PEI_SERVICES** services);
EFI_STATUS RelocatePeiServicesSlot();

// Descriptors that are lists of one: constexpr auto kDescriptor = DescribePpi(kInterface);
constexpr EFI_PEI_PPI_DESCRIPTOR DescribePpi(const EFI_GUID& guid, const void* ppi = nullptr)
{
    return {EFI_PEI_PPI_DESCRIPTOR_PPI | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST, &guid, ppi};
}

template <typename PPI>
constexpr EFI_PEI_PPI_DESCRIPTOR DescribePpi(const PPI& ppi)
{
    return DescribePpi(PPI::kGuid, &ppi);
}

// A callback runs inside the service that installs the PPI; a dispatch notify runs between PEIMs.
constexpr EFI_PEI_NOTIFY_DESCRIPTOR
DescribeNotify(const EFI_GUID& guid, EFI_PEIM_NOTIFY_ENTRY_POINT notify,
               uint32_t type = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK)
{
    return {type | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST, &guid, notify};
}

EFI_STATUS InvokeInstallPpi(const EFI_PEI_PPI_DESCRIPTOR& list);
EFI_STATUS InvokeReInstallPpi(const EFI_PEI_PPI_DESCRIPTOR& oldPpi,
                              const EFI_PEI_PPI_DESCRIPTOR& newPpi);
EFI_STATUS InvokeNotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR& list);

// Null when there is no such PPI.
const EFI_PEI_PPI_DESCRIPTOR* InvokeLocatePpi(const EFI_GUID& guid, size_t instance = 0);

// The interface, or null: LocatePpi<EFI_DXE_IPL_PPI>().
template <typename PPI>
PPI* LocatePpi(const EFI_GUID& guid = PPI::kGuid, size_t instance = 0)
{
    const EFI_PEI_PPI_DESCRIPTOR* descriptor = InvokeLocatePpi(guid, instance);
    return descriptor ? static_cast<PPI*>(const_cast<void*>(descriptor->Ppi)) : nullptr;
}

EFI_BOOT_MODE InvokeGetBootMode();
EFI_STATUS InvokeSetBootMode(EFI_BOOT_MODE bootMode);
EFI_STATUS InvokeInstallPeiMemory(EFI_PHYSICAL_ADDRESS begin, uint64_t length);
Result<EFI_PHYSICAL_ADDRESS> InvokeAllocatePages(EFI_MEMORY_TYPE type, size_t pages);

struct PEI_SECTION {
    Bytes Data;
    uint32_t AuthenticationStatus;
};

Result<EFI_PEI_FV_HANDLE> InvokeFindNextVolume(size_t instance);
Result<EFI_PEI_FILE_HANDLE> InvokeFindNextFile(EFI_FV_FILETYPE type, EFI_PEI_FV_HANDLE volume,
                                               EFI_PEI_FILE_HANDLE previous = nullptr);
Result<EFI_FV_FILE_INFO> InvokeGetFileInfo(EFI_PEI_FILE_HANDLE file);
Result<Bytes> InvokeFindSectionData(EFI_SECTION_TYPE type, EFI_PEI_FILE_HANDLE file);
Result<PEI_SECTION> InvokeFindSectionData3(EFI_SECTION_TYPE type, size_t instance,
                                           EFI_PEI_FILE_HANDLE file);
