// The lines that tell the user how a boot goes. The driver's texts lie in the package list of each
// adapter's form, so a line names the adapter whose boot it tells of.
#pragma once

#include "base/dxe/console.h"
#include "network/httpboot/texts.h"

namespace httpboot {

// Empty for an adapter that the driver does not serve.
WideString TextFor(EFI_HANDLE controller, Msg text);

// The text is the format of the arguments.
void Say(EFI_HANDLE controller, Msg text, const auto&... arguments)
{
    ConsolePrint(TextFor(controller, text), arguments...);
}

// Prints the line that tells a failure of that status, and gives the status.
EFI_STATUS ComplainAbout(EFI_HANDLE controller, EFI_STATUS status);

} // namespace httpboot
