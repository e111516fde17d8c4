// Any bytes as a device path, and as a loaded image with a CodeView record.
#include "base/device_path.h"
#include "base/pdb_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DpView path = DpFromBytes({data, size});
    for (DpView node : DpNodes(path)) {
        if (const auto* disk = DpNodeAs<HARD_DRIVE_DEVICE_PATH>(node))
            IsAllZeroBytes(DpNodeData(*disk));
    }
    if (DpByteSize(path) > size || ViewOf(FindImagePdbPath({data, size})).size() > size)
        __builtin_trap();
    return 0;
}
