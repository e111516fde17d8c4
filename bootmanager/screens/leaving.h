// The two ways out of the setup screens: a reset and a boot.
#pragma once

#include "bootmanager/options/load_option.h"

namespace setup {

void ResetCold();

// Resets once the user has pressed Enter. Returns if the keyboard fails: nobody has agreed.
void PromptResetAfterChange();

// On a cleared screen in the boot mode, unless a saved change needs a reset first. A boot that
// fails says why where it can, and waits for a key. The texts are gStrings, which the caller
// registers.
void BootFromSetup(boot::LOAD_OPTION_RECORD& option);

} // namespace setup
