/*
 * Exercises the variable store on a small flash held in memory, whose bytes can be altered and
 * whose power can be cut after a chosen number of written or erased bytes. A test sets variables,
 * harms the flash or limits BytesUntilCut, then calls PowerOn, which builds a new store over the
 * same bytes, and compares All() with the values it expects. The flash outlives the stores, so
 * whatever survives PowerOn was really in it. DamagedFlashTest begins with both banks in use and
 * remembers the values each variable has had, so that an older value can be told from an invented
 * one.
 */
#include "standin/runtime/variable_store.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "base/dxe/variable.h"
#include "tests/support/memory_flash.h"

namespace standin::runtime {
namespace {

using Values = std::map<std::u16string, std::string>;

class VariableStoreTest : public testing::Test {
protected:
    VariableStoreTest() { PowerOn(); }

    void PowerOn()
    {
        // Lifts a cut left by the test before the new store loads, since loading may itself need
        // to write.
        flash_.BytesUntilCut = SIZE_MAX;
        store_ = std::make_unique<VariableStore>(&flash_);
        ASSERT_EQ(store_->Load(), EFI_SUCCESS);
    }

    // An empty value deletes the variable, unless the attributes ask for an append.
    EFI_STATUS Set(const std::u16string& name, const std::string& value,
                   uint32_t attributes = kNonVolatile)
    {
        return store_->Set(name.c_str(), &gGlobalVariableGuid, attributes, value.size(),
                           value.data());
    }

    Values All() const
    {
        Values values;
        char16_t name[32] = {};
        EFI_GUID vendor = {};
        // The empty first name starts the walk. The size is set anew at each step because the
        // calls in the body and GetNextName itself use it for their own results.
        for (size_t size = sizeof(name); !IsError(store_->GetNextName(&size, name, &vendor));
             size = sizeof(name)) {
            // Asking with room for nothing yields the size. A stored variable is never empty, so
            // the answer has to be EFI_BUFFER_TOO_SMALL.
            size = 0;
            EXPECT_EQ(store_->Get(name, &vendor, nullptr, &size, nullptr), EFI_BUFFER_TOO_SMALL);
            values[name].resize(size);
            EXPECT_EQ(store_->Get(name, &vendor, nullptr, &size, values[name].data()), EFI_SUCCESS);
        }
        return values;
    }

    MemoryFlash flash_{2 * kKiB};
    std::unique_ptr<VariableStore> store_;
};

// Both banks hold variables, and the current one has changes behind the copy it began with: one
// of them a deletion.
class DamagedFlashTest : public VariableStoreTest {
protected:
    static constexpr size_t kBankSize = kKiB;
    static constexpr size_t kHeaderSize = 16;

    DamagedFlashTest()
    {
        // Five names take turns, and each round has its own fill character, so no two values are
        // equal. Round 7, for example, gives C twelve times 'h'. That is enough writing to have
        // moved between the banks.
        for (int round = 0; round < 40; round++) {
            const std::u16string name(1, u"ABCDE"[round % 5]);
            Change(name, std::string(12 + round % 7, static_cast<char>('a' + round)));
        }
        // The deletion is remembered as an empty value; a damaged deletion record may bring an
        // older C back.
        Change(u"C", "");
        Change(u"Steady", "never changed");
        PowerOn();
        wanted_ = All();
    }

    void Change(const std::u16string& name, const std::string& value)
    {
        ASSERT_EQ(Set(name, value), EFI_SUCCESS);
        held_[name].insert(value);
    }

    // The bank whose header has the higher generation, a 64-bit number at byte 8, is the current
    // one. Both headers must be whole: a bank full of 0xFF would read as the highest generation.
    size_t CurrentBank() const
    {
        const auto generation = [&](size_t bank) {
            return *ReadAt<uint64_t>(Bytes(flash_.Contents).subspan(bank * kBankSize + 8));
        };
        return generation(1) > generation(0) ? 1 : 0;
    }

    // What differs from the values before the damage.
    Values Changed(const Values& found) const
    {
        Values changed;
        // A variable that was lost is entered with an empty value, one that fell back with the
        // value found.
        for (const auto& [name, value] : wanted_) {
            if (!found.contains(name) || found.at(name) != value)
                changed[name] = found.contains(name) ? found.at(name) : "";
        }
        // Catches variables that were absent before, such as a deleted one that returned.
        for (const auto& [name, value] : found) {
            if (!wanted_.contains(name))
                changed[name] = value;
        }
        return changed;
    }

