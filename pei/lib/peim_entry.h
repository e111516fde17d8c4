// The common entry of every PEIM.
#pragma once

#include "pei/lib/services.h"

// Each PEIM defines it, in its image.cpp.
EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE file);

// The entry point that the build gives to the linker.
extern "C" [[gnu::visibility("default")]] EFI_STATUS
PeimImageEntry(EFI_PEI_FILE_HANDLE file, const EFI_PEI_SERVICES** services);
