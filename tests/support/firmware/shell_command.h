// Test code as a command of the real shell, so that it can run lines and use the shell library.
#pragma once

#include "base/function_ref.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/protocol/shell.h"

// Starts the Shell image, which the test must name among its images, with "work" as its one
// command line, and calls `work` with the shell's protocol while that command runs. Returns when
// the shell has ended; fails the test when the shell does not start.
void RunAsShellCommand(Firmware& firmware, FunctionRef<void(EFI_SHELL_PROTOCOL*)> work);
