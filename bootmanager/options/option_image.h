// Finding, reading and checking the image that a load option names.
#pragma once

#include "bootmanager/options/load_option.h"

namespace boot {

// Whether the file is a PE image of the sort that options of this kind start.
bool CheckOptionImageHeader(LOAD_OPTION_KIND kind, Bytes file);

struct OPTION_IMAGE {
    DpOwner FullPath;
    PoolArray<uint8_t> File;
};

// The first expansion of the path that is a fitting image. The caller answers for a downloaded disk
// that FullPath leads through. Without one: EFI_OUT_OF_RESOURCES when a file did not fit in memory,
// its size in `*unaffordableSize` if that is given; else EFI_LOAD_ERROR when a file or a disk was
// found that holds no fitting image; else EFI_NOT_FOUND.
Result<OPTION_IMAGE> FetchOptionImage(LOAD_OPTION_KIND kind, DpView path,
                                      uint64_t* unaffordableSize = nullptr);

} // namespace boot
