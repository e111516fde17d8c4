// Opens the form set of the package list whose GUID it is given, as a setup application would.
#include "base/driver/image_entry.h"
#include "base/dxe/protocol.h"
#include "base/hii/packages.h"
#include "base/parse.h"
#include "uefi/protocol/form_browser.h"
#include "uefi/protocol/shell_parameters.h"

static EFI_STATUS Main()
{
    const auto* words = ProtocolOn<EFI_SHELL_PARAMETERS_PROTOCOL>(gImageHandle);
    auto* browser = LocateProtocolOrNull<EFI_FORM_BROWSER2_PROTOCOL>();
    TRY(Require(browser && words && words->Argc == 2, EFI_INVALID_PARAMETER));
    const EFI_GUID list = TRY(WideTextToGuid(words->Argv[1]));
    const PoolArray<EFI_HII_HANDLE> handles = CollectHiiHandles(&list);
    return browser->SendForm(browser, handles.Data(), handles.Size(), nullptr, 0, nullptr, nullptr);
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
