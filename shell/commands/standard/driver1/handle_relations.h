// What `dh -d` adds to a handle: its place in the driver model.
#pragma once

#include "shell/support/handle_database.h"

namespace shell::driver1 {

// A section for the handle as a controller and one for it as a driver, where it is either.
EFI_STATUS DisplayDriverModelHandle(const HandleDatabase& handles, EFI_HANDLE handle,
                                    const char* language);

} // namespace shell::driver1
