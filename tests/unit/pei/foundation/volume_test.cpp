#include "base/pool.h"
#include "pei/lib/volume_info.h"
#include "tests/unit/pei/foundation/foundation_test.h"
#include "uefi/ppi/section_extraction.h"

namespace {

Blob RawFile(char name, uint8_t attributes = 0)
{
    return FfsFile(NameOf(name), EFI_FV_FILETYPE_RAW, {{1, 2, 3}}, attributes);
}

Blob Changed(Blob file, void (*change)(EFI_FFS_FILE_HEADER&))
{
    change(*OverlayAt<EFI_FFS_FILE_HEADER>(file));
    return file;
}

std::string FilesIn(const Blob& bytes)
{
    const FirmwareVolume volume = FirmwareVolume::In(bytes).value();
    std::string names;
    for (auto file = volume.NextFileOfType(EFI_FV_FILETYPE_ALL); file;
         file = volume.NextFileOfType(EFI_FV_FILETYPE_ALL, file->Header))
        names += static_cast<char>(file->Name().Data1);
    return names;
}

} // namespace

TEST(FirmwareVolume, PassesOverUnusableFilesAndStopsAtDamagedOnes)
{
    const Blob file = RawFile('b');
    const Blob headerOnly(file.begin(), file.begin() + sizeof(EFI_FFS_FILE_HEADER));
    const Blob deleted = Changed(file, [](auto& header) { header.State ^= EFI_FILE_DELETED; });
    const std::pair<Blob, const char*> cases[] = {
        {RawFile('b', FFS_ATTRIB_CHECKSUM), "abc"},
        {deleted, "ac"},
        {Changed(headerOnly, [](auto& header) { header.State = 0xFE; }), "ac"},
        {FfsFile(NameOf('b'), EFI_FV_FILETYPE_FFS_PAD, {}), "ac"},
        {RawFile('b', FFS_ATTRIB_LARGE_FILE), "ac"},
        {Changed(file, [](auto& header) { header.IntegrityCheck.Header++; }), "a"},
        {Changed(file, [](auto& header) { header.IntegrityCheck.File++; }), "a"},
        {Changed(deleted, [](auto& header) { header.Size = 0; }), "a"},
        {Changed(file, [](auto& header) { header.Size += 0x100, header.IntegrityCheck.Header--; }),
         "a"},
    };
    for (const auto& [middle, expected] : cases)
        EXPECT_EQ(FilesIn(Volume({RawFile('a'), middle, RawFile('c')})), expected)
            << testing::PrintToString(middle);
    EXPECT_EQ(FilesIn(Volume({RawFile('b', FFS_ATTRIB_LARGE_FILE), RawFile('c')},
                             gFirmwareFileSystem3Guid)),
              "bc");
}

TEST_F(PeiFoundation, CountsSectionsThroughEncapsulationsAndUnpacksEachOnce)
{
    static constexpr size_t kHeaders =
        sizeof(EFI_COMMON_SECTION_HEADER) + sizeof(EFI_COMPRESSION_SECTION);
    static constexpr EFI_PEI_DECOMPRESS_PPI kDecompressor = {
        [](auto, const void* section, void** output, size_t* size) {
            Self().Trace += 'D';
            *size = LoadUnaligned<EFI_COMMON_SECTION_HEADER>(section).Size - kHeaders;
            *output = PoolDup(*size, static_cast<const uint8_t*>(section) + kHeaders);
            return EFI_SUCCESS;
        }};
    static constexpr EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI kExtractor = {
        [](auto, auto, void** output, size_t* size, auto) {
            const Blob contents = Section(EFI_SECTION_RAW, {'x'});
            *size = contents.size();
            *output = PoolDup(*size, contents.data());
            return EFI_SUCCESS;
        }};
    auto raw = [](uint8_t letter) { return Section(EFI_SECTION_RAW, {letter}); };
    const Blob file =
        FfsFile(NameOf(1), EFI_FV_FILETYPE_FREEFORM,
                {
                    raw('a'),
                    GuidedSection(NameOf(9), EFI_GUIDED_SECTION_PROCESSING_REQUIRED, raw('!')),
                    Section(EFI_SECTION_COMPRESSION, Join({BlobOf(EFI_COMPRESSION_SECTION{}),
                                                           GuidedSection(NameOf(8), 0, raw('b'))})),
                    raw('c'),
                });
    Run({file}, [&] {
        const EFI_PEI_FILE_HANDLE handle =
            *InvokeFindNextFile(EFI_FV_FILETYPE_ALL, BootVolume.data());
        auto readAll = [&] {
            for (size_t i = 0; auto section = InvokeFindSectionData3(EFI_SECTION_RAW, i, handle);
                 i++)
                Trace.append(section->Data.begin(), section->Data.end());
            Trace += ' ';
        };
        readAll();
        Install(gDecompressPpiGuid, &kDecompressor);
        Install(NameOf(9), &kExtractor);
        readAll();
        AddGuidHobWithData(NameOf(9), BytesOf(NameOf(9)));
        readAll();
    });
    EXPECT_EQ(Trace, "ac aDbc axbc ");
}

TEST_F(PeiFoundation, AlignsInnerVolumesAndRefusesThoseTooLongOrTooDeep)
{
    Blob tooLong = Volume({Peim(Says('!'))});
    OverlayAt<EFI_FIRMWARE_VOLUME_HEADER>(tooLong)->FvLength++;
    Blob tooDeep = Volume({Peim(Says('!'))});
    for (uint32_t level = 0; level < 12; level++)
        tooDeep = Volume({VolumeFile(100 + level, tooDeep)});
    const Blob aligned = Volume({Peim(Says('a'))}, gFirmwareFileSystem3Guid, 16);

    Run({MemoryPeim(), VolumeFile(1, aligned), VolumeFile(2, tooLong), VolumeFile(3, tooDeep)},
        [&] {
            const EFI_HOB_FIRMWARE_VOLUME3& hob = *HobsOf<EFI_HOB_FIRMWARE_VOLUME3>();
            EXPECT_EQ(hob.FileName, NameOf(1));
            EXPECT_TRUE(IsAligned(hob.BaseAddress, 64 * kKiB));
            EXPECT_EQ(*InvokeFindNextVolume(1), PointerTo(hob.BaseAddress));
        });
    EXPECT_EQ(Trace, "a");
}

TEST_F(PeiFoundation, KeepsAVolumeUntilItsFormatCanBeRead)
{
    const Blob foreign = Volume({Peim(Says('a'))}, NameOf(7));
    const Blob announces = Peim([&] {
        PublishFvInfoPpi({.Volume = foreign, .Format = NameOf(7)});
        PublishFvInfo2Ppi({.Volume = foreign, .Format = NameOf(7)}, 0);
        EXPECT_FALSE(InvokeFindNextVolume(1));
    });
    const Blob teaches =
        Peim([&] { Install(NameOf(7), LocatePpi<void>(gFirmwareFileSystem2Guid)); });
    Run({announces, MemoryPeim(), teaches}, [] { EXPECT_FALSE(InvokeFindNextVolume(2)); });
    EXPECT_EQ(Trace, "a");
}
