// What the three sources share: taking over the bytes that a read gave, and the status line.
#pragma once

#include "base/format.h"
#include "shell/commands/diagnostic/debug/messages.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/hex/hex_buffer.h"

namespace shell::debug1 {

// Shows the text, formatted with the arguments, and gives `status`.
EFI_STATUS HexFail(EFI_STATUS status, Msg text, const auto&... arguments)
{
    StatusBarSetMessage(Format(FetchHiiString(text), arguments...));
    return status;
}

inline EFI_STATUS HexSay(Msg text)
{
    return StatusBarSetMessage(FetchHiiString(text));
}

} // namespace shell::debug1
