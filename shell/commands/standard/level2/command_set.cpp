#include "shell/commands/frame/command_sets.h"
#include "shell/commands/standard/level2/commands.h"

namespace shell::level2 {

constexpr const COMMAND* kCommands[] = {&kAttrib, &kCd,    &kCp,    &kLoad,        &kMap, &kMkdir,
                                        &kMv,     &kParse, &kReset, &kSetVariable, &kLs,  &kRm,
                                        &kVol,    &kDate,  &kTime,  &kTimezone};

constexpr BUILTIN_ALIAS_ENTRY kAliases[] = {
    {u"rm", u"del"},     {u"ls", u"dir"}, {u"cp", u"copy"}, {u"mkdir", u"md"},  {u"cd ..", u"cd.."},
    {u"cd \\", u"cd\\"}, {u"mv", u"ren"}, {u"mv", u"move"}, {u"map", u"mount"},
};

const COMMAND_SET kSet = {
    .PackageListGuid = "f95a7ccc-4c55-4426-a7b4-dc8961950bae"_guid,
    .Strings = gStrings,
    .Messages = {Msg::TooManyArguments, Msg::TooFewArguments, Msg::InvalidArgument,
                 Msg::UnknownFlag, Msg::OutOfMemory, Msg::MissingValue},
    .SupportLevel = 2,
    .Commands = kCommands,
    .Aliases = kAliases,
};

} // namespace shell::level2
