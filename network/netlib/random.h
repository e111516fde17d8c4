// Random numbers from the firmware's generator.
#pragma once

#include "base/memory.h"
#include "base/result.h"

EFI_STATUS FillRandomFromRng(MutableBytes buffer);

inline Result<uint32_t> RandomU32FromRng()
{
    uint32_t value = 0;
    TRY(FillRandomFromRng(MutableBytesOf(value)));
    return value;
}
