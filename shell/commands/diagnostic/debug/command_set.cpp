#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/frame/command_sets.h"

namespace shell::debug1 {

// clang-format off
constexpr const COMMAND* kCommands[] = {
    &kSetsize,
    &kComp,
    &kMode,
    &kMemmap,
    &kEficompress,
    &kEfidecompress,
    &kDmem,
    &kLoadpcirom,
    &kMm,
    &kSetvar,
    &kSermode,
    &kPci,
    &kSmbiosView,
    &kDmpstore,
    &kDblk,
    &kEdit,
    &kHexedit,
};
// clang-format on
constexpr BUILTIN_ALIAS_ENTRY kAliases[] = {{u"dmem", u"mem"}};

constinit const COMMAND_SET kSet = {
    .PackageListGuid = "25f200aa-d3cb-470a-bf51-e7d162d22e6f"_guid,
    .Strings = gStrings,
    .Messages = {Msg::TooManyArguments, Msg::TooFewArguments, Msg::InvalidArgument,
                 Msg::UnknownFlag, Msg::OutOfMemory, Msg::MissingValue},
    .ManFileName = u"Debug1Commands",
    .Profile = u"Debug1",
    .ProfileBit = 0x02,
    .Commands = kCommands,
    .Aliases = kAliases,
};

} // namespace shell::debug1
