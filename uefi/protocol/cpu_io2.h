// CPU I/O 2: the processor's memory and port spaces, and the access widths that PCI shares with it.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gCpuIo2ProtocolGuid = "ad61f191-ae5f-4c0e-b9fa-e869d288c64f"_guid;

// A FIFO access does not advance the address, a fill does not advance the buffer.
enum EFI_IO_WIDTH : uint32_t {
    EfiIoWidthUint8,
    EfiIoWidthUint16,
    EfiIoWidthUint32,
    EfiIoWidthUint64,
    EfiIoWidthFifoUint8,
    EfiIoWidthFifoUint16,
    EfiIoWidthFifoUint32,
    EfiIoWidthFifoUint64,
    EfiIoWidthFillUint8,
    EfiIoWidthFillUint16,
    EfiIoWidthFillUint32,
    EfiIoWidthFillUint64,
    EfiIoWidthMaximum,
};

template <typename SELF, typename ADDRESS = uint64_t>
struct EFI_IO_ACCESS {
    EFI_STATUS (*Read)(SELF* self, EFI_IO_WIDTH width, ADDRESS address, size_t count, void* buffer);
    EFI_STATUS(*Write)
    (SELF* self, EFI_IO_WIDTH width, ADDRESS address, size_t count, const void* buffer);
};

struct EFI_CPU_IO2_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gCpuIo2ProtocolGuid;

    EFI_IO_ACCESS<EFI_CPU_IO2_PROTOCOL> Mem;
    EFI_IO_ACCESS<EFI_CPU_IO2_PROTOCOL> Io;
};
static_assert(sizeof(EFI_CPU_IO2_PROTOCOL) == 32);
