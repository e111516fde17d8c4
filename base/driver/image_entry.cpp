#include "base/driver/image_entry.h"

#include "base/dxe/protocol.h"
#include "base/serial.h"
#include "uefi/protocol/loaded_image.h"

namespace {

EFI_STATUS RunLibraryConstructors(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable)
{
    if (systemTable->Hdr.Revision < gImageEntrySettings.RequiredUefiRevision)
        return EFI_INCOMPATIBLE_VERSION;

    SerialPortSetup();
    BootTablesLibStartup(image, systemTable);
    for (const IMAGE_LIBRARY& library : gImageEntrySettings.Libraries) {
        if (library.Constructor)
            library.Constructor();
    }
    return EFI_SUCCESS;
}

void RunLibraryDestructors()
{
    const std::span<const IMAGE_LIBRARY> libraries = gImageEntrySettings.Libraries;
    for (auto library = libraries.rbegin(); library != libraries.rend(); ++library) {
        if (library->Destructor)
            library->Destructor();
    }
}

EFI_STATUS DriverImageUnload(EFI_HANDLE)
{
    const EFI_STATUS status = gImageEntrySettings.Unload();
    if (!IsError(status))
        RunLibraryDestructors();
    return status;
}

} // namespace

EFI_STATUS DriverImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable)
{
    TRY(RunLibraryConstructors(image, systemTable));
    if (gImageEntrySettings.Unload) {
        if (auto* loaded = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(image))
            loaded->Unload = DriverImageUnload;
    }

    const EFI_STATUS status = gImageEntrySettings.Entry();
    if (IsError(status))
        RunLibraryDestructors();
    return status;
}

EFI_STATUS ApplicationImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable)
{
    TRY(RunLibraryConstructors(image, systemTable));
    const EFI_STATUS status = gImageEntrySettings.Entry();
    RunLibraryDestructors();
    return status;
}
