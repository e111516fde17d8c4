#include "base/image.h"

#include "base/format.h"
#include "base/machine.h"
#include "base/serial.h"

[[gnu::noinline]] void Fatal(const char* reason)
{
    FatalAt(gThisImage.Name, OffsetInImage(__builtin_return_address(0)), reason);
}

void FatalAt(std::string_view image, uint64_t offset, const char* reason)
{
    char line[160];
    SerialPortWrite({line, NarrowFormat(line, "\nFATAL: %a+0x%lx: %a\n", image, offset, reason)});
    HaltForever();
}
