#include "bootmanager/screens/leaving.h"

#include "base/dxe/console.h"
#include "bootmanager/options/boot.h"
#include "bootmanager/options/boot_failure.h"
#include "bootmanager/screens/console_mode.h"
#include "bootmanager/screens/texts.h"
#include "uefi/protocol/form_browser.h"

namespace setup {
void ResetCold()
{
    gRuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

void PromptResetAfterChange()
{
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

constexpr boot::BootFailureTexts<Msg> kFailureTexts = {Msg::TooLittleMemory, Msg::NoBootableImage};

void BootFromSetup(boot::LOAD_OPTION_RECORD& option)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    console->SetAttribute(console, TextAttribute(EFI_LIGHTGRAY, EFI_BLACK));
    console->ClearScreen(console);
    PromptResetIfRequired();

    SwitchConsoleMode(CONSOLE_USE::Boot);
    boot::BootLoadOption(option);
    // The screen is left as the boot left it until the user has read it.
    if (IsError(option.Status)) {
        boot::ExplainFailure(option, [](boot::BOOT_FAILURE reason) {
            return FetchHiiString(kFailureTexts[reason]);
        });
        ConsolePrint("%s", FetchHiiString(Msg::PressAnyKey));
        (void)WaitForKey();
    }
    SwitchConsoleMode(CONSOLE_USE::Setup);
}

} // namespace setup
