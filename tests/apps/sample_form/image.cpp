// Shows a form set that has a question of every kind, and then prints what was saved.
#include "base/driver/image_entry.h"
#include "base/dxe/console.h"
#include "tests/apps/sample_form/sample_driver.h"

static EFI_STATUS Main()
{
    sample::SampleDriver driver;
    TRY(driver.Publish({.VendorGuid = gThisImage.FileGuid}));
    TRY(driver.OfferOrder());
    TRY(driver.Show());

    const sample::ANSWERS& saved = driver.Stored;
    ConsolePrint("Saved: mode %u, port %u, name %s, order %u %u %u.\n", saved.Mode, saved.Port,
                 saved.Name, saved.Order[0], saved.Order[1], saved.Order[2]);
    return EFI_SUCCESS;
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
