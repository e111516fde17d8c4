// Telling the user what device a boot option is for.
#pragma once

#include "bootmanager/options/load_option.h"

namespace boot {

// "UEFI " and what the device says it is, or else what kind it is. Missing without memory.
WideString DescribeBootHandle(EFI_HANDLE handle);

// A later option with an earlier one's description gets " 2", " 3" and so on behind it.
EFI_STATUS NumberDuplicateDescriptions(std::span<LOAD_OPTION_RECORD> options);

// The describers that ask a drive. Each gives nothing for a handle that is not its kind.
using Description = std::optional<WideString>;
Description DescribeUsbDevice(EFI_HANDLE handle);
Description DescribeDiskInfo(EFI_HANDLE handle);
Description DescribeNvme(EFI_HANDLE handle);

} // namespace boot
