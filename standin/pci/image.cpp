// The Pci image: the root bridge, the bus driver, CPU I/O 2 and the VGA adapter.
#include "base/driver/image_entry.h"
#include "standin/pci/drivers.h"
#include "standin/pci/root_bridge.h"

using namespace standin::pci;

static EFI_STATUS Main()
{
    // Only the first may fail the entry: an image that has installed something must stay.
    TRY(InstallRootBridge());
    InstallBusDriver();
    InstallVgaDriver();
    return EFI_SUCCESS;
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
