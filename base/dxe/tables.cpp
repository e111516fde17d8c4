#include "base/dxe/tables.h"

#include "base/hob.h"

EFI_HANDLE gImageHandle;
EFI_SYSTEM_TABLE* gSystemTable;
EFI_BOOT_SERVICES* gBootServices;
EFI_RUNTIME_SERVICES* gRuntimeServices;

void BootTablesLibStartup(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable)
{
    gImageHandle = image;
    gSystemTable = systemTable;
    gBootServices = systemTable->BootServices;
    gRuntimeServices = systemTable->RuntimeServices;
}

void* LookupSystemConfigTable(const EFI_GUID& guid)
{
    for (const auto& entry :
         std::span(gSystemTable->ConfigurationTable, gSystemTable->NumberOfTableEntries)) {
        if (entry.VendorGuid == guid)
            return entry.VendorTable;
    }
    return nullptr;
}

EFI_HOB_GENERIC_HEADER* HobListPointer()
{
    return static_cast<EFI_HOB_GENERIC_HEADER*>(LookupSystemConfigTable(gHobListGuid));
}
