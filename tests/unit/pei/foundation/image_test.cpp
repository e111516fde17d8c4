#include "base/pe_loader.h"
#include "pei/foundation/image_loader.h"
#include "tests/unit/pei/foundation/foundation_test.h"

namespace {

EFI_STATUS Load(Bytes file, MutableBytes memory)
{
    const PE_IMAGE_LOAD_CONTEXT image = TRY(GetImageInfo(file));
    TRY(LoadImage(image, memory));
    return RelocateImage(image, memory);
}

// Not a PEIM's file, so that the dispatcher leaves it alone.
Blob ImageFile(uint32_t name, const std::vector<Blob>& sections)
{
    return FfsFile(NameOf(name), EFI_FV_FILETYPE_DXE_CORE, sections);
}

// The tiny image's entry point holds its own address once it is relocated.
const uint8_t* LoadAndCheck(uint32_t name)
{
    EFI_PEI_FILE_HANDLE file = nullptr;
    const EFI_GUID guid = NameOf(name);
    PeiFoundation::Services().FfsFindFileByName(&guid, *InvokeFindNextVolume(0), &file);
    const Result<pei::LOADED_IMAGE> loaded =
        pei::LoadPeimImage(file, pei::PEIM_STATE::NotDispatched);
    if (!loaded)
        return nullptr;
    EXPECT_EQ(LoadUnaligned<uint64_t>(PointerTo(loaded->EntryPoint)), loaded->EntryPoint);
    return loaded->Image.data();
}

} // namespace

TEST(PeLoader, RefusesMalformedImages)
{
    const std::pair<void (*)(TINY_IMAGE&), EFI_STATUS> cases[] = {
        {[](auto&) {}, EFI_SUCCESS},
        {[](auto& image) { image.Dos.PeHeaderOffset = 0xFFFFFFF0; }, EFI_UNSUPPORTED},
        {[](auto& image) { image.Pe.NumberOfSections = 3; }, EFI_UNSUPPORTED},
        {[](auto& image) { image.Pe.Machine = 0x1234; }, EFI_UNSUPPORTED},
        {[](auto& image) { image.Section.SizeOfRawData++; }, EFI_UNSUPPORTED},
        {[](auto& image) { image.Section.VirtualSize++; }, EFI_LOAD_ERROR},
        {[](auto& image) { image.Optional.SizeOfImage++; }, EFI_BUFFER_TOO_SMALL},
        {[](auto& image) { image.Optional.AddressOfEntryPoint = 0; }, EFI_LOAD_ERROR},
        {[](auto& image) { image.Pe.Characteristics = IMAGE_FILE_RELOCS_STRIPPED; },
         EFI_INVALID_PARAMETER},
        {[](auto& image) { image.Block.SizeOfBlock = 0; }, EFI_LOAD_ERROR},
        {[](auto& image) { image.Fixups[0] += image.kSectionSize - 7; }, EFI_LOAD_ERROR},
        {[](auto& image) { image.Fixups[1] = 4 << 12; }, EFI_UNSUPPORTED},
    };
    for (const auto& [change, expected] : cases) {
        TINY_IMAGE image;
        change(image);
        Blob memory(sizeof(image));
        EXPECT_EQ(Load(BlobOf(image), memory), expected) << &change - &cases[0].first;
    }
}

TEST_F(PeiFoundation, LoadsInPlaceUntilThereIsMemory)
{
    TINY_IMAGE spread; // its section lies further up in memory than in the file
    spread.Section.VirtualAddress += 4;
    spread.Optional.SizeOfImage += 4;
    TINY_IMAGE narrow;
    narrow.Pe.Machine = IMAGE_FILE_MACHINE_I386;
    const Blob pe = Section(EFI_SECTION_PE32, BlobOf(TINY_IMAGE()));

    const Blob early = Peim([&] {
        EXPECT_EQ(LoadUnaligned<uint16_t>(LoadAndCheck(1)), kDosSignature);
        EXPECT_EQ(LoadUnaligned<uint16_t>(LoadAndCheck(2)), kTeSignature);
        EXPECT_LT(static_cast<size_t>(LoadAndCheck(1) - BootVolume.data()), BootVolume.size());
        EXPECT_FALSE(LoadAndCheck(3));
        EXPECT_FALSE(LoadAndCheck(4));
    });
    Run(
        {
            ImageFile(1, {pe}),
            ImageFile(2, {pe, Section(EFI_SECTION_TE, TerseFormOf({}))}),
            ImageFile(3, {Section(EFI_SECTION_PE32, Join({BlobOf(spread), Blob(4)}))}),
            ImageFile(4, {Section(EFI_SECTION_PE32, BlobOf(narrow))}),
            early,
            MemoryPeim(),
        },
        [&] {
            EXPECT_TRUE(InMemory(LoadAndCheck(1)));
            EXPECT_EQ(AddressOf(LoadAndCheck(2)) % EFI_PAGE_SIZE,
                      offsetof(TINY_IMAGE, Section) - sizeof(EFI_TE_IMAGE_HEADER));
        });
}

TEST_F(PeiFoundation, LoadsAtAFixedAddressWhileThatIsFree)
{
    Settings.FixedLoadBase = 1;
    Settings.PeiCodePages = 4;
    Settings.RuntimeCodePages = 2;
    constexpr uint64_t kBelowTop = 5 * EFI_PAGE_SIZE;
    TINY_IMAGE image;
    image.Section.PointerToRelocations = static_cast<uint32_t>(-kBelowTop);
    image.Section.PointerToLinenumbers = UINT32_MAX;

    const uint64_t base = AddressOf(Memory.data());
    const uint64_t half = Memory.size() / 2;
    const Blob platform = Peim([&] {
        AddResourceDescriptorHob(EFI_RESOURCE_SYSTEM_MEMORY, 0x3C07, base, half);
        AddResourceDescriptorHob(EFI_RESOURCE_SYSTEM_MEMORY, 0x3C03, base + half, half);
        AddMemoryAllocationHob(base + 2 * half - EFI_PAGE_SIZE, EFI_PAGE_SIZE, EfiACPIMemoryNVS);
        InvokeInstallPeiMemory(base, half);
    });
    Run({ImageFile(1, {Section(EFI_SECTION_PE32, BlobOf(image))}), platform}, [&] {
        const uint64_t fixed = base + 2 * half - EFI_PAGE_SIZE - 64 * kKiB - kBelowTop;
        EXPECT_EQ(AddressOf(LoadAndCheck(1)), fixed);
        EXPECT_LT(AddressOf(LoadAndCheck(1)), fixed - EFI_PAGE_SIZE);
    });
}