    Values wanted_;
    std::map<std::u16string, std::set<std::string>> held_; // every value each variable had
};

TEST_F(VariableStoreTest, AHundredThousandChangesNeverFillItAndLeaveWhatAModelPredicts)
{
    // The fixed seed makes a failure repeat at the same step.
    std::mt19937 random(1);
    Values model;
    for (int i = 0; i < 100'000; i++) {
        // One to three times the same letter out of three gives nine names, so values are replaced
        // far more often than added and old records pile up to be reclaimed.
        const std::u16string name(1 + random() % 3, u'a' + random() % 3);
        const std::string value(random() % 40, static_cast<char>(i));
        // One length in forty is 0, a deletion, which must report EFI_NOT_FOUND if the model has
        // no such variable.
        ASSERT_EQ(Set(name, value),
                  value.empty() && !model.contains(name) ? EFI_NOT_FOUND : EFI_SUCCESS);
        model[name] = value;
        std::erase_if(model, [](const auto& entry) { return entry.second.empty(); });
        if (i % 499 == 0) {
            // Compared before and after a restart, so that a difference between the store's memory
            // and its flash shows up too.
            ASSERT_EQ(All(), model);
            PowerOn();
            ASSERT_EQ(All(), model);
        }
    }
}

// The updates are enough for a reclaim into each bank.
TEST_F(VariableStoreTest, APowerCutAtAnyByteLeavesTheOldValueOrTheNewAndAUsableStore)
{
    Set(u"A", "before");
    Set(u"Z", "behind");
    for (char round = 'a'; round < 'h'; round++) {
        const std::vector<uint8_t> start = flash_.Contents;
        const Values before = All();
        Values after = before;
        after[u"M"] = std::string(250, round);

        // The cut moves one byte further each time until the change fits before it. That last
        // attempt leaves the round's value in the flash, where the next round starts.
        for (size_t cut = 0;; cut++) {
            flash_.Contents = start;
            PowerOn();
            flash_.BytesUntilCut = cut;
            if (!IsError(Set(u"M", after[u"M"])))
                break;
            // After a failed change the running store must still give the old values, even if the
            // flash already holds the new record.
            ASSERT_EQ(All(), before);

            PowerOn();
            Values found = All();
            ASSERT_TRUE(found == before || found == after) << cut;
            ASSERT_EQ(store_->Condition(), FLASH_CONDITION::Intact) << cut;
            // The assignment inside the call also updates found, the values expected after the
            // next restart.
            ASSERT_EQ(Set(u"B", found[u"B"] = "next"), EFI_SUCCESS);
            PowerOn();
            ASSERT_EQ(All(), found) << cut;
        }
    }
}

TEST_F(VariableStoreTest, RefusalsChangeNothingAndNeitherDoesAnEqualValue)
{
    Set(u"A", "kept");
    // No byte can be written from here on, so the two successes below prove that they needed none.
    flash_.BytesUntilCut = 0;
    EXPECT_EQ(Set(u"A", "kept"), EFI_SUCCESS);
    // Appending nothing is not a deletion.
    EXPECT_EQ(Set(u"A", "", kNonVolatile | EFI_VARIABLE_APPEND_WRITE), EFI_SUCCESS);
    EXPECT_EQ(Set(u"A", "x", kVolatile), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Set(u"A", std::string(kKiB, 'x')), EFI_OUT_OF_RESOURCES);
    // The value alone fills the largest record, leaving no room for its header and name.
    EXPECT_EQ(Set(u"B", std::string(kMaxRecordSize, 'x'), kVolatile), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Set(u"B", "x", EFI_VARIABLE_RUNTIME_ACCESS), EFI_INVALID_PARAMETER);
    // Attributes without boot or runtime access mean deletion, and there is no B to delete.
    EXPECT_EQ(Set(u"B", "x", EFI_VARIABLE_NON_VOLATILE), EFI_NOT_FOUND);
    EXPECT_EQ(All(), (Values{{u"A", "kept"}}));
}

TEST_F(VariableStoreTest, AnOperatingSystemSeesAndChangesOnlyWhatItMay)
{
    Set(u"Secret", "s", kNonVolatileBootOnly);
    Set(u"Fleeting", "f", kVolatile);
    Set(u"Open", "o");
    store_->EnterRuntime();

    // Boot-only variables are hidden at runtime, so deletion finds nothing; yet the name is not
    // free, and the next line is refused rather than creating a second Secret.
    EXPECT_EQ(Set(u"Secret", ""), EFI_NOT_FOUND);
    EXPECT_EQ(Set(u"Secret", "x"), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Set(u"Fleeting", "x", kVolatile), EFI_WRITE_PROTECTED);
    EXPECT_EQ(Set(u"Open", "+", kNonVolatile | EFI_VARIABLE_APPEND_WRITE), EFI_SUCCESS);
    EXPECT_EQ(All(), (Values{{u"Fleeting", "f"}, {u"Open", "o+"}}));
    // The restart ends runtime: Secret is visible again, the volatile variable is gone, and the
    // appended byte has stayed.
    PowerOn();
    EXPECT_EQ(All(), (Values{{u"Secret", "s"}, {u"Open", "o+"}}));
}

TEST_F(DamagedFlashTest, AnyDamagedByteCostsAtMostTheValueItsRecordHeldAndIsReported)
{
    ASSERT_GT(wanted_.size(), 4u);
    const std::vector<uint8_t> start = flash_.Contents;
    const size_t current = CurrentBank();
    // The lowest bit, the highest bit and the whole byte are flipped in turn at each offset of
    // both banks.
    for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
        for (size_t offset = 0; offset < start.size(); offset++) {
            flash_.Contents = start;
            flash_.Contents[offset] ^= flip;
            PowerOn();
            const Values found = All();
            const Values changed = Changed(found);
            const bool inCurrent = offset / kBankSize == current;
            const bool inHeader = offset % kBankSize < kHeaderSize;
            SCOPED_TRACE(testing::Message() << "offset " << offset << " flip " << int{flip});

            // Damage must be reported wherever it lies in the current bank, header and unused
            // space included, and never for the spare bank.
            ASSERT_EQ(store_->Condition() != FLASH_CONDITION::Intact, inCurrent);
            // One record at most may be lost, and none when the header or the spare bank was hit.
            ASSERT_LE(changed.size(), inCurrent && !inHeader ? 1u : 0u);
            for (const auto& [name, value] : changed)
                ASSERT_TRUE(value.empty() || held_[name].contains(value));

            // The next change has to mend the store: after it a restart finds the same values, the
            // new one, and nothing damaged.
            ASSERT_EQ(Set(u"After", "taken"), EFI_SUCCESS);
            PowerOn();
            Values kept = found;
            kept[u"After"] = "taken";
            ASSERT_EQ(All(), kept);
            ASSERT_EQ(store_->Condition(), FLASH_CONDITION::Intact);
        }
    }
}

TEST_F(DamagedFlashTest, ADamagedFirstRecordComesBackFromTheOlderBank)
{
    // The first byte behind the header of the first record, which belongs to what that record
    // carries.
    const size_t first = CurrentBank() * kBankSize + kHeaderSize;
    flash_.Contents[first + sizeof(VARIABLE_HEADER)] ^= 1;
    PowerOn();
    EXPECT_EQ(store_->Condition(), FLASH_CONDITION::Damaged);
    EXPECT_EQ(All(), wanted_);
}

TEST_F(DamagedFlashTest, AVariableDeletedByTheChangeThatFilledTheBankStaysDeleted)
{
    // Growing lengths shift where each record ends until it is the deletion that no longer fits.
    // bank is read again after the first Set, so a move caused by that one does not end the loop.
    for (size_t bank = CurrentBank(), length = 1; CurrentBank() == bank; length++) {
        ASSERT_EQ(Set(u"C", std::string(length, 'c')), EFI_SUCCESS);
        bank = CurrentBank();
        ASSERT_EQ(Set(u"C", ""), EFI_SUCCESS);
    }
    PowerOn();
    const Values wanted = All();
    // Recovery now has to consult the older bank, which still holds C, without bringing C back.
    flash_.Contents[CurrentBank() * kBankSize + kHeaderSize + sizeof(VARIABLE_HEADER)] ^= 1;
    PowerOn();
    EXPECT_EQ(store_->Condition(), FLASH_CONDITION::Damaged);
    EXPECT_EQ(All(), wanted);
}

// A change that fills the bank erases the spare one first, from its header on. What a cut leaves
// of that header, with one bit of it hurt since, is still no newer than the current bank.
TEST_F(DamagedFlashTest, AHurtHeaderOfASpareBankWhoseErasureWasCutShortCostsNothing)
{
    const size_t bank = CurrentBank();
    std::vector<uint8_t> start;
    std::string filler;
    // Stops at the change that moved to the other bank. start is then the flash just before it,
    // and filler, extended after the body, is exactly the value it set.
    for (; CurrentBank() == bank; filler += 'f') {
        start = flash_.Contents;
        ASSERT_EQ(Set(u"Filler", filler + 'f'), EFI_SUCCESS);
    }
    const size_t spareHeader = (1 - bank) * kBankSize;

    for (const uint8_t flip : {0x01, 0x80}) {
        // From a cut before the first erased byte to one after the whole 16-byte header.
        for (size_t cut = 0; cut <= kHeaderSize; cut++) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << " flip " << int{flip});
            flash_.Contents = start;
            PowerOn();
            const Values before = All();
            flash_.BytesUntilCut = cut;
            ASSERT_TRUE(IsError(Set(u"Filler", filler)));
            flash_.Contents[spareHeader] ^= flip;

            PowerOn();
            ASSERT_EQ(store_->Condition(), FLASH_CONDITION::Intact);
            ASSERT_EQ(All(), before);
            ASSERT_EQ(Set(u"Filler", filler), EFI_SUCCESS);
            PowerOn();
            ASSERT_EQ(store_->Condition(), FLASH_CONDITION::Intact);
            ASSERT_EQ(All()[u"Filler"], filler);
        }
    }
}

