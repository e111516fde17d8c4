// Any bytes as the DXE database with its SKU deltas.
#include "base/record.h"
#include "platform/pcd/store.h"
#include "tests/support/fake_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    firmware.RuntimeServices.GetVariable = [](auto...) { return EFI_NOT_FOUND; };
    firmware.RuntimeServices.SetVariable = Unsupported;

    pcd::Store store;
    if (pcd::Database::SizeInMemory({data, size}).ValueOr(0) > kMiB ||
        IsError(store.Load({.DxeSection = PoolArray<uint8_t>::CopyOf({data, size})})))
        return 0;
    store.Tokens().SetSku(7);
    // Tokens past the first few only repeat what those did.
    constexpr size_t kTokensVisited = 64;
    size_t token = 0;
    for (size_t visited = 0;
         visited < kTokensVisited && !IsError(store.Tokens().GetNextToken(nullptr, token));
         visited++) {
        PoolRelease(store.Tokens().GetInfo(nullptr, token).ValueOr({}).PcdName);
        // The vital product data is wherever the database says, so it is not read here.
        store.GetPointer({nullptr, token});
        size_t length = 4;
        store.StorePcdValue({nullptr, token}, pcd::VALUE_FORM(token % 2), "data", length);
    }
    return 0;
}
