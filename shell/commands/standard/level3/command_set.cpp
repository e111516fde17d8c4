#include "shell/commands/frame/command_sets.h"
#include "shell/commands/standard/level3/commands.h"

namespace shell::level3 {

constexpr const COMMAND* kCommands[] = {&kType, &kTouch, &kVer,    &kAlias, &kCls,
                                        &kEcho, &kPause, &kGetmtc, &kHelp};
constexpr BUILTIN_ALIAS_ENTRY kAliases[] = {{u"type", u"cat"}};

const COMMAND_SET kSet = {
    .PackageListGuid = "4344558d-4ef9-4725-b1e4-3376e8d6974f"_guid,
    .Strings = gStrings,
    .Messages = {Msg::TooManyArguments, Msg::TooFewArguments, Msg::InvalidArgument,
                 Msg::UnknownFlag},
    .SupportLevel = 3,
    .Commands = kCommands,
    .Aliases = kAliases,
};

} // namespace shell::level3
