#include "bootmanager/screens/leaving.h"

#include "base/dxe/console.h"
#include "base/hii/package_list.h"
#include "base/scope.h"
#include "bootmanager/options/boot.h"
#include "bootmanager/screens/console_mode.h"
#include "bootmanager/screens/texts.h"
#include "uefi/protocol/form_browser.h"

namespace setup {
namespace {

constexpr EFI_GUID gLeavingTextsGuid = "160f6d16-c4df-4a2a-9b70-8c95e6beec1f"_guid;

} // namespace

void ResetCold()
{
    gRuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

void PromptResetAfterChange()
{
    // Only the prompt needs these texts, so they are in the database for its time alone.
    const RegisteredPackageList texts(
        RegisterHiiPackageList(gLeavingTextsGuid, gImageHandle, {gStrings.Packages}));
    const ScopedValue lookedUpThere(gStrings.Handle, texts.get());
    if (!IsError(PopupUntilEnter(kPopupAttribute, {FetchHiiString(Msg::ResetToApply),
                                                   FetchHiiString(Msg::PressEnterToReset)})))
        ResetCold();
}

static void PromptResetIfRequired()
{
    const auto* browser = LocateProtocolOrNull<FORM_BROWSER_EXTENSION_PROTOCOL>();
    if (browser && browser->QueryResetRequired())
        PromptResetAfterChange();
}

void BootFromSetup(boot::LOAD_OPTION_RECORD& option)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    console->SetAttribute(console, TextAttribute(EFI_LIGHTGRAY, EFI_BLACK));
    console->ClearScreen(console);
    PromptResetIfRequired();

    SwitchConsoleMode(CONSOLE_USE::Boot);
    boot::BootLoadOption(option);
    SwitchConsoleMode(CONSOLE_USE::Setup);
}

} // namespace setup
