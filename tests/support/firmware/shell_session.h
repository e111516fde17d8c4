// A shell that stays up for the whole process, for fuzzers: starting the Shell image for each input
// would load and unload it each time, which coverage counters do not survive.
//
//     static ShellSession& shell = *new ShellSession(firmware);
//     shell.Run(u"ping -n 1 10.0.0.1");
#pragma once

#include <string>

#include "tests/support/firmware/firmware.h"
#include "tests/support/firmware_turns.h"
#include "uefi/protocol/shell_dynamic_command.h"

// The shell runs on a thread of its own, but never at the same time as its caller: Run returns
// once the line is done. It lives until the process ends.
class ShellSession {
public:
    explicit ShellSession(Firmware& firmware);

    // Gives the line's status.
    EFI_STATUS Run(std::u16string_view line);

private:
    struct COMMAND : EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL {
        ShellSession* Session;
    };

    static SHELL_COMMAND_STATUS Serve(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* self, EFI_SYSTEM_TABLE*,
                                      EFI_SHELL_PARAMETERS_PROTOCOL*, EFI_SHELL_PROTOCOL* shell);

    COMMAND command_;
    FirmwareTurns turns_;
    std::u16string line_;
    EFI_STATUS status_ = EFI_SUCCESS;
};
