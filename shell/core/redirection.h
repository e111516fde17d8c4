// Leading a command's standard streams and consoles to files, variables and pipes.
#pragma once

#include "shell/core/file_console.h"
#include "shell/core/redirection_syntax.h"
#include "shell/support/shell_file.h"
#include "uefi/protocol/shell_parameters.h"

namespace shell {

// Puts everything back, and closes the targets, when it ends.
class Redirection {
public:
    Redirection();
    ~Redirection();

    // Gives the line without its operators. A failure is explained on the console.
    Result<WideView> SetUp(WideView line);

private:
    EFI_STATUS Apply(const REDIRECTION_REQUEST& request);
    EFI_STATUS OpenTargets(const REDIRECTION_REQUEST& request);

    const EFI_SHELL_PARAMETERS_PROTOCOL saved_;
    ShellFile input_;
    ShellFile output_;
    ShellFile error_;
    FileTextInput consoleIn_;
    FileTextOutput consoleOut_;
    FileTextOutput consoleError_;
};

} // namespace shell
