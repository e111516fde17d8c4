// EFI_STATUS values in words.
#pragma once

#include "uefi/types.h"

// Null for a value that has no text.
const char* StatusText(EFI_STATUS status);
