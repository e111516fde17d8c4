// Test code as a command of the real shell, so that it can run lines and use the shell library.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/function_ref.h"
#include "tests/support/disk_tools.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/protocol/shell.h"

// Starts the Shell image, which the test must name among its images, with "work" as its one
// command line, and calls `work` with the shell's protocol while that command runs. Returns when
// the shell has ended; fails the test when the shell does not start.
void RunAsShellCommand(Firmware& firmware, FunctionRef<void(EFI_SHELL_PROTOCOL*)> work);

// A shell whose FS0: is a FAT volume that the host's tools made, running the test's code as one of
// its commands.
class ShellOnVolume : public testing::Test, public Firmware {
protected:
    // FS0: has `sectors` sectors, which the mtools `script` fills with $f naming the volume; `work`
    // runs in FS0:.
    void InShell(size_t sectors, const std::string& script, FunctionRef<void()> work);

    // Gives what the line printed; its status goes to Status.
    std::string Run(const char16_t* line);

    // Runs a script of the host's tools with $f naming the volume, and gives what it printed.
    std::string Mtools(const std::string& script) { return RunOnImage(Volume, script); }

    EFI_SHELL_PROTOCOL* Shell() const { return shell_; }

    EFI_STATUS Status = EFI_SUCCESS;
    std::vector<uint8_t> Volume;
    EFI_HANDLE Disk = nullptr;

private:
    EFI_SHELL_PROTOCOL* shell_ = nullptr;
};
