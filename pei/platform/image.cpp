// PlatformPeim prepares the virtual machine for the rest of the boot.
#include "base/image.h"
#include "base/status_code.h"
#include "pei/lib/peim_entry.h"
#include "pei/platform/platform.h"

constexpr uint32_t kNoUsefulMemory = 0x0005100A;
constexpr uint32_t kPeimFailed = 0x03030000;

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE)
{
    const EFI_STATUS status = platform::InitializePlatform();
    if (!IsError(status))
        return EFI_SUCCESS;

    // Nothing boots without this PEIM. No one may be listening to status codes, so it says so too.
    const bool lacksMemory = status == EFI_OUT_OF_RESOURCES;
    ReportStatus(EFI_ERROR_CODE | EFI_ERROR_MAJOR, lacksMemory ? kNoUsefulMemory : kPeimFailed);
    Fatal(lacksMemory ? "too little memory" : "cannot set up the platform");
}
