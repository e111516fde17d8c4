// How the probes talk to their test.
#pragma once

#include "base/format.h"
#include "base/serial.h"

void Say(const char* format, const auto&... arguments)
{
    char line[120];
    SerialPortWrite({line, NarrowFormat(line, format, arguments...)});
}
