// The Console image: the serial terminal, and the system table's consoles, which lead to it.
#include "base/checksum.h"
#include "base/driver/image_entry.h"
#include "base/dxe/protocol.h"
#include "standin/console/serial_devices.h"

namespace standin::console {
namespace {

constinit Event gBeforeOperatingSystem;

// These handles belong to no device, so that no disconnection takes them away. Errors have their
// own, because a shell replaces the output on the other.
EFI_STATUS InstallSystemConsoles()
{
    EFI_HANDLE console = nullptr;
    EFI_HANDLE errors = nullptr;
    TRY(InstallProtocols(
        console, {&gKeyboard.Protocol(), &gKeyboard.ExtendedProtocol(), &gScreen.Protocol()}));
    TRY(InstallProtocols(errors, {&gScreen.Protocol()}));

    gSystemTable->ConsoleInHandle = gSystemTable->ConsoleOutHandle = console;
    gSystemTable->StandardErrorHandle = errors;
    gSystemTable->ConIn = &gKeyboard.Protocol();
    gSystemTable->ConOut = gSystemTable->StdErr = &gScreen.Protocol();
    UpdateTableCrc(gSystemTable->Hdr);
    return EFI_SUCCESS;
}

EFI_STATUS Start()
{
    TRY(gKeyboard.Start());
    TRY(InstallSystemConsoles());

    // From here on the image must stay. A machine without a serial port boots unseen.
    StartSerialDevices();
    gBeforeOperatingSystem =
        Event::InGroup(gExitBootServicesGroupGuid, Calling<&Screen::Settle>(TPL_CALLBACK, gScreen))
            .ValueOr({});
    return EFI_SUCCESS;
}

} // namespace
} // namespace standin::console

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = standin::console::Start};
