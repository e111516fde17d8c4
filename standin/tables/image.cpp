// The Tables image: QEMU's descriptions of the machine. It starts once PCI has been enumerated.
#include "base/driver/image_entry.h"
#include "standin/tables/acpi.h"
#include "standin/tables/smbios.h"
#include "standin/tables/table_loader.h"

namespace standin::tables {
namespace {

EFI_STATUS LoadSmbios(const FwCfg& device)
{
    const PoolArray<uint8_t> entryPoint = TRY(device.ReadAll("etc/smbios/smbios-anchor"));
    const PoolArray<uint8_t> structures = TRY(device.ReadAll("etc/smbios/smbios-tables"));
    return PublishSmbios(entryPoint.Span(), structures.Span());
}

// A machine that describes nothing of itself still takes the tables that drivers add.
EFI_STATUS Start()
{
    const Result<FwCfg> device = FwCfg::Open();
    TRY(PublishAcpi(device ? LoadQemuTables(*device).ValueOr(nullptr) : nullptr));
    if (device)
        LoadSmbios(*device);
    return EFI_SUCCESS;
}

} // namespace
} // namespace standin::tables

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = standin::tables::Start};
