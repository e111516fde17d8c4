// PlatformConfigDriver: applies the preferred screen resolution, and offers a form to change it.
#include "base/driver/image_entry.h"
#include "platform/config/resolution_form.h"

namespace platform_config {

static constinit ResolutionForm gForm;

static EFI_STATUS Start()
{
    ApplyPreference();
    return gForm.Start();
}

static EFI_STATUS Unload()
{
    return gForm.Stop();
}

} // namespace platform_config

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Entry = platform_config::Start,
    .Unload = platform_config::Unload,
};
