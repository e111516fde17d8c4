#include "tests/support/firmware/shell_command.h"

#include <gtest/gtest.h>

#include "base/dxe/protocol.h"
#include "uefi/protocol/shell_dynamic_command.h"

namespace {

struct COMMAND : EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL {
    FunctionRef<void(EFI_SHELL_PROTOCOL*)> Work;
};

SHELL_COMMAND_STATUS RunWork(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* self, EFI_SYSTEM_TABLE*,
                             EFI_SHELL_PARAMETERS_PROTOCOL*, EFI_SHELL_PROTOCOL* shell)
{
    static_cast<COMMAND*>(self)->Work(shell);
    return SHELL_SUCCESS;
}

} // namespace

void RunAsShellCommand(Firmware& firmware, FunctionRef<void(EFI_SHELL_PROTOCOL*)> work)
{
    COMMAND command = {{u"work", RunWork}, work};
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(InstallProtocols(handle, {{command.kGuid, &command}}), EFI_SUCCESS);
    EXPECT_TRUE(firmware.Start("Shell", u"shell -nonest -nomap -exit work")) << firmware.Console();
    // The command lives on this stack: no later shell may find it.
    EXPECT_EQ(UninstallProtocols(handle, {{command.kGuid, &command}}), EFI_SUCCESS);
}
