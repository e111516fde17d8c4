#include "bootmanager/screens/console_mode.h"

#include "base/dxe/pcd.h"
#include "uefi/protocol/graphics_output.h"

namespace setup {
namespace {

struct CONSOLE_MODE {
    uint32_t Width = 0;
    uint32_t Height = 0;
    TEXT_SIZE Text;

    bool HasResolutionOf(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode) const
    {
        return mode.HorizontalResolution == Width && mode.VerticalResolution == Height;
    }
};

struct CONSOLE_MODE_RECORD {
    CONSOLE_MODE Boot;
    CONSOLE_MODE Setup;
};

constinit CONSOLE_MODE_RECORD gModes;

EFI_GRAPHICS_OUTPUT_PROTOCOL* ConsoleGraphics()
{
    return ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gSystemTable->ConsoleOutHandle);
}

TEXT_SIZE PresentTextSize()
{
    return SizeOfTextMode(gSystemTable->ConOut->Mode->Mode).ValueOr({});
}

void RecordTextSize(TEXT_SIZE size)
{
    PcdWrite32(kPcdConsoleColumns, size.Columns);
    PcdWrite32(kPcdConsoleRows, size.Rows);
}

EFI_STATUS SwitchTextMode(TEXT_SIZE size)
{
    if (PresentTextSize() == size)
        return EFI_SUCCESS;
    const size_t mode = TRY(Require(FindTextMode(size), EFI_UNSUPPORTED));
    TRY(gSystemTable->ConOut->SetMode(gSystemTable->ConOut, mode));
    RecordTextSize(size);
    return EFI_SUCCESS;
}

// The console drivers read the settings when they start.
void RestartConsolesIn(const CONSOLE_MODE& mode)
{
    PcdWrite32(kPcdVideoHorizontalResolution, mode.Width);
    PcdWrite32(kPcdVideoVerticalResolution, mode.Height);
    RecordTextSize(mode.Text);

    const PoolArray<EFI_HANDLE> consoles = HandlesWith(gSimpleTextOutputProtocolGuid);
    for (EFI_HANDLE console : consoles)
        gBootServices->DisconnectController(console, nullptr, nullptr);
    for (EFI_HANDLE console : consoles)
        gBootServices->ConnectController(console, nullptr, nullptr, true);
}

bool OffersResolution(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics, uint32_t mode,
                      const CONSOLE_MODE& wanted)
{
    size_t size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* information = nullptr;
    if (IsError(graphics->QueryMode(graphics, mode, &size, &information)))
        return false;
    const PoolPtr<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> owner(information);
    return wanted.HasResolutionOf(*information);
}

} // namespace

void CaptureConsoleModes()
{
    if (const EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics = ConsoleGraphics()) {
        const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode = *graphics->Mode->Info;
        gModes.Boot = {mode.HorizontalResolution, mode.VerticalResolution, PresentTextSize()};
    }
    gModes.Setup = {PcdRead32(kPcdSetupHorizontalResolution),
                    PcdRead32(kPcdSetupVerticalResolution), kSetupTextSize};
}

EFI_STATUS SwitchConsoleMode(CONSOLE_USE use)
{
    EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics = TRY(Require(ConsoleGraphics(), EFI_UNSUPPORTED));
    const CONSOLE_MODE& wanted = use == CONSOLE_USE::Setup ? gModes.Setup : gModes.Boot;
    for (uint32_t mode = 0; mode < graphics->Mode->MaxMode; mode++) {
        if (!OffersResolution(graphics, mode, wanted))
            continue;
        if (wanted.HasResolutionOf(*graphics->Mode->Info))
            return SwitchTextMode(wanted.Text);
        if (!IsError(graphics->SetMode(graphics, mode))) {
            RestartConsolesIn(wanted);
            return EFI_SUCCESS;
        }
    }
    return EFI_UNSUPPORTED;
}

} // namespace setup
