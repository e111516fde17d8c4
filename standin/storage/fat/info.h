// The information records of GetInfo and SetInfo, to and from what the volume stores.
#pragma once

#include "standin/storage/fat/volume.h"

namespace standin::storage::fat {

// These set `size` to that of the record, and give EFI_BUFFER_TOO_SMALL if it was less.
EFI_STATUS DescribeFile(Volume& volume, const ENTRY& entry, WideView name, size_t& size,
                        void* buffer);
EFI_STATUS DescribeVolume(Volume& volume, size_t& size, void* buffer);
EFI_STATUS DescribeLabel(Volume& volume, size_t& size, void* buffer);

// The name that ends a record; EFI_BAD_BUFFER_SIZE if the record ends before the name's NUL.
Result<WideView> NameInRecord(Bytes record, size_t offset);

bool HasValidTimes(const EFI_FILE_INFO& info);

// Gives `entry` the attributes of `info`, and those of its times that are neither zero nor merely
// copied from `before`.
ENTRY ApplyChanges(ENTRY entry, const ENTRY& before, const EFI_FILE_INFO& info);

} // namespace standin::storage::fat
