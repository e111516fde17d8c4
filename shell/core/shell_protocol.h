// The shell's instance of the Shell protocol.
#pragma once

#include "base/array.h"
#include "base/dxe/event.h"
#include "uefi/protocol/shell.h"

namespace shell {

// While it lives, the protocol stands in for those of all other shells.
class InstalledShellProtocol {
public:
    InstalledShellProtocol() = default;
    ~InstalledShellProtocol();

    EFI_STATUS Install();

private:
    struct REPLACED_SHELL_RECORD {
        EFI_HANDLE Handle;
        EFI_SHELL_PROTOCOL* OldInterface;
    };

    Event executionBreak_;
    Array<REPLACED_SHELL_RECORD> replaced_;
};

// Asks the running command to stop.
EFI_STATUS SignalExecutionBreak();

} // namespace shell
