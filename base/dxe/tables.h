// The firmware's tables, as the image received them at its entry.
#pragma once

#include "base/result.h"
#include "uefi/pi/dxe_services.h"
#include "uefi/system_table.h"

extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE* gSystemTable;
extern EFI_BOOT_SERVICES* gBootServices;
extern EFI_RUNTIME_SERVICES* gRuntimeServices;

// Sets the four. The common image entry calls it before anything else uses the firmware.
void BootTablesLibStartup(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable);

// The first configuration table of that GUID, or null.
void* LookupSystemConfigTable(const EFI_GUID& guid);

inline EFI_DXE_SERVICES* DxeServices()
{
    return static_cast<EFI_DXE_SERVICES*>(LookupSystemConfigTable(gDxeServicesTableGuid));
}