TEST_F(DamagedFlashTest, AHeaderPastRepairFallsBackToTheOlderBankAndSaysSo)
{
    const size_t header = CurrentBank() * kBankSize;
    // One harmed bit in a header can be mended, as other tests show; two, the second in the
    // generation, cannot.
    flash_.Contents[header] ^= 1;
    flash_.Contents[header + 8] ^= 1;
    PowerOn();
    EXPECT_EQ(store_->Condition(), FLASH_CONDITION::RolledBack);
    EXPECT_FALSE(All().empty());
    EXPECT_EQ(Set(u"After", "taken"), EFI_SUCCESS);
}

TEST_F(VariableStoreTest, AHurtHeaderOfTheOnlyBankLosesNothingAndIsMendedByTheNextChange)
{
    // Each offset starts from a blank flash, so the header is at 0 and there is no older bank to
    // fall back to.
    for (const size_t offset : {0, 4, 8}) {
        std::ranges::fill(flash_.Contents, UINT8_MAX);
        PowerOn();
        Set(u"A", "a");
        Set(u"B", "b");
        flash_.Contents[offset] ^= 1;
        PowerOn();
        EXPECT_EQ(store_->Condition(), FLASH_CONDITION::Damaged);
        EXPECT_EQ(All(), (Values{{u"A", "a"}, {u"B", "b"}}));
        ASSERT_EQ(Set(u"B", "c"), EFI_SUCCESS);
        PowerOn();
        EXPECT_EQ(store_->Condition(), FLASH_CONDITION::Intact) << offset;
        EXPECT_EQ(All(), (Values{{u"A", "a"}, {u"B", "c"}}));
    }
}

