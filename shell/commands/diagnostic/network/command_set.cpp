#include "shell/commands/diagnostic/network/commands.h"
#include "shell/commands/frame/command_sets.h"

namespace shell::network1 {

constexpr const COMMAND* kCommands[] = {&kPing, &kIfconfig};

const COMMAND_SET kSet = {
    .PackageListGuid = "f3d301bb-f4a5-45a8-b0b7-fa999c6237ae"_guid,
    .Strings = gStrings,
    .Messages = {.TooManyArguments = Msg::TooManyArguments,
                 .TooFewArguments = Msg::TooFewArguments,
                 .InvalidArgument = Msg::InvalidArgument,
                 .UnknownFlag = Msg::InvalidArgument,
                 .OutOfMemory = Msg::OutOfMemory},
    .Profile = u"network1",
    .ProfileBit = 0x08,
    .Commands = kCommands,
};

} // namespace shell::network1
