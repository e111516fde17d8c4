#include "standin/runtime/journal.h"

#include <algorithm>

#include "base/checksum.h"
#include "uefi/runtime_services.h"

namespace standin::runtime {
namespace {

constexpr uint32_t kBankSignature = Signature("KVAR");

struct BANK_HEADER {
    uint32_t Crc;
    uint32_t Signature;
    uint64_t Generation; // counts from 1
};
static_assert(sizeof(BANK_HEADER) == 16);

// Bank headers and records both begin with the checksum of their other bytes.
uint32_t ChecksumOf(Bytes sealed)
{
    return Crc32(sealed.subspan(sizeof(uint32_t)));
}

bool IsSealed(Bytes bytes)
{
    return ReadAt<uint32_t>(bytes) == ChecksumOf(bytes);
}

bool IsWellFormed(Record record)
{
    constexpr uint32_t kRequired = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
    const size_t length = TextIn<char16_t>(record.TerminatedName()).size();
    return length > 0 && (length + 1) * sizeof(char16_t) == record.Header().NameSize &&
           (record.Header().Attributes & ~EFI_VARIABLE_RUNTIME_ACCESS) == kRequired;
}

} // namespace

void Journal::Seal(MutableBytes record)
{
    WriteAt(record, 0, ChecksumOf(record));
}

size_t Journal::Capacity() const
{
    return flash_ ? std::min(BankSize() - sizeof(BANK_HEADER), VariableTable::kCapacity)
                  : VariableTable::kCapacity;
}

EFI_STATUS Journal::Read(size_t bank, size_t offset, MutableBytes buffer) const
{
    if (!FitsWithin(offset, buffer.size(), BankSize()))
        return EFI_NOT_FOUND;
    return flash_->Read(flash_, bank * BankSize() + offset, buffer.size(), buffer.data());
}

EFI_STATUS Journal::Write(size_t bank, size_t offset, Bytes bytes) const
{
    if (bytes.empty())
        return EFI_SUCCESS;
    return flash_->Write(flash_, bank * BankSize() + offset, bytes.size(), bytes.data());
}

// Each erase costs the emulator a write to its file, and most of a new store is blank already.
EFI_STATUS Journal::Erase(size_t bank) const
{
    const size_t blockSize = flash_->BlockSize;
    const size_t blocks = BankSize() / blockSize;
    for (size_t block = 0; block < blocks; block++) {
        if (!IsBlank(bank, block * blockSize, (block + 1) * blockSize))
            TRY(flash_->Erase(flash_, bank * blocks + block));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Journal::FindCurrentBank()
{
    for (const size_t bank : {0, 1}) {
        BANK_HEADER header = {};
        TRY(Read(bank, 0, MutableBytesOf(header)));
        if (header.Signature == kBankSignature && IsSealed(BytesOf(header)) &&
            header.Generation > generation_) {
            bank_ = bank;
            generation_ = header.Generation;
        }
    }
    return EFI_SUCCESS;
}

// EFI_NOT_FOUND where the history ends.
Result<Record> Journal::ReadNextRecord(MutableBytes scratch) const
{
    VARIABLE_HEADER header = {};
    TRY(Read(bank_, end_, MutableBytesOf(header)));
    const MutableBytes bytes = TRY(Require(Slice(scratch, 0, RecordSize(header)), EFI_NOT_FOUND));
    TRY(Read(bank_, end_, bytes));

    const Record record(bytes.data());
    if (!IsSealed(bytes) || !IsWellFormed(record))
        return EFI_NOT_FOUND;
    return record;
}

EFI_STATUS Journal::Replay(VariableTable& table, MutableBytes scratch)
{
    if (flash_)
        TRY(FindCurrentBank());
    if (generation_ == 0)
        return EFI_SUCCESS;

    // A bank is no larger than the table, so whatever it holds fits.
    if (BankSize() > VariableTable::kCapacity)
        return EFI_UNSUPPORTED;

    end_ = sizeof(BANK_HEADER);
    tail_ = TAIL::Unchecked;
    while (true) {
        const Result<Record> record = ReadNextRecord(scratch);
        if (!record)
            return record.Status() == EFI_NOT_FOUND ? EFI_SUCCESS : record.Status();
        table.Apply(*record);
        end_ += record->Whole().size();
    }
}

bool Journal::IsBlank(size_t bank, size_t from, size_t to) const
{
    std::array<uint64_t, 64> words = {};
    for (size_t offset = from; offset < to; offset += sizeof(words)) {
        std::span chunk =
            std::span(words).first(std::min(words.size(), (to - offset) / sizeof(uint64_t)));
        if (IsError(Read(bank, offset, MutableBytesOf(chunk))) ||
            std::ranges::count(chunk, UINT64_MAX) != std::ssize(chunk))
            return false;
    }
    return true;
}

EFI_STATUS Journal::Append(Bytes record)
{
    TRY(Write(bank_, end_, record));
    end_ += record.size();
    return EFI_SUCCESS;
}

EFI_STATUS Journal::Reclaim(const VariableTable::PREVIEW& variables)
{
    const size_t spare = 1 - bank_;
    TRY(Erase(spare));

    size_t end = sizeof(BANK_HEADER);
    for (const Bytes piece : variables.Pieces) {
        TRY(Write(spare, end, piece));
        end += piece.size();
    }

    BANK_HEADER header = {.Crc = 0, .Signature = kBankSignature, .Generation = generation_ + 1};
    Seal(MutableBytesOf(header));
    TRY(Write(spare, 0, BytesOf(header)));

    bank_ = spare;
    generation_ = header.Generation;
    end_ = end;
    return EFI_SUCCESS;
}

EFI_STATUS Journal::Commit(Record record, const VariableTable::PREVIEW& outcome)
{
    if (!flash_)
        return EFI_SUCCESS;

    // Most starts change no variable, so the search for a torn record waits until now.
    if (tail_ == TAIL::Unchecked)
        tail_ = IsBlank(bank_, end_, BankSize()) ? TAIL::Blank : TAIL::Unusable;

    const bool fits = tail_ == TAIL::Blank && FitsWithin(end_, record.Whole().size(), BankSize());
    const EFI_STATUS status = fits ? Append(record.Whole()) : Reclaim(outcome);

    // Nobody knows what a failed write has left behind.
    tail_ = IsError(status) ? TAIL::Unusable : TAIL::Blank;
    return status;
}

} // namespace standin::runtime
