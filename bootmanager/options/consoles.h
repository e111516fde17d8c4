// The console variables, and keeping the system table's consoles in step with them.
#pragma once

#include "bootmanager/options/path_list.h"

namespace boot {

// The first three list the devices in use, the others all that could be.
enum class CONSOLE_KIND { ConIn, ConOut, ErrOut, ConInDev, ConOutDev, ErrOutDev };

Result<PathList> ReadConsoleVariable(CONSOLE_KIND kind);
EFI_STATUS WriteConsoleVariable(CONSOLE_KIND kind, const PathList& devices);

// Either may be null. A path also stands for those that begin with it, and those it begins with.
EFI_STATUS UpdateConsoleVariable(CONSOLE_KIND kind, DpView toAdd, DpView toRemove);

// A device that cannot be connected is dropped from the variable. EFI_NOT_FOUND when none
// connected, EFI_UNSUPPORTED when none is listed.
EFI_STATUS ConnectConsoleVariable(CONSOLE_KIND kind);

// EFI_DEVICE_ERROR when no console at all connected.
EFI_STATUS ConnectAllDefaultConsoles();

} // namespace boot
