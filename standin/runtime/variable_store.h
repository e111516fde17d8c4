// UEFI's variable services, over a table for each lifetime and the journal in the flash.
#pragma once

#include "standin/runtime/journal.h"

namespace standin::runtime {

// The caller serialises the calls. None of them allocates.
class VariableStore {
public:
    explicit VariableStore(FLASH_PROTOCOL* flash) : journal_(flash) {}

    // Without a flash that can be read, non-volatile variables live until power-off.
    EFI_STATUS Load() { return journal_.Replay(nonVolatile_, scratch_); }

    FLASH_CONDITION Condition() const { return journal_.Condition(); }

    // Hides the variables that lack runtime access, and freezes the volatile ones.
    void EnterRuntime() { atRuntime_ = true; }

    EFI_STATUS Get(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes,
                   size_t* dataSize, void* data) const;
    EFI_STATUS GetNextName(size_t* nameSize, char16_t* name, EFI_GUID* vendor) const;
    EFI_STATUS Set(const char16_t* name, const EFI_GUID* vendor, uint32_t attributes,
                   size_t dataSize, const void* data);
    EFI_STATUS QueryInfo(uint32_t attributes, uint64_t* maximumStorage, uint64_t* remainingStorage,
                         uint64_t* maximumVariableSize) const;

    // The only pointer in a store.
    FLASH_PROTOCOL*& Flash() { return journal_.Flash(); }

private:
    bool IsVisible(Record record) const;
    std::optional<Record> Find(const VARIABLE_KEY& key) const;
    std::optional<Record> FirstVisibleFrom(size_t position) const;
    size_t PositionOf(Record record) const;
    size_t CapacityFor(uint32_t attributes) const;
    EFI_STATUS CheckAttributes(uint32_t attributes) const;
    EFI_STATUS Delete(std::optional<Record> old);
    EFI_STATUS Store(const VARIABLE_KEY& key, uint32_t attributes, Bytes kept, Bytes added);

    bool atRuntime_ = false;
    Journal journal_;
    VariableTable nonVolatile_;
    VariableTable volatile_;
    alignas(kRecordAlignment) std::array<uint8_t, kMaxRecordSize> scratch_;
};

} // namespace standin::runtime
