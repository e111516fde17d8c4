#include "base/image.h"

#include "base/format.h"
#include "base/machine.h"
#include "base/serial.h"

[[gnu::noinline]] void Fatal(const char* reason)
{
    char line[160];
    const size_t length = NarrowFormat(line, "\nFATAL: %a+0x%lx: %a\n", gThisImage.Name,
                                       OffsetInImage(__builtin_return_address(0)), reason);
    SerialPortWrite({line, length});
    HaltForever();
}
