// PE and TE images, loaded into memory of just their size, and in place.
#include <vector>

#include "base/pe_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    const Result<PE_IMAGE_LOAD_CONTEXT> image = GetImageInfo(file);
    if (!image || image->ImageSize > kMiB)
        return 0;

    std::vector<uint8_t> copy(image->ImageSize);
    for (const MutableBytes memory : {MutableBytes(copy), MutableBytes(file)}) {
        if (!IsError(LoadImage(*image, memory)) && !IsError(RelocateImage(*image, memory)))
            IsAllZeroBytes(FindHiiResource(*image, memory).value_or(Bytes()));
    }
    return 0;
}
