#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {

constinit WideString gStatusMessage;

EFI_STATUS StatusBarSetMessage(WideView text)
{
    gStatusMessage = WideString(text);
    return gStatusMessage ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

WideView StatusBarMessage()
{
    return gStatusMessage;
}

} // namespace shell::debug1
