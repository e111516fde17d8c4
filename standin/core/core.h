// The DXE core as a board starts it.
#pragma once

#include "uefi/pi/hob.h"

namespace standin::core {

// After this the boot services work, and the volumes are there to be dispatched.
void Start(EFI_HOB_GENERIC_HEADER* hobList);

// Hands the machine to whichever driver offers boot selection.
[[noreturn]] void EnterBootSelection();

} // namespace standin::core
