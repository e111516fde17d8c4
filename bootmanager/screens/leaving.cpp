#include "bootmanager/screens/leaving.h"

#include "base/dxe/console.h"
#include "bootmanager/options/boot.h"
#include "bootmanager/screens/console_mode.h"
#include "uefi/protocol/form_browser.h"

namespace setup {

void ResetCold()
{
    gRuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

void PromptResetAfterChange()
{
    if (!IsError(PopupUntilEnter(kPopupAttribute, {u"Configuration changed. Reset to apply it Now.",
                                                   u"Press ENTER to reset"})))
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
