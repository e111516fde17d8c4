// The Shell image: its libraries and command sets, in the order in which they are constructed.
#include "base/driver/image_entry.h"
#include "shell/commands/frame/command_sets.h"
#include "shell/core/command_registry.h"
#include "shell/core/shell_main.h"
#include "shell/support/protocol_names.h"
#include "shell/support/shell_library.h"

namespace shell {

constexpr IMAGE_LIBRARY kLibraries[] = {
    {nullptr, [] { ShellLibraryDestructor(gImageHandle); }},
    {nullptr, HandleParsingLibraryDestructor},
    {CommandLibraryConstructor, CommandLibraryDestructor},
    LibraryOf<level2::kSet>(),
    LibraryOf<level1::kSet>(),
    LibraryOf<level3::kSet>(),
    LibraryOf<driver1::kSet>(),
    LibraryOf<debug1::kSet>(),
    LibraryOf<install1::kSetInDebug1>(),
    LibraryOf<install1::kSet>(),
    LibraryOf<network1::kSet>(),
};

} // namespace shell

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Libraries = shell::kLibraries,
    .Entry = shell::ShellMain,
};
