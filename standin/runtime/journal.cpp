#include "standin/runtime/journal.h"

#include <algorithm>
#include <cstddef>

#include "base/checksum.h"
#include "uefi/runtime_services.h"

namespace standin::runtime {
namespace {

constexpr uint32_t kBankSignature = Signature("KVAR");

// Bank headers and records both begin with the checksum of their other bytes.
uint32_t ChecksumOf(Bytes sealed)
{
    return Crc32(sealed.subspan(sizeof(uint32_t)));
}

bool IsSealed(Bytes bytes)
{
    return ReadAt<uint32_t>(bytes) == ChecksumOf(bytes);
}

constexpr uint32_t kStoredAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t kStoredAttributeSets[] = {kStoredAttributes,
                                             kStoredAttributes | EFI_VARIABLE_RUNTIME_ACCESS};

// Asked first, since the search for a record behind damage asks at every position.
bool CouldBeginRecord(const VARIABLE_HEADER& header)
{
    return (header.Attributes & ~EFI_VARIABLE_RUNTIME_ACCESS) == kStoredAttributes &&
           header.NameSize >= 2 * sizeof(char16_t) && header.NameSize % sizeof(char16_t) == 0;
}

bool IsWellFormed(Record record)
{
    const size_t length = TextIn<char16_t>(record.TerminatedName()).size();
    return length > 0 && (length + 1) * sizeof(char16_t) == record.Header().NameSize;
}

bool IsErased(Bytes bytes)
{
    return std::ranges::all_of(bytes, [](uint8_t byte) { return byte == UINT8_MAX; });
}

// Whether `written` is what a write of `intended` leaves when the power fails during it: a
// beginning of it, then bytes still erased.
bool IsCutShort(Bytes written, Bytes intended)
{
    const size_t kept = std::ranges::mismatch(written, intended).in1 - written.begin();
    return IsErased(written.subspan(kept));
}

BANK_HEADER SealedHeader(uint64_t generation)
{
    BANK_HEADER header = {.Crc = 0, .Signature = kBankSignature, .Generation = generation};
    Journal::Seal(MutableBytesOf(header));
    return header;
}

// A header is written with its signature last, whose bytes no single damaged bit or byte turns
// into erased ones: so a header that a power cut tore in its own write tells so.
bool IsTornHeader(const BANK_HEADER& found, uint64_t generation)
{
    const BANK_HEADER intended = SealedHeader(generation);
    const auto cutShort = [&](auto BANK_HEADER::*field) {
        return IsCutShort(BytesOf(found.*field), BytesOf(intended.*field));
    };
    return found.Signature != kBankSignature && cutShort(&BANK_HEADER::Crc) &&
           cutShort(&BANK_HEADER::Signature) && cutShort(&BANK_HEADER::Generation);
}

// Whether `found` is what an erasure of `held` leaves when the power fails during it: bytes
// erased, then the rest of it.
bool IsErasureCutShort(Bytes found, Bytes held)
{
    const size_t erased =
        std::ranges::find_if(found, [](uint8_t byte) { return byte != UINT8_MAX; }) - found.begin();
    return erased > 0 && std::ranges::equal(found.subspan(erased), held.subspan(erased));
}

// An erasure that a power cut broke off has cleared the first bytes of the header that the bank
// held. Damage to its checksum since can hide that, but not in the fields behind it.
bool WasBeingErased(const BANK_HEADER& found, uint64_t heldGeneration)
{
    if (IsErased(BytesOf(found).first(1)))
        return true;
    const BANK_HEADER held = SealedHeader(heldGeneration);
    constexpr size_t kBehindCrc = offsetof(BANK_HEADER, Signature);
    return IsErasureCutShort(BytesOf(found).subspan(kBehindCrc), BytesOf(held).subspan(kBehindCrc));
}

// The generation that a damaged header held, of those it can have held: the one with which it
// seals again, else the one that it still reads when only its checksum was hurt.
std::optional<uint64_t> RepairedGeneration(const BANK_HEADER& damaged,
                                           std::initializer_list<uint64_t> candidates)
{
    for (const uint64_t generation : candidates) {
        BANK_HEADER repaired = damaged;
        repaired.Signature = kBankSignature;
        repaired.Generation = generation;
        if (generation > 0 && IsSealed(BytesOf(repaired)))
            return generation;
    }
    for (const uint64_t generation : candidates) {
        if (generation > 0 && damaged.Signature == kBankSignature &&
            damaged.Generation == generation)
            return generation;
    }
    return std::nullopt;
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

EFI_STATUS Journal::WriteFieldLast(size_t bank, size_t offset, Bytes bytes, size_t field) const
{
    constexpr size_t kFieldSize = sizeof(uint32_t);
    TRY(Write(bank, offset, bytes.first(field)));
    TRY(Write(bank, offset + field + kFieldSize, bytes.subspan(field + kFieldSize)));
    return Write(bank, offset + field, bytes.subspan(field, kFieldSize));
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

void Journal::Worsen(FLASH_CONDITION condition)
{
    condition_ = std::max(condition_, condition);
}

Result<Journal::BANK> Journal::ReadBank(size_t bank) const
{
    BANK found = {.State = HEADER_STATE::Damaged, .Header = {}};
    TRY(Read(bank, 0, MutableBytesOf(found.Header)));
    if (found.Header.Signature == kBankSignature && found.Header.Generation > 0 &&
        IsSealed(BytesOf(found.Header)))
        found.State = HEADER_STATE::Sealed;
    else if (IsErased(BytesOf(found.Header)))
        found.State = HEADER_STATE::Blank;
    return found;
}

// The current bank is the sealed one of the higher generation, unless the other one's header was
// hurt and had held the next generation.
EFI_STATUS Journal::FindCurrentBank()
{
    const BANK banks[] = {TRY(ReadBank(0)), TRY(ReadBank(1))};
    for (const size_t bank : {0, 1}) {
        if (banks[bank].State == HEADER_STATE::Sealed &&
            banks[bank].Header.Generation > generation_) {
            bank_ = bank;
            generation_ = banks[bank].Header.Generation;
            hasBank_ = true;
            tail_ = TAIL::Blank;
        }
    }
    if (!hasBank_)
        return AdoptDamagedBank(banks);

    const BANK& older = banks[1 - bank_];
    if (older.State == HEADER_STATE::Sealed)
        hasOlder_ = older.Header.Generation + 1 == generation_;
    if (older.State == HEADER_STATE::Damaged)
        WeighDamagedHeader(older.Header);
    return EFI_SUCCESS;
}

// A reclaim that a power cut broke off, in the header's write or in the bank's erasure, leaves a
// header that is no newer and costs nothing. Other damage to the older bank's header costs nothing
// either, since the next reclaim erases it; but one that tells no generation may have been newer.
void Journal::WeighDamagedHeader(const BANK_HEADER& header)
{
    if (IsTornHeader(header, generation_ + 1))
        return;
    const std::optional<uint64_t> repaired =
        RepairedGeneration(header, {generation_ + 1, generation_ - 1});
    if (!repaired) {
        // The first generation is made from nothing, or from a bank adopted with a damaged header,
        // which its reclaim erased: what is left of that is older, whether that erasure failed or
        // was cut short.
        if (generation_ > 1 && !WasBeingErased(header, generation_ - 1))
            Worsen(FLASH_CONDITION::RolledBack);
        return;
    }
    hasOlder_ = true;
    if (*repaired > generation_) {
        Worsen(FLASH_CONDITION::Damaged);
        bank_ = 1 - bank_;
        generation_ = *repaired;
        tail_ = TAIL::Unusable;
    }
}

// Without a sealed header, a bank whose header is damaged is all there is. It is written anew, with
// the first generation, at the next change.
EFI_STATUS Journal::AdoptDamagedBank(std::span<const BANK, 2> banks)
{
    const auto damaged = [](const BANK& bank) {
        return bank.State == HEADER_STATE::Damaged && !IsTornHeader(bank.Header, 1);
    };
    const size_t count = std::ranges::count_if(banks, damaged);
    if (count == 0)
        return EFI_SUCCESS;
    Worsen(count == 1 ? FLASH_CONDITION::Damaged : FLASH_CONDITION::RolledBack);
    bank_ = std::ranges::find_if(banks, damaged) - banks.begin();
    hasBank_ = true;
    forgetsOlder_ = true;
    return EFI_SUCCESS;
}

// EFI_NOT_FOUND where no record begins.
Result<Record> Journal::ReadRecord(size_t bank, size_t offset, MutableBytes scratch) const
{
    VARIABLE_HEADER header = {};
    TRY(Read(bank, offset, MutableBytesOf(header)));
    if (!CouldBeginRecord(header))
        return EFI_NOT_FOUND;
    const MutableBytes bytes = TRY(Require(Slice(scratch, 0, RecordSize(header)), EFI_NOT_FOUND));
    TRY(Read(bank, offset, bytes));

    const Record record(bytes.data());
    if (!IsSealed(bytes) || !IsWellFormed(record))
        return EFI_NOT_FOUND;
    return record;
}

// The first position from `from` on where a record begins, or the bank's end.
Result<size_t> Journal::FindRecord(size_t bank, size_t from, MutableBytes scratch) const
{
    for (size_t offset = from; offset < BankSize(); offset += kRecordAlignment) {
        const Result<Record> record = ReadRecord(bank, offset, scratch);
        if (record.Status() != EFI_NOT_FOUND)
            return record ? Result<size_t>(offset) : record.Status();
    }
    return BankSize();
}

// Applies the bank's records that read well, in order. Two banks together can hold more than
// the table, so a record that would overfill it counts as damaged.
Result<Journal::WALK> Journal::Walk(size_t bank, VariableTable& table, MutableBytes scratch) const
{
    WALK walk = {.End = sizeof(BANK_HEADER), .Damaged = false, .Torn = false};
    for (size_t offset = walk.End; offset < BankSize();) {
        const Result<Record> record = ReadRecord(bank, offset, scratch);
        if (record) {
            if (table.Preview(*record).Size() <= VariableTable::kCapacity)
                table.Apply(*record);
            else
                walk.Damaged = true;
            offset += record->Whole().size();
            walk.End = offset;
            continue;
        }
        if (record.Status() != EFI_NOT_FOUND)
            return record.Status();
        if (IsBlank(bank, offset, BankSize()))
            break;
        const size_t next = TRY(FindRecord(bank, offset + kRecordAlignment, scratch));
        if (next == BankSize() && IsTornRecord(bank, offset, scratch)) {
            walk.Torn = true;
            break;
        }
        walk.Damaged = true;
        offset = next;
    }
    return walk;
}

// A record is written with its checksum last, so one that a power cut tore has a checksum that
// stops short of the one its other bytes give; or none, and its other bytes stop short.
bool Journal::IsTornRecord(size_t bank, size_t offset, MutableBytes scratch) const
{
    VARIABLE_HEADER header = {};
    if (IsError(Read(bank, offset, MutableBytesOf(header))))
        return false;
    if (IsErased(BytesOf(header.Crc)))
        return IsBodyCutShort(bank, offset, header);
    const std::optional<MutableBytes> bytes = Slice(scratch, 0, RecordSize(header));
    if (!CouldBeginRecord(header) || !bytes || IsError(Read(bank, offset, *bytes)))
        return false;
    const uint32_t intended = ChecksumOf(*bytes);
    return header.Crc != intended && IsCutShort(BytesOf(header.Crc), BytesOf(intended));
}

// The bytes behind the checksum are written in order, the attributes first, and the bank is
// erased behind them.
bool Journal::IsBodyCutShort(size_t bank, size_t offset, const VARIABLE_HEADER& header) const
{
    if (CouldBeginRecord(header))
        return IsBlank(bank, std::min<uint64_t>(offset + RecordSize(header), BankSize()),
                       BankSize());
    const bool attributesCutShort = std::ranges::any_of(kStoredAttributeSets, [&](uint32_t wanted) {
        return IsCutShort(BytesOf(header.Attributes), BytesOf(wanted));
    });
    return attributesCutShort &&
           IsBlank(bank, offset + offsetof(VARIABLE_HEADER, NameSize), BankSize());
}

EFI_STATUS Journal::Load(VariableTable& table, MutableBytes scratch)
{
    // A bank is no larger than the table, so whatever it holds fits.
    if (BankSize() > VariableTable::kCapacity || BankSize() < sizeof(BANK_HEADER) + kMinRecordSize)
        return EFI_UNSUPPORTED;

    TRY(FindCurrentBank());
    if (!hasBank_)
        return EFI_SUCCESS;
    WALK walk = TRY(Walk(bank_, table, scratch));
    // A change that a power cut tore never happened, but its bytes are in the way of the next.
    if (walk.Torn)
        tail_ = TAIL::Unusable;
    if (walk.Damaged) {
        Worsen(FLASH_CONDITION::Damaged);
        tail_ = TAIL::Unusable;
        // The older bank has what the damaged records held before, and the current one's
        // readable records come on top.
        if (hasOlder_) {
            table.Clear();
            TRY(Walk(1 - bank_, table, scratch));
            walk = TRY(Walk(bank_, table, scratch));
        }
    }
    end_ = walk.End;
    return EFI_SUCCESS;
}

EFI_STATUS Journal::Replay(VariableTable& table, MutableBytes scratch)
{
    const EFI_STATUS status = flash_ ? Load(table, scratch) : EFI_SUCCESS;
    if (IsError(status)) {
        table.Clear();
        flash_ = nullptr;
    }
    if (!flash_)
        condition_ = FLASH_CONDITION::Missing;
    return status;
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
    TRY(WriteFieldLast(bank_, end_, record, offsetof(VARIABLE_HEADER, Crc)));
    end_ += record.size();
    return EFI_SUCCESS;
}

EFI_STATUS Journal::Reclaim(Record change, const VariableTable::PREVIEW& variables)
{
    const size_t spare = 1 - bank_;
    TRY(Erase(spare));

    size_t end = sizeof(BANK_HEADER);
    for (const Bytes piece : variables.Pieces) {
        TRY(Write(spare, end, piece));
        end += piece.size();
    }
    // A deleted variable still lives in the older bank, which mends this one if it is damaged.
    if (change.IsDeletion() && FitsWithin(end, change.Whole().size(), BankSize())) {
        TRY(Write(spare, end, change.Whole()));
        end += change.Whole().size();
    }

    const BANK_HEADER header = SealedHeader(generation_ + 1);
    TRY(WriteFieldLast(spare, 0, BytesOf(header), offsetof(BANK_HEADER, Signature)));

    const size_t older = bank_;
    const bool forgetsOlder = std::exchange(forgetsOlder_, false);
    bank_ = spare;
    generation_ = header.Generation;
    hasBank_ = true;
    end_ = end;

    // Nothing tells the generation of a header that was adopted damaged. The change is made
    // already, so an erasure that fails costs only the older copy: the first generation, which
    // this one is, counts as newer than anything left of it.
    if (forgetsOlder)
        (void)flash_->Erase(flash_, older * (BankSize() / flash_->BlockSize));
    return EFI_SUCCESS;
}

EFI_STATUS Journal::Commit(Record record, const VariableTable::PREVIEW& outcome)
{
    // Without a flash the machine still boots, and forgets at power-off; the start has said so.
    if (!flash_)
        return EFI_SUCCESS;
    const bool fits = tail_ == TAIL::Blank && FitsWithin(end_, record.Whole().size(), BankSize());
    const EFI_STATUS status = fits ? Append(record.Whole()) : Reclaim(record, outcome);

    // Nobody knows what a failed write has left behind.
    tail_ = IsError(status) ? TAIL::Unusable : TAIL::Blank;
    return status;
}

} // namespace standin::runtime
