// What every image knows about itself, and how it gives up.
#pragma once

#include <string_view>

#include "uefi/types.h"

struct IMAGE_IDENTITY {
    const char* Name;
    EFI_GUID FileGuid; // also the caller id of its status codes
    size_t ConsolePrintMaxChars;
};

// The build defines it from the image's declaration.
extern const IMAGE_IDENTITY gThisImage;

constexpr uint8_t kDebugFeatureMask = 0xFF;
constexpr uint8_t kDebugOnlyCodeBit = 1 << 2; // turns on the steps that only help debugging

constexpr bool IsDebugOnlyCodeOn()
{
    return (kDebugFeatureMask & kDebugOnlyCodeBit) != 0;
}

// For a broken invariant, never for bad input: prints "FATAL:", the image's name, the caller's
// offset in it and the reason on the serial port, and halts.
[[noreturn]] void Fatal(const char* reason);

// The same, for a fault whose image and offset the caller has found.
[[noreturn]] void FatalAt(std::string_view image, uint64_t offset, const char* reason);
