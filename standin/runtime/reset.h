// Resetting the machine and turning it off.
#pragma once

#include "uefi/runtime_services.h"

namespace standin::runtime {

[[noreturn]] void ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, size_t dataSize,
                              const void* data);

} // namespace standin::runtime
