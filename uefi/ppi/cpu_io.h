// Processor I/O: ports and memory-mapped registers, reached through the services table.
#pragma once

#include "uefi/pi/pei_services.h"

using EFI_PEI_CPU_IO_PPI_WIDTH = uint32_t;

struct EFI_PEI_CPU_IO_PPI {
    using TRANSFER = EFI_STATUS (*)(const EFI_PEI_SERVICES** services,
                                    const EFI_PEI_CPU_IO_PPI* self, EFI_PEI_CPU_IO_PPI_WIDTH width,
                                    uint64_t address, size_t count, void* buffer);
    template <typename T>
    using READ = T (*)(const EFI_PEI_SERVICES** services, const EFI_PEI_CPU_IO_PPI* self,
                       uint64_t address);
    template <typename T>
    using WRITE = void (*)(const EFI_PEI_SERVICES** services, const EFI_PEI_CPU_IO_PPI* self,
                           uint64_t address, T data);

    struct ACCESS {
        TRANSFER Read;
        TRANSFER Write;
    };

    ACCESS Mem;
    ACCESS Io;
    READ<uint8_t> IoRead8;
    READ<uint16_t> IoRead16;
    READ<uint32_t> IoRead32;
    READ<uint64_t> IoRead64;
    WRITE<uint8_t> IoWrite8;
    WRITE<uint16_t> IoWrite16;
    WRITE<uint32_t> IoWrite32;
    WRITE<uint64_t> IoWrite64;
    READ<uint8_t> MemRead8;
    READ<uint16_t> MemRead16;
    READ<uint32_t> MemRead32;
    READ<uint64_t> MemRead64;
    WRITE<uint8_t> MemWrite8;
    WRITE<uint16_t> MemWrite16;
    WRITE<uint32_t> MemWrite32;
    WRITE<uint64_t> MemWrite64;
};
static_assert(sizeof(EFI_PEI_CPU_IO_PPI) == 160);
