// The non-volatile variables' history in the flash, which a power cut at any moment leaves whole.
//
// The flash has two banks, and the one whose header has the higher generation counts. A change is
// one record appended to it, its checksum written last, so that a power cut tears only the change
// that it broke off. When the bank is full, the present variables are written to the other one, and
// its header last of all, its signature last in it.
//
// A record that fails its checksum costs only what it held: the history goes on at the next record
// that reads well, and what the damaged bank lacks comes from the older one, which the bank was
// made from. A header that fails its checksum still tells its generation when one field of it was
// hurt. A bank that held damage is written anew at the next change.
#pragma once

#include "standin/runtime/flash.h"
#include "standin/runtime/variable_table.h"

namespace standin::runtime {

// What a start found in the flash, from the best to the worst.
enum class FLASH_CONDITION : uint8_t {
    Intact,
    Damaged,    // some of it could not be read, and the rest was kept
    RolledBack, // the newest bank could not be read, so the variables may have older values
    Missing,    // nothing is kept: non-volatile variables live until power-off
};

struct BANK_HEADER {
    uint32_t Crc;
    uint32_t Signature;
    uint64_t Generation; // counts from 1
};
static_assert(sizeof(BANK_HEADER) == 16);

class Journal {
public:
    // Without a flash, every change succeeds and lasts until power-off.
    explicit Journal(FLASH_PROTOCOL* flash) : flash_(flash) {}

    // How many bytes of records the variables may take.
    size_t Capacity() const;

    // Fills an empty table. `scratch` holds the largest record. When the flash fails to read, the
    // table is left empty and the flash is given up.
    EFI_STATUS Replay(VariableTable& table, MutableBytes scratch);

    FLASH_CONDITION Condition() const { return condition_; }

    // `record` is sealed, and `outcome` is all the variables with that change made.
    EFI_STATUS Commit(Record record, const VariableTable::PREVIEW& outcome);

    static void Seal(MutableBytes record);

    FLASH_PROTOCOL*& Flash() { return flash_; }

private:
    // What lies between the history's end and the bank's.
    enum class TAIL : uint8_t { Blank, Unusable };

    // What a bank's header says, before any repair.
    enum class HEADER_STATE : uint8_t { Blank, Sealed, Damaged };
    struct BANK {
        HEADER_STATE State;
        BANK_HEADER Header;
    };

    // How a bank's records read.
    struct WALK {
        size_t End;   // behind the last record that reads well
        bool Damaged; // something between its records could not be read
        bool Torn;    // a power cut broke off the write of the record behind the last
    };

    size_t BankSize() const { return flash_->Size / 2; }
    EFI_STATUS Read(size_t bank, size_t offset, MutableBytes buffer) const;
    EFI_STATUS Write(size_t bank, size_t offset, Bytes bytes) const;
    // Writes the 32 bits at `field` after the others.
    EFI_STATUS WriteFieldLast(size_t bank, size_t offset, Bytes bytes, size_t field) const;
    EFI_STATUS Erase(size_t bank) const;

    EFI_STATUS Load(VariableTable& table, MutableBytes scratch);
    Result<BANK> ReadBank(size_t bank) const;
    EFI_STATUS FindCurrentBank();
    void WeighDamagedHeader(const BANK_HEADER& header);
    EFI_STATUS AdoptDamagedBank(std::span<const BANK, 2> banks);
    void Worsen(FLASH_CONDITION condition);
    Result<Record> ReadRecord(size_t bank, size_t offset, MutableBytes scratch) const;
    Result<size_t> FindRecord(size_t bank, size_t from, MutableBytes scratch) const;
    Result<WALK> Walk(size_t bank, VariableTable& table, MutableBytes scratch) const;
    bool IsTornRecord(size_t bank, size_t offset, MutableBytes scratch) const;
    bool IsBodyCutShort(size_t bank, size_t offset, const VARIABLE_HEADER& header) const;
    // Whether [from, to) of the bank reads as erased; a failed read counts as written.
    bool IsBlank(size_t bank, size_t from, size_t to) const;
    EFI_STATUS Append(Bytes record);
    EFI_STATUS Reclaim(Record record, const VariableTable::PREVIEW& variables);

    FLASH_PROTOCOL* flash_;
    FLASH_CONDITION condition_ = FLASH_CONDITION::Intact;
    size_t bank_ = 1; // so that a blank flash starts with the first
    uint64_t generation_ = 0;
    bool hasBank_ = false;      // whether bank_ holds a history
    bool hasOlder_ = false;     // whether the other bank holds the one that bank_ was made from
    bool forgetsOlder_ = false; // whether the header of bank_ goes once the next bank is sealed
    size_t end_ = 0;
    TAIL tail_ = TAIL::Unusable;
};

} // namespace standin::runtime
