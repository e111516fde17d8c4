// The console has one mode for the setup screens, and another for what they boot.
#pragma once

#include "base/dxe/console.h"

namespace setup {

constexpr TEXT_SIZE kSetupTextSize = {80, 25};

enum class CONSOLE_USE { Boot, Setup };

// Takes the present mode as the one to boot in.
void CaptureConsoleModes();

// EFI_UNSUPPORTED, with nothing changed, for a console without graphics or without that mode.
EFI_STATUS SwitchConsoleMode(CONSOLE_USE use);

} // namespace setup
