// The command sets, as libraries of the shell's image.
#pragma once

#include "base/driver/image_entry.h"
#include "shell/commands/frame/command.h"

namespace shell {

// Each set's folder defines its own, in command_set.cpp.
// clang-format off
namespace level1 { extern const COMMAND_SET kSet; }
namespace level2 { extern const COMMAND_SET kSet; }
namespace level3 { extern const COMMAND_SET kSet; }
namespace driver1 { extern const COMMAND_SET kSet; }
namespace debug1 { extern const COMMAND_SET kSet; }
namespace install1 { extern const COMMAND_SET kSetInDebug1, kSet; }
namespace network1 { extern const COMMAND_SET kSet; }
// clang-format on

template <const COMMAND_SET& Set>
constexpr IMAGE_LIBRARY LibraryOf()
{
    return {[] { return InitCommandSet(Set); }, [] { FreeCommandSet(Set); }};
}

} // namespace shell
