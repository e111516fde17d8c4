// The common entry of every DXE driver and application.
#pragma once

#include <span>

#include "base/dxe/tables.h"

// A library that keeps state. Either routine may be null, and a constructor's result is ignored.
struct IMAGE_LIBRARY {
    EFI_STATUS (*Constructor)() = nullptr;
    void (*Destructor)() = nullptr;
};

struct IMAGE_ENTRY_SETTINGS {
    uint32_t RequiredUefiRevision = 0;

    // Constructed in this order, once the serial port and the firmware's tables are set up, and
    // destructed in the reverse order.
    std::span<const IMAGE_LIBRARY> Libraries;

    EFI_STATUS (*Entry)() = nullptr;

    // A driver without one cannot be unloaded. Globals are not destructed: it must empty them.
    EFI_STATUS (*Unload)() = nullptr;
};

// Each image defines it, in its image.cpp.
extern const IMAGE_ENTRY_SETTINGS gImageEntrySettings;

// The entry points that the build gives to the linker.
extern "C" [[gnu::visibility("default")]] EFI_STATUS
DriverImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable);
extern "C" [[gnu::visibility("default")]] EFI_STATUS
ApplicationImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable);
