// Disk I/O: a block device read and written at any byte offset.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDiskIoProtocolGuid = "ce345171-ba0b-11d2-8e4f-00a0c969723b"_guid;

constexpr uint64_t EFI_DISK_IO_PROTOCOL_REVISION = 0x00010000;

struct EFI_DISK_IO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDiskIoProtocolGuid;
    using SELF = EFI_DISK_IO_PROTOCOL;

    uint64_t Revision;
    EFI_STATUS(*ReadDisk)
    (SELF* self, uint32_t mediaId, uint64_t offset, size_t size, void* buffer);
    EFI_STATUS(*WriteDisk)
    (SELF* self, uint32_t mediaId, uint64_t offset, size_t size, const void* buffer);
};
static_assert(sizeof(EFI_DISK_IO_PROTOCOL) == 24);
