// Block I/O: a device read and written in whole blocks.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gBlockIoProtocolGuid = "964e5b21-6459-11d2-8e39-00a0c969723b"_guid;

constexpr uint64_t EFI_BLOCK_IO_PROTOCOL_REVISION = 0x00010000;
constexpr uint64_t EFI_BLOCK_IO_PROTOCOL_REVISION2 = 0x00020001;
constexpr uint64_t EFI_BLOCK_IO_PROTOCOL_REVISION3 = 0x0002001F;

struct EFI_BLOCK_IO_MEDIA {
    uint32_t MediaId;
    bool RemovableMedia;
    bool MediaPresent;
    bool LogicalPartition;
    bool ReadOnly;
    bool WriteCaching;
    uint32_t BlockSize;
    uint32_t IoAlign;
    EFI_LBA LastBlock;
    EFI_LBA LowestAlignedLba;                  // since revision 2
    uint32_t LogicalBlocksPerPhysicalBlock;    // since revision 2
    uint32_t OptimalTransferLengthGranularity; // since revision 3
};
static_assert(sizeof(EFI_BLOCK_IO_MEDIA) == 48);

struct EFI_BLOCK_IO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gBlockIoProtocolGuid;

    uint64_t Revision;
    EFI_BLOCK_IO_MEDIA* Media;
    EFI_STATUS (*Reset)(EFI_BLOCK_IO_PROTOCOL* self, bool extendedVerification);
    EFI_STATUS(*ReadBlocks)
    (EFI_BLOCK_IO_PROTOCOL* self, uint32_t mediaId, EFI_LBA lba, size_t bufferSize, void* buffer);
    EFI_STATUS(*WriteBlocks)
    (EFI_BLOCK_IO_PROTOCOL* self, uint32_t mediaId, EFI_LBA lba, size_t bufferSize,
     const void* buffer);
    EFI_STATUS (*FlushBlocks)(EFI_BLOCK_IO_PROTOCOL* self);
};
static_assert(sizeof(EFI_BLOCK_IO_PROTOCOL) == 48);
