// Leading a command's standard streams and consoles to files, variables and pipes.
#pragma once

#include <optional>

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

    // Puts everything back now. A target that lost some of what was written to it is told of on
    // the console, and the status of the first such write is returned.
    EFI_STATUS Finish();

private:
    // A target of output, and the first write to it that failed.
    struct WATCH {
        WideString Name;
        EFI_STATUS Failure = EFI_SUCCESS;
    };

    // The consoles go before the files that they write to.
    struct TARGETS {
        ShellFile Input;
        ShellFile Output;
        ShellFile Error;
        FileTextInput ConsoleIn;
        FileTextOutput ConsoleOut;
        FileTextOutput ConsoleError;
    };

    EFI_STATUS Apply(const REDIRECTION_REQUEST& request);
    EFI_STATUS OpenTargets(const REDIRECTION_REQUEST& request);
    void PutBackStreams() const;

    const EFI_SHELL_PARAMETERS_PROTOCOL saved_;
    WATCH output_;
    WATCH error_;
    std::optional<TARGETS> targets_;
};

} // namespace shell
