// The non-volatile variables' history in the flash, which a power cut at any moment leaves whole.
//
// The flash has two banks, and the one whose header has the higher generation counts. A change is
// one record appended to it; a torn record fails its checksum and ends the history. When the bank
// is full, the present variables are written to the other one, and its header last of all.
#pragma once

#include "standin/board/flash.h"
#include "standin/runtime/variable_table.h"

namespace standin::runtime {

class Journal {
public:
    // Without a flash it accepts every change and keeps none.
    explicit Journal(FLASH_PROTOCOL* flash) : flash_(flash) {}

    // How many bytes of records the variables may take.
    size_t Capacity() const;

    // Fills an empty table. `scratch` holds the largest record.
    EFI_STATUS Replay(VariableTable& table, MutableBytes scratch);

    // `record` is sealed, and `outcome` is all the variables with that change made.
    EFI_STATUS Commit(Record record, const VariableTable::PREVIEW& outcome);

    static void Seal(MutableBytes record);

    FLASH_PROTOCOL*& Flash() { return flash_; }

private:
    // What lies between the history's end and the bank's.
    enum class TAIL : uint8_t { Unchecked, Blank, Unusable };

    size_t BankSize() const { return flash_->Size / 2; }
    EFI_STATUS Read(size_t bank, size_t offset, MutableBytes buffer) const;
    EFI_STATUS Write(size_t bank, size_t offset, Bytes bytes) const;
    EFI_STATUS Erase(size_t bank) const;

    EFI_STATUS FindCurrentBank();
    Result<Record> ReadNextRecord(MutableBytes scratch) const;
    // Whether [from, to) of the bank reads as erased; a failed read counts as written.
    bool IsBlank(size_t bank, size_t from, size_t to) const;
    EFI_STATUS Append(Bytes record);
    EFI_STATUS Reclaim(const VariableTable::PREVIEW& variables);

    FLASH_PROTOCOL* flash_;
    size_t bank_ = 1; // so that a blank flash starts with the first
    uint64_t generation_ = 0;
    size_t end_ = 0;
    TAIL tail_ = TAIL::Unusable;
};

} // namespace standin::runtime
