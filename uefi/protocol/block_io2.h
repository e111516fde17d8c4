// Block I/O 2: Block I/O whose transfers may end after their call has returned.
#pragma once

#include "uefi/protocol/block_io.h"

inline constexpr EFI_GUID gBlockIo2ProtocolGuid = "a77b2472-e282-4e9f-a245-c2c0e27bbcc1"_guid;

struct EFI_BLOCK_IO2_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS TransactionStatus;
};

struct EFI_BLOCK_IO2_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gBlockIo2ProtocolGuid;
    using SELF = EFI_BLOCK_IO2_PROTOCOL;

    EFI_BLOCK_IO_MEDIA* Media;
    EFI_STATUS (*Reset)(SELF* self, bool extendedVerification);
    EFI_STATUS(*ReadBlocksEx)
    (SELF* self, uint32_t mediaId, EFI_LBA lba, EFI_BLOCK_IO2_TOKEN* token, size_t bufferSize,
     void* buffer);
    EFI_STATUS(*WriteBlocksEx)
    (SELF* self, uint32_t mediaId, EFI_LBA lba, EFI_BLOCK_IO2_TOKEN* token, size_t bufferSize,
     const void* buffer);
    EFI_STATUS (*FlushBlocksEx)(SELF* self, EFI_BLOCK_IO2_TOKEN* token);
};
static_assert(sizeof(EFI_BLOCK_IO2_PROTOCOL) == 40);
