// The Level 3 commands: what an interactive shell needs.
#pragma once

#include "shell/commands/frame/command.h"
#include "shell/commands/standard/level3/messages.h"

namespace shell::level3 {

extern const COMMAND kAlias, kCls, kEcho, kGetmtc, kHelp, kPause, kTouch, kType, kVer;

} // namespace shell::level3
