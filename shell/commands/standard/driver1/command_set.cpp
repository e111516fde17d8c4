#include "shell/commands/standard/driver1/commands.h"

namespace shell::driver1 {

constexpr const COMMAND* kCommands[] = {&kConnect,   &kDevices, &kOpeninfo, &kDisconnect,
                                        &kReconnect, &kUnload,  &kDrvdiag,  &kDh,
                                        &kDrivers,   &kDevtree, &kDrvcfg};

const COMMAND_SET kSet = {
    .PackageListGuid = "0af0b742-63ec-45bd-8db6-71ad7f2fe8e8"_guid,
    .Strings = gStrings,
    .Messages = {Msg::TooManyArguments, Msg::TooFewArguments, Msg::InvalidArgument,
                 Msg::UnknownFlag, Msg::OutOfMemory, Msg::MissingValue},
    .ManFileName = u"Driver1Commands",
    .Profile = u"Driver1",
    .ProfileBit = 0x01,
    .Commands = kCommands,
};

} // namespace shell::driver1
