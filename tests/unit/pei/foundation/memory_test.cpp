#include "base/pool.h"
#include "pei/foundation/volume_migration.h"
#include "pei/lib/pages.h"
#include "pei/lib/volume_info.h"
#include "tests/unit/pei/foundation/foundation_test.h"
#include "uefi/ppi/sec.h"

namespace {

const EFI_HOB_HANDOFF_INFO_TABLE& Phit()
{
    return *HobsOf<EFI_HOB_HANDOFF_INFO_TABLE>();
}

class PeiMove : public PeiFoundation {
public:
    // Leaves a PPI in each part of temporary RAM and a volume in its pages, and finds them again.
    void ExpectAllToSurvive(bool withHole)
    {
        const Blob inner = Volume({Peim(Says('v'), {gPermanentMemoryInstalledPpiGuid})});
        auto leave = [&](char name, void* place) {
            Install(NameOf(name), strcpy(static_cast<char*>(place), "intact"));
        };
        const Blob early = Peim([&] {
            leave('h', withHole ? &TemporaryRam[kHoleSize / 2] : PoolAlloc(8));
            leave('s', &TemporaryRam[kHoleSize + kHeapSize + kStackSize / 2]);
            leave('p', PoolAlloc(8));
            leave('g', AllocatePagesOfType(EfiLoaderData, 1));
            void* pages =
                MoveBytes(AllocatePagesOfType(EfiLoaderData, 1), inner.data(), inner.size());
            PublishFvInfoPpi({.Volume = BytesAt(pages, inner.size())});
        });
        Run({early, MemoryPeim()}, [&] {
            for (const char name : {'h', 's', 'p', 'g'})
                EXPECT_STREQ(LocatePpi<char>(NameOf(name)), "intact") << name;
            for (const auto& allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>())
                EXPECT_TRUE(InMemory(PointerTo(allocation.MemoryBaseAddress)));
            EXPECT_EQ(Phit().EfiMemoryBottom, AddressOf(Memory.data()));
            EXPECT_GE(AddressOf(&Phit()), AddressOf(Memory.data()) + 0x20000);
        });
        EXPECT_EQ(Trace, "v");
    }
};

} // namespace

TEST_F(PeiMove, KeepsAllThatWasInTemporaryRam)
{
    ExpectAllToSurvive(true);
}

TEST_F(PeiMove, LetsTheSupportPpiDoTheCopying)
{
    static constexpr EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI kSupport = {
        [](auto, auto from, auto to, auto) {
            MoveBytes(PointerTo(to), PointerTo(from + kHoleSize + kHeapSize), kStackSize);
            MoveBytes(PointerTo(to + kStackSize), PointerTo(from + kHoleSize), kHeapSize);
            Self().Idtr.Base = AddressOf(Self().Memory.data()) + sizeof(void*);
            return EFI_SUCCESS;
        }};
    SecPpis = {DescribePpi(kSupport)};
    ExpectAllToSurvive(false);
}

TEST_F(PeiFoundation, StopsWhenPermanentMemoryIsTooSmall)
{
    // Too small for anything, for the old stack, and for what was allocated early.
    for (const uint64_t size : {0x0, 0xE000, 0x10000}) {
        PeiMachine machine;
        EXPECT_FALSE(machine.Boot(Volume({machine.Peim([&] {
            AllocatePagesOfType(EfiLoaderData, 6);
            InvokeInstallPeiMemory(AddressOf(machine.Memory.data()), size);
        })})));
        EXPECT_EQ(machine.Errors, std::vector<uint32_t>{0x03021002});
        EXPECT_TRUE(IsAllZeroBytes(machine.Memory.subspan(size)));
    }
}

