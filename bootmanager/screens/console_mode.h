// The console has one mode for the setup screens, and another for what they boot.
#pragma once

#include "base/result.h"

namespace setup {

struct TEXT_SIZE {
    size_t Columns = 0;
    size_t Rows = 0;

    bool operator==(const TEXT_SIZE&) const = default;
};

constexpr TEXT_SIZE kSetupTextSize = {80, 25};

Result<TEXT_SIZE> SizeOfTextMode(size_t mode);
size_t TextModeCount();
std::optional<size_t> FindTextMode(TEXT_SIZE size);

enum class CONSOLE_USE { Boot, Setup };

// Takes the present mode as the one to boot in.
void CaptureConsoleModes();

// EFI_UNSUPPORTED, with nothing changed, for a console without graphics or without that mode.
EFI_STATUS SwitchConsoleMode(CONSOLE_USE use);

} // namespace setup
