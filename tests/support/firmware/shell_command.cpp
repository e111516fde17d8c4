/*
 * Installs a dynamic command whose handler calls back into the test, then starts a shell that runs
 * it. InShell builds on this: it formats a volume, attaches it as a disk and enters it before the
 * test's work begins. The shell's protocol is for use while that work runs.
 */
#include "tests/support/firmware/shell_command.h"

#include <gtest/gtest.h>

#include "base/dxe/protocol.h"
#include "uefi/protocol/shell_dynamic_command.h"

namespace {

// Deriving from the protocol lets RunWork cast the pointer it is given back to the whole command.
// The work is referred to, not owned, so it must outlive the shell's run.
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

void ShellOnVolume::InShell(size_t sectors, const std::string& script, FunctionRef<void()> work)
{
    constexpr size_t kSectorSize = 512;
    Load("Storage");
    // Sized before mformat runs, since RunOnImage keeps the size: 2880 sectors make 1,474,560
    // bytes.
    Volume.assign(sectors * kSectorSize, 0);
    // The && keeps the script from running on a volume that was not formatted. All this comes
    // before AddDisk, so the firmware first sees a finished volume.
    Mtools("mformat -C -T " + std::to_string(sectors) + " -i $f :: && " + script);
    Disk = AddDisk(Volume);
    gBootServices->ConnectController(Disk, nullptr, nullptr, true);

    RunAsShellCommand(*this, [&](EFI_SHELL_PROTOCOL* shell) {
        // Set before Run, which works through this pointer.
        shell_ = shell;
        Run(u"fs0:");
        work();
    });
    // Still null if the command never ran, in which case the work was skipped.
    ASSERT_NE(shell_, nullptr) << Console();
}

std::string ShellOnVolume::Run(const char16_t* line)
{
    // Console empties the buffer, so the result also includes anything printed since it was last
    // read.
    shell_->Execute(&gImageHandle, line, nullptr, &Status);
    return Console();
}
