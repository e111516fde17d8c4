// Any bytes as the records in the flash. The store must still keep what it accepts.
#include "standin/runtime/variable_store.h"

#include <cstdlib>

#include "base/dxe/variable.h"
#include "tests/support/memory_flash.h"

using namespace standin::runtime;

// A new store over the same flash, as after a power cycle: nothing but the flash's contents
// carries over. Loading must succeed whatever the records hold.
static std::unique_ptr<VariableStore> PowerOn(MemoryFlash& flash)
{
    auto store = std::make_unique<VariableStore>(&flash);
    if (IsError(store->Load()))
        abort();
    return store;
}

static EFI_STATUS Mark(VariableStore& store, uint8_t value)
{
    return store.Set(u"Mark", &gGlobalVariableGuid, kNonVolatile, sizeof(value), &value);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kBankHeaderSize = 16;
    MemoryFlash flash(2 * kKiB);
    // Lets a real store write the bank header, which the fuzzer's bytes then leave alone.
    Mark(*PowerOn(flash), 1);

    // No fuzzer would guess the checksums.
    MutableBytes rest = MutableBytes(flash.Contents).subspan(kBankHeaderSize);
    CopyBytes(rest, {data, size});
    // Seals record after record, each found by the size in the header before it, until a header or
    // a whole record no longer fits.
    while (const auto header = ReadAt<VARIABLE_HEADER>(rest)) {
        const auto record = Slice(rest, 0, RecordSize(*header));
        if (!record)
            break;
        Journal::Seal(*record);
        rest = rest.subspan(record->size());
    }

    // The store may refuse the write, but once it accepts, yet another power-on must read back 2.
    // A failed read leaves a different value and aborts as well.
    if (IsError(Mark(*PowerOn(flash), 2)))
        return 0;
    uint8_t value = 0;
    size_t valueSize = sizeof(value);
    PowerOn(flash)->Get(u"Mark", &gGlobalVariableGuid, nullptr, &valueSize, &value);
    if (value != 2)
        abort();
    return 0;
}
