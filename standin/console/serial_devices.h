// The three handles of the serial console, each the child of the one before:
//
//     Acpi(PNP0A00,0x0)/Serial(0x0)   the port, which is always there
//     .../Uart(115200,8,N,1)          Serial I/O, made by the serial port driver
//     .../VenUtf8()                   text input and output, made by the terminal driver
#pragma once

#include "standin/console/keyboard.h"
#include "standin/console/screen.h"

namespace standin::console {

// They outlive the terminal's handle, so that pointers to the consoles never go stale.
extern Keyboard gKeyboard;
extern Screen gScreen;

// Installs both drivers and connects the port. EFI_NOT_FOUND on a machine without one.
EFI_STATUS StartSerialDevices();

} // namespace standin::console
