// Serial I/O on the first serial port, a 16550 that is polled.
#pragma once

#include "uefi/protocol/serial_io.h"

namespace standin::console {

// EFI_NOT_FOUND on a machine without the port. `onChange` follows each change of the line settings.
EFI_STATUS StartUart(void (*onChange)());

extern EFI_SERIAL_IO_PROTOCOL gUart;

} // namespace standin::console
