// How commands reach the shell: the protocols found for this image, and the shell's services.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"
#include "uefi/protocol/shell_parameters.h"

namespace shell {

// Null until the library is bound, and under an older shell, which gives a command only its words.
extern EFI_SHELL_PROTOCOL* gShellProtocol;
extern EFI_SHELL_PARAMETERS_PROTOCOL* gShellParameters;

// Looks for whatever is not known yet. EFI_NOT_FOUND when there is no shell of either generation.
EFI_STATUS BindShellLibrary(EFI_HANDLE image);
void ShellLibraryDestructor(EFI_HANDLE image);

// The first thing a command does. It also forgets the break that an earlier command saw.
EFI_STATUS RebindShellLibrary();

// The words of the running command, its name first.
std::span<const char16_t* const> CommandWords();

// Whether the user pressed CTRL-C since the last call: asking consumes the request.
bool BreakWasRequested();

// The same for a command: once it, or a prompt of its, has seen a break, this stays true.
bool CommandWasBroken();

// The shell variable that holds the current directory, mapping and all.
constexpr const char16_t* kCurrentDirectoryVariable = u"cwd";

// These texts belong to the shell, and last until the command line ends. Null when there is none.
const char16_t* ReadShellVariable(const char16_t* name);
const char16_t* CurrentDirectoryOf(const char16_t* mapping = nullptr);

// An empty value deletes the variable.
EFI_STATUS WriteShellVariable(const char16_t* name, const char16_t* value, bool isVolatile);

// The part up to and with the first ':'; empty when there is none.
WideView MappingOf(WideView path);

// "x" is taken below the current directory, "\x" below its root, "fs1:x" below that of fs1:.
WideString FullPathFromCurrentDir(WideView name);

void SetPageBreak(bool on);

constexpr SHELL_COMMAND_STATUS ToCommandStatus(EFI_STATUS status)
{
    return static_cast<SHELL_COMMAND_STATUS>(status & ~kStatusErrorBit);
}

constexpr EFI_STATUS ToEfiStatus(SHELL_COMMAND_STATUS status)
{
    return status == SHELL_SUCCESS ? EFI_SUCCESS
                                   : static_cast<EFI_STATUS>(kStatusErrorBit | status);
}

} // namespace shell
