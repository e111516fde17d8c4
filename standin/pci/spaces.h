// The three address spaces, and transfers of any width and count in them.
#pragma once

#include "base/result.h"
#include "standin/pci/registers.h"
#include "uefi/protocol/cpu_io2.h"

namespace standin::pci {

struct SPACE {
    uint64_t (*Read)(uint64_t address, size_t size);
    void (*Write)(uint64_t address, size_t size, uint64_t value);
    size_t WidestAccess;
};

// A part of a space. Offsets count from Base.
struct REGION {
    const SPACE* Space;
    uint64_t Base;
    uint64_t Size;

    // Whether a transfer of `count` elements stays within the region. A width that does not
    // exist fits nowhere.
    bool Holds(EFI_IO_WIDTH width, uint64_t offset, size_t count) const;

    // EFI_UNSUPPORTED for an access that is not aligned or leaves the region.
    EFI_STATUS Read(EFI_IO_WIDTH width, uint64_t offset, size_t count, void* buffer) const;
    EFI_STATUS Write(EFI_IO_WIDTH width, uint64_t offset, size_t count, const void* buffer) const;

    // Unchecked.
    template <typename T>
    T Load(uint64_t offset) const
    {
        return static_cast<T>(Space->Read(Base + offset, sizeof(T)));
    }

    template <typename T>
    void Store(uint64_t offset, std::type_identity_t<T> value) const
    {
        Space->Write(Base + offset, sizeof(T), value);
    }
};

extern const REGION gAllMemory;
extern const REGION gAllPorts;

struct LOCATION {
    uint8_t Bus;
    uint8_t Device;
    uint8_t Function;
};

// Looks whether the chipset maps configuration space into memory, as the q35's does. Otherwise it
// is reached through two ports, and a function's extended registers read as all ones.
bool DetectMappedConfigSpace();

REGION ConfigSpaceOf(LOCATION location);

} // namespace standin::pci