// The change after a damaged header was adopted erases that bank once the new one is sealed.
TEST_F(VariableStoreTest, AnEraseOfTheAdoptedBankThatFailsOrIsCutShortCostsNothing)
{
    const auto adoptDamagedBank = [&] {
        std::ranges::fill(flash_.Contents, UINT8_MAX);
        PowerOn();
        Set(u"A", "a");
        flash_.Contents[0] ^= 1;
        PowerOn();
        ASSERT_EQ(store_->Condition(), FLASH_CONDITION::Damaged);
    };
    adoptDamagedBank();
    // A budget far too large to run out; what is missing from it afterwards is the number of bytes
    // the change wrote and erased.
    flash_.BytesUntilCut = SIZE_MAX / 2;
    ASSERT_EQ(Set(u"A", "b"), EFI_SUCCESS);
    const size_t eraseEnd = SIZE_MAX / 2 - flash_.BytesUntilCut;

    // The erase comes last, so these cuts cover it from its first byte to its end. With eraseEnd
    // 1500 and a block of 1024, they would run from 476 to 1500. The new bank is sealed by then,
    // so Set has to succeed each time.
    for (size_t cut = eraseEnd - flash_.BlockSize; cut <= eraseEnd; cut++) {
        adoptDamagedBank();
        flash_.BytesUntilCut = cut;
        ASSERT_EQ(Set(u"A", "b"), EFI_SUCCESS) << cut;
        PowerOn();
        ASSERT_EQ(store_->Condition(), FLASH_CONDITION::Intact) << cut;
        ASSERT_EQ(All(), (Values{{u"A", "b"}})) << cut;
    }
}

// A null flash is a supported state, not a failure: Load succeeds and the condition is Missing.
TEST_F(VariableStoreTest, WithoutAFlashVariablesLiveUntilPowerOff)
{
    store_ = std::make_unique<VariableStore>(nullptr);
    ASSERT_EQ(store_->Load(), EFI_SUCCESS);
    EXPECT_EQ(store_->Condition(), FLASH_CONDITION::Missing);
    EXPECT_EQ(Set(u"Kept", "until power-off"), EFI_SUCCESS);
    EXPECT_EQ(Set(u"Fleeting", "yes", kVolatile), EFI_SUCCESS);
    EXPECT_EQ(All(), (Values{{u"Fleeting", "yes"}, {u"Kept", "until power-off"}}));
}

} // namespace
} // namespace standin::runtime
