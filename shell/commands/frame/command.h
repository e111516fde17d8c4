// The frame around every built-in command: bind, parse, count, complain.
//
// A command is a file that defines one COMMAND. Its work returns an EFI_STATUS, so that it can use
// TRY; the frame turns an error into the shell's number for it (EFI_NOT_FOUND is 14) and anything
// else into 0.
#pragma once

#include "shell/core/builtin_aliases.h"
#include "shell/support/arguments.h"
#include "shell/support/print.h"
#include "shell/support/shell_library.h"

namespace shell {

// A text of the command set's own table. 0 stands for one that the set does not have.
struct MESSAGE_ID {
    EFI_STRING_ID Id = 0;

    constexpr MESSAGE_ID() = default;
    constexpr MESSAGE_ID(StringName auto name) : Id(StringId(name)) {}
};

// Each set has its own wording. Each text takes the command's name first.
struct COMMON_MESSAGES {
    MESSAGE_ID TooManyArguments;
    MESSAGE_ID TooFewArguments;
    MESSAGE_ID InvalidArgument; // and the argument
    MESSAGE_ID UnknownFlag;     // and the flag
    MESSAGE_ID OutOfMemory;
    MESSAGE_ID MissingValue; // and the flag
};

struct COMMAND;

struct COMMAND_SET {
    EFI_GUID PackageListGuid;
    STRING_TABLE& Strings;
    COMMON_MESSAGES Messages;
    const char16_t* ManFileName = u"ShellCommands";

    // A set is there from a support level on or, if it has a profile, when that profile's bit is
    // set.
    uint32_t SupportLevel = 0;
    const char16_t* Profile = u"";
    uint8_t ProfileBit = 0;

    std::span<const COMMAND* const> Commands;
    std::span<const BUILTIN_ALIAS_ENTRY> Aliases;
};

// One run of a command: its arguments, and its way to complain.
class Call : public ParsedArguments {
public:
    Call(const COMMAND_SET& set, const char16_t* name, ParsedArguments arguments = {})
        : ParsedArguments(std::move(arguments)), set_(set), name_(name)
    {}

    const char16_t* Name() const { return name_; }

    // Null behind the last one.
    const char16_t* Operand(size_t index) const { return Positional(index + 1); }

    // These three print a message whose first argument is the command's name. Report gives what
    // the print gave, so that a command can tell a line that was lost.
    EFI_STATUS Report(STRING_REF message, const auto&... arguments) const
    {
        return Print(message, name_, arguments...);
    }

    EFI_STATUS Fail(EFI_STATUS status, STRING_REF message, const auto&... arguments) const
    {
        Report(message, arguments...);
        return status;
    }

    EFI_STATUS Refuse(STRING_REF message, const auto&... arguments) const
    {
        return Fail(EFI_INVALID_PARAMETER, message, arguments...);
    }

    // The set's common messages. All but the last give EFI_INVALID_PARAMETER.
    EFI_STATUS ExpectOperands(size_t fewest, size_t most) const;
    EFI_STATUS TooManyArguments() const;
    EFI_STATUS TooFewArguments() const;
    EFI_STATUS InvalidArgument(AnyText argument) const;
    EFI_STATUS UnknownFlag(AnyText flag) const;
    EFI_STATUS OutOfMemory() const;

    // The flag's value, or null when the flag is absent. A flag that lacks its value is refused
    // with the set's MissingValue.
    Result<const char16_t*> CheckedFlagValue(const char16_t* flag) const;

private:
    STRING_REF Common(MESSAGE_ID message) const { return {set_.Strings.Handle, message.Id}; }

    const COMMAND_SET& set_;
    const char16_t* name_;
};

constexpr size_t kAnyNumber = SIZE_MAX;

struct COMMAND {
    const char16_t* Name;
    MESSAGE_ID Help;
    OptionTable Options;
    PARSE_RULES Rules;
    size_t FewestOperands = 0;
    size_t MostOperands = kAnyNumber;

    bool ReadsOwnWords = false;   // nothing is parsed: it reads CommandWords()
    bool IgnoresHelpFlag = false; // otherwise a "-?" that reaches it ends it quietly
    bool CanAffectLastError = true;

    // What must hold before the arguments are even looked at; its call has none yet.
    EFI_STATUS (*Precondition)(const Call& call) = nullptr;
    EFI_STATUS (*Run)(const Call& call);
};

// For work that polled CommandWasBroken: a break outranks whatever else happened.
inline EFI_STATUS UnlessBroken(EFI_STATUS status)
{
    return CommandWasBroken() ? EFI_ABORTED : status;
}

// A set's library constructor and destructor. A name that the registry refuses is simply absent;
// a set whose texts cannot be registered has no commands, and gives EFI_DEVICE_ERROR.
EFI_STATUS InitCommandSet(const COMMAND_SET& set);
void FreeCommandSet(const COMMAND_SET& set);

} // namespace shell
