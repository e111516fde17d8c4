#include "pei/foundation/image_loader.h"

#include "base/pe_loader.h"
#include "pei/foundation/foundation.h"
#include "uefi/ppi/load_file.h"

namespace pei {
namespace {

bool BelongsToPei(EFI_PEI_FILE_HANDLE file)
{
    const EFI_FV_FILETYPE type = InvokeGetFileInfo(file).ValueOr({}).FileType;
    return type == EFI_FV_FILETYPE_PEI_CORE || type == EFI_FV_FILETYPE_PEIM ||
           type == EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER;
}

bool ShouldCopy(EFI_PEI_FILE_HANDLE file, const PE_IMAGE_LOAD_CONTEXT& image)
{
    const PEI_FOUNDATION_DATA& data = Foundation();
    if (image.RelocationsStripped || !data.Memory.MemoryInstalled)
        return false;
    if (data.ShadowsImages() || !BelongsToPei(file))
        return true;
    const PEIM_RECORD* peim = data.Peims.CurrentPeim();
    return !data.Memory.IsS3Resume() && peim && peim->FileHandle == file &&
           peim->State == PEIM_STATE::RegisteredForShadow;
}

Result<Bytes> LoadAt(const PE_IMAGE_LOAD_CONTEXT& image, EFI_PHYSICAL_ADDRESS address)
{
    const MutableBytes memory = MutableBytesAt(PointerTo(address), image.ImageSize);
    TRY(LoadImage(image, memory));
    TRY(RelocateImage(image, memory));
    return Bytes(memory);
}

Result<Bytes> LoadInPlace(const PE_IMAGE_LOAD_CONTEXT& image)
{
    return LoadAt(image, AddressOf(image.File.data()));
}

Result<Bytes> LoadCopy(const PE_IMAGE_LOAD_CONTEXT& image)
{
    // A TE image keeps the room of its stripped headers, so that its sections stay aligned.
    const uint64_t slack = image.SectionAlignment > EFI_PAGE_SIZE ? image.SectionAlignment : 0;
    const uint64_t size = slack + image.TeAdjustment + image.ImageSize;
    auto loadWithin = [&](EFI_PHYSICAL_ADDRESS room) {
        return LoadAt(image, AlignUp(room, image.SectionAlignment) + image.TeAdjustment);
    };
    if (const std::optional<EFI_PHYSICAL_ADDRESS> fixed = Foundation().FixedLoad.Claim(image, size))
        return loadWithin(*fixed);

    Pages pages = Pages::Allocate(PagesFor(size), EfiBootServicesCode);
    if (!pages)
        return image.LinkedAddress == AddressOf(image.File.data()) ? LoadInPlace(image)
                                                                   : EFI_OUT_OF_RESOURCES;
    const Bytes loaded = TRY(loadWithin(AddressOf(pages.Data())));
    pages.Release();
    return loaded;
}

EFI_STATUS LoadPeimFromFile(const EFI_PEI_LOAD_FILE_PPI* /*self*/, EFI_PEI_FILE_HANDLE file,
                            EFI_PHYSICAL_ADDRESS* imageAddress, uint64_t* imageSize,
                            EFI_PHYSICAL_ADDRESS* entryPoint, uint32_t* authenticationState)
{
    if (!entryPoint || !authenticationState)
        return EFI_INVALID_PARAMETER;
    *entryPoint = 0;
    *authenticationState = 0;
    const PEI_SECTION section = TRY(FindPeImageSection(file));
    *authenticationState = section.AuthenticationStatus;

    const PE_IMAGE_LOAD_CONTEXT image = TRY(GetImageInfo(section.Data));
    if (image.Machine != IMAGE_FILE_MACHINE_I386 && image.Machine != IMAGE_FILE_MACHINE_AMD64)
        return EFI_UNSUPPORTED;
    const Bytes loaded = TRY(ShouldCopy(file, image) ? LoadCopy(image) : LoadInPlace(image));

    *entryPoint = AddressOf(loaded.data()) + image.EntryPoint;
    if (imageAddress)
        *imageAddress = AddressOf(loaded.data());
    if (imageSize)
        *imageSize = loaded.size();
    return EFI_SUCCESS;
}

Result<LOADED_IMAGE> LoadWithAnyPpi(EFI_PEI_FILE_HANDLE file)
{
    for (size_t instance = 0;
         const auto* loader = LocatePpi<EFI_PEI_LOAD_FILE_PPI>(gLoadFilePpiGuid, instance);
         instance++) {
        EFI_PHYSICAL_ADDRESS address = 0;
        uint64_t size = 0;
        EFI_PHYSICAL_ADDRESS entryPoint = 0;
        uint32_t authentication = 0;
        if (!IsError(loader->LoadFile(loader, file, &address, &size, &entryPoint, &authentication)))
            return LOADED_IMAGE{BytesAt(PointerTo(address), size), entryPoint, authentication};
    }
    return EFI_NOT_FOUND;
}

constexpr EFI_PEI_LOAD_FILE_PPI kLoadFilePpi = {.LoadFile = LoadPeimFromFile};

} // namespace

constexpr EFI_PEI_PPI_DESCRIPTOR kLoadFileDescriptor = DescribePpi(kLoadFilePpi);

Result<LOADED_IMAGE> LoadPeimImage(EFI_PEI_FILE_HANDLE file, PEIM_STATE state)
{
    const LOADED_IMAGE loaded = TRY(LoadWithAnyPpi(file));
    if (state == PEIM_STATE::RegisteredForShadow && RelocationsAreStripped(loaded.Image))
        return EFI_UNSUPPORTED;
    if (GetImageMachine(loaded.Image) != IMAGE_FILE_MACHINE_AMD64 || loaded.EntryPoint == 0)
        return EFI_UNSUPPORTED;
    return loaded;
}

Result<PEI_SECTION> FindPeImageSection(EFI_PEI_FILE_HANDLE file)
{
    const bool teFirst = Settings().SearchTeFirst;
    const Result<PEI_SECTION> preferred =
        InvokeFindSectionData3(teFirst ? EFI_SECTION_TE : EFI_SECTION_PE32, 0, file);
    return preferred ? preferred
                     : InvokeFindSectionData3(teFirst ? EFI_SECTION_PE32 : EFI_SECTION_TE, 0, file);
}

EFI_STATUS RelocateMovedImage(EFI_PEI_FILE_HANDLE file)
{
    const PEI_SECTION section = TRY(FindPeImageSection(file));
    const PE_IMAGE_LOAD_CONTEXT image = TRY(GetImageInfo(section.Data));
    return LoadInPlace(image).Status();
}

} // namespace pei
