#include "shell/commands/frame/command_sets.h"
#include "shell/commands/standard/install1/bcfg.h"

namespace shell::install1 {
namespace {

constexpr const COMMAND* kCommands[] = {&kBcfg};

constexpr COMMAND_SET SetInProfile(const char16_t* profile, uint8_t profileBit)
{
    return {
        .PackageListGuid = "5f5f605d-1583-4a2d-a6b2-eb12dab4a2b6"_guid,
        .Strings = gStrings,
        .Messages = {Msg::TooManyArguments, Msg::TooFewArguments, Msg::InvalidArgument,
                     Msg::UnknownFlag, Msg::OutOfMemory, Msg::MissingValue},
        .Profile = profile,
        .ProfileBit = profileBit,
        .Commands = kCommands,
    };
}

} // namespace

// Either profile brings bcfg. Only the one that registers it first is listed in "profiles".
constinit const COMMAND_SET kSetInDebug1 = SetInProfile(u"Debug1", 0x02);
constinit const COMMAND_SET kSet = SetInProfile(u"Install1", 0x04);

} // namespace shell::install1
