// The human interface infrastructure: the database of texts and forms, and the form browser.
#include "base/driver/image_entry.h"
#include "standin/hii/browser.h"
#include "standin/hii/protocols.h"

namespace standin::hii {

static EFI_STATUS Start()
{
    EFI_HANDLE handle = nullptr;
    TRY(InstallProtocols(handle, {&gDatabase, &gStringProtocol, &gConfigRouting, &gKeywordHandler,
                                  &gFormBrowser, &gFormBrowserExtension}));

    // Others may hold the protocols by now, so the image stays even without its own texts.
    gStrings.Handle = RegisterHiiPackageList(gThisImage.FileGuid, nullptr, {gStrings.Packages});
    return EFI_SUCCESS;
}

} // namespace standin::hii

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = standin::hii::Start};
