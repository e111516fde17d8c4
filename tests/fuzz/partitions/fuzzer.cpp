// Looks for partitions on a disk that holds the input both at its start and where a CD's data
// begins.
#include "standin/storage/partition/tables.h"
#include "tests/support/fake_firmware.h"
#include "tests/support/memory_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FakeFirmware firmware;
    std::vector<uint8_t> image(128 * kKiB);
    CopyBytes(MutableBytes(image).subspan(32 * kKiB), {data, size});
    CopyBytes(image, {data, size});
    for (const uint32_t blockSize : {1, 512, 4096}) {
        MemoryDisk disk(image, blockSize);
        for (const auto& partition : standin::storage::FindPartitions(disk.AsDisk()).ValueOr({})) {
            if (partition.Size == 0 || !FitsWithin(partition.Offset, partition.Size, image.size()))
                __builtin_trap();
        }
    }
    return 0;
}
