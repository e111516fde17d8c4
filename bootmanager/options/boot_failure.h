// What a boot that never started its image says beyond its status, in the words of whoever booted.
#pragma once

#include <array>
#include <optional>

#include "base/dxe/console.h"
#include "bootmanager/options/load_option.h"

namespace boot {

// Why the image never started, where the record knows more than its status.
enum BOOT_FAILURE : uint8_t {
    BootFailureTooLittleMemory, // its text may print the size that did not fit, a 64-bit number
    BootFailureNoBootableImage,
    kBootFailureCount,
};

// A caller's texts, one for each reason, in the order above.
template <typename TEXT>
using BootFailureTexts = std::array<TEXT, kBootFailureCount>;

inline std::optional<BOOT_FAILURE> WhyNotStarted(const LOAD_OPTION_RECORD& option)
{
    if (option.DidNotFitInMemory())
        return BootFailureTooLittleMemory;
    if (option.HeldNoBootableImage())
        return BootFailureNoBootableImage;
    return std::nullopt;
}

// Prints the reason when there is one. `textOf(reason)` gives its text, narrow or wide, which is
// printed as a format.
void ExplainFailure(const LOAD_OPTION_RECORD& option, const auto& textOf)
{
    if (const std::optional<BOOT_FAILURE> reason = WhyNotStarted(option))
        ConsolePrint(textOf(*reason), option.UnaffordableSize);
}

} // namespace boot
