/*
 * Runs command lines in one long-lived shell through a dynamic command that never returns: Run
 * stores a line and passes the turn, and Serve executes it, stores the status and passes the turn
 * back.
 */
#include "tests/support/firmware/shell_session.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/dxe/protocol.h"

ShellSession::ShellSession(Firmware& firmware) : command_{{u"serve", Serve}, this}
{
    EFI_HANDLE handle = nullptr;
    InstallProtocols(handle, {{command_.kGuid, &command_}});
    // The shell never leaves the command, so it is over only if it failed.
    std::thread([&firmware] {
        (void)firmware.Start("Shell", u"shell -nonest -nostartup -exit serve");
        std::fprintf(stderr, "The shell ended:\n%s\n", firmware.Console().c_str());
        std::abort();
    }).detach();
    // Once this returns, Serve has been entered and waits for its first line.
    turns_.Await(false);
}

EFI_STATUS ShellSession::Run(std::u16string_view line)
{
    // The copy is null-terminated for Execute, which a view need not be.
    line_ = line;
    turns_.Give(true);
    turns_.Await(false);
    return status_;
}

SHELL_COMMAND_STATUS ShellSession::Serve(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* self,
                                         EFI_SYSTEM_TABLE*, EFI_SHELL_PARAMETERS_PROTOCOL*,
                                         EFI_SHELL_PROTOCOL* shell)
{
    ShellSession& session = *static_cast<COMMAND*>(self)->Session;
    for (;;) {
        session.turns_.Give(false);
        session.turns_.Await(true);
        shell->Execute(&gImageHandle, session.line_.data(), nullptr, &session.status_);
    }
}