TEST_F(PeiFoundation, ReusesAndMergesFreedPages)
{
    Run({MemoryPeim()}, [&] {
        const uint64_t top = Phit().EfiFreeMemoryTop;
        auto* block = static_cast<uint8_t*>(AllocatePagesOfType(EfiLoaderData, 8));
        std::vector<void*> rest;
        while (void* page = AllocatePagesOfType(EfiLoaderData, 1))
            rest.push_back(page);
        ReleasePages(rest.back(), 1); // room for more HOBs
        rest.pop_back();

        EXPECT_EQ(ReleasePages(block + 2 * EFI_PAGE_SIZE, 2), EFI_SUCCESS);
        EXPECT_EQ(ReleasePages(block + 4 * EFI_PAGE_SIZE, 2), EFI_SUCCESS);
        EXPECT_EQ(ReleasePages(block + 4 * EFI_PAGE_SIZE, 1), EFI_NOT_FOUND);
        EXPECT_EQ(ReleasePages(block + 1, 1), EFI_INVALID_PARAMETER);
        EXPECT_EQ(InvokeAllocatePages(EfiLoaderData, (uint64_t{1} << 52) + 1).Status(),
                  EFI_OUT_OF_RESOURCES);
        EXPECT_EQ(AllocatePagesOfType(EfiLoaderData, 5), nullptr);
        EXPECT_EQ(AllocatePagesOfType(EfiLoaderData, 4), block + 2 * EFI_PAGE_SIZE);

        for (size_t page = 0; page < 8; page += 2)
            EXPECT_EQ(ReleasePages(block + page * EFI_PAGE_SIZE, 2), EFI_SUCCESS);
        for (void* page : rest)
            ReleasePages(page, 1);
        EXPECT_EQ(Phit().EfiFreeMemoryTop, top);
        EXPECT_TRUE(IsAligned(AddressOf(AlignedPagesAlloc(1, 64 * kKiB)), 64 * kKiB));
    });
}

TEST_F(PeiFoundation, RefusesWhatAHobCannotHold)
{
    Run({MemoryPeim()}, [&] {
        EXPECT_TRUE(PoolAlloc(0xFFF0));
        EXPECT_FALSE(PoolAlloc(0xFFF1));
        EXPECT_TRUE(AddGuidHob(NameOf(1), 0xFFE0));
        EXPECT_FALSE(AddGuidHob(NameOf(1), 0xFFE1));
        EXPECT_FALSE(AddGuidHob(NameOf(1), 0x10000));
    });
}

TEST_F(PeiFoundation, ChangesNothingWhenTheHeapIsFull)
{
    static constexpr EFI_GUID kName = NameOf(1);
    static constexpr EFI_PEI_PPI_DESCRIPTOR kPair[] = {{EFI_PEI_PPI_DESCRIPTOR_PPI, &kName},
                                                       DescribePpi(kName)};
    Run({}, [&] {
        while (PoolAlloc(0)) {
        }
        size_t count = 0;
        while (InvokeInstallPpi(kPair[0]) == EFI_SUCCESS)
            count += 2;
        EXPECT_TRUE(InvokeLocatePpi(kName, count - 1));
        EXPECT_FALSE(InvokeLocatePpi(kName, count));

        // There are pages now, but no HOB to record them.
        InvokeInstallPeiMemory(AddressOf(Memory.data()), Memory.size());
        EXPECT_EQ(InvokeAllocatePages(EfiLoaderData, 1).Status(), EFI_OUT_OF_RESOURCES);
    });
}

TEST_F(PeiFoundation, MergesTheHobsOfSecOnce)
{
    static struct {
        EFI_HOB_GUID_TYPE Hob = {{EFI_HOB_TYPE_GUID_EXTENSION, sizeof(Hob)}, NameOf(1)};
        EFI_HOB_GENERIC_HEADER End = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(End)};
    } hobs;
    static constexpr EFI_SEC_HOB_DATA_PPI kHobData = {[](auto, EFI_HOB_GENERIC_HEADER** list) {
        *list = &hobs.Hob.Header;
        return EFI_SUCCESS;
    }};
    SecPpis = {DescribePpi(kHobData)};
    Run({MemoryPeim()}, [] {
        ASSERT_TRUE(FindFirstGuidHob(NameOf(1)));
        EXPECT_FALSE(FindNextGuidHob(*FindFirstGuidHob(NameOf(1))));
    });
}

TEST_F(PeiFoundation, NeedsNoVolumeOnceItHasMigrated)
{
    Settings.MigrateFvs = true;
    const Blob pointsIntoVolume = Peim([&] { Install(NameOf(1), CurrentFile()); });
    const Blob wipesVolume =
        Peim([&] { std::ranges::fill(BootVolume, 0); }, {pei::gMemoryMigrationMarkerGuid});
    Run({VolumeFile(2, Volume({Peim(Says('b'))})), pointsIntoVolume, MemoryPeim(), wipesVolume,
         Peim(Says('a'))},
        [&] {
            EXPECT_TRUE(InMemory(LocatePpi<void>(NameOf(1))));
            const auto record = ReadAt<pei::MIGRATED_FV_RECORD>(
                GuidHobData(FindFirstGuidHob(pei::gMigratedFvRecordGuid)));
            EXPECT_EQ(record->MigratedBase,
                      static_cast<uint32_t>(AddressOf(*InvokeFindNextVolume(0))));
            EXPECT_NE(record->RawCopyBase, 0U);
        });
    EXPECT_EQ(Trace, "ab");
}
