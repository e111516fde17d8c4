#include "shell/commands/frame/command_sets.h"
#include "shell/commands/standard/level1/commands.h"

namespace shell::level1 {

constexpr const COMMAND* kCommands[] = {&kStall, &kFor,  &kGoto,  &kIf,    &kShift,
                                        &kExit,  &kElse, &kEndif, &kEndfor};

const COMMAND_SET kSet = {
    .PackageListGuid = "dec5daa4-6781-4820-9c63-a7b0e4f1db31"_guid,
    .Strings = gStrings,
    .Messages = {Msg::TooManyArguments, Msg::TooFewArguments, Msg::InvalidArgument,
                 Msg::UnknownFlag},
    .SupportLevel = 1,
    .Commands = kCommands,
};

} // namespace shell::level1
