#include "base/dxe/memory_map.h"

Result<MemoryMap> MemoryMap::Read()
{
    // The copy's own memory can split a range.
    constexpr size_t kSpareDescriptors = 4;

    MemoryMap map;
    for (;;) {
        size_t size = map.bytes_.Size();
        size_t key = 0;
        uint32_t version = 0;
        const EFI_STATUS status = gBootServices->GetMemoryMap(
            &size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(map.bytes_.Data()), &key, &map.stride_,
            &version);
        if (status != EFI_BUFFER_TOO_SMALL) {
            TRY(status);
            map.bytes_.Truncate(size);
            return map;
        }
        map.bytes_ =
            TRY(Allocated(PoolArray<uint8_t>::Allocate(size + kSpareDescriptors * map.stride_)));
    }
}
