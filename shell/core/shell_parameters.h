// Shell Parameters records: the shell's own, and the arguments of whatever it runs.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"
#include "uefi/protocol/shell_parameters.h"

namespace shell {

// Gives a record other arguments until the scope ends.
class CommandArguments {
public:
    explicit CommandArguments(EFI_SHELL_PARAMETERS_PROTOCOL& record)
        : record_(record), savedArgv_(record.Argv), savedArgc_(record.Argc)
    {}
    CommandArguments(const CommandArguments&) = delete;
    ~CommandArguments();

    // Takes the texts away.
    EFI_STATUS Set(std::span<WideString> arguments);

private:
    EFI_SHELL_PARAMETERS_PROTOCOL& record_;
    char16_t** savedArgv_;
    size_t savedArgc_;
    Array<char16_t*> argv_;
};

// The shell's own record. While it lives it stands in for the one that a parent shell made.
class OwnShellParameters {
public:
    OwnShellParameters() = default;
    ~OwnShellParameters();

    // The arguments are the image's load options or, without any, the variable "ShellOpt".
    EFI_STATUS Install();

private:
    EFI_SHELL_PARAMETERS_PROTOCOL record_ = {};
    CommandArguments arguments_{record_};
    EFI_SHELL_PARAMETERS_PROTOCOL* outer_ = nullptr;
};

} // namespace shell
