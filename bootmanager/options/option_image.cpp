#include "bootmanager/options/option_image.h"

#include "base/byte_reader.h"
#include "base/dxe/file_buffer.h"
#include "bootmanager/options/downloaded_disk.h"
#include "bootmanager/options/expand.h"
#include "uefi/pe_image.h"

namespace boot {
namespace {

struct [[gnu::packed]] PE_HEADERS {
    IMAGE_PE_HEADER File;
    IMAGE_OPTIONAL_HEADER64 Optional; // its magic and subsystem lie where a PE32 header has them
    IMAGE_DATA_DIRECTORY Directories[16];
};
static_assert(sizeof(PE_HEADERS) == 0x108);

} // namespace

bool CheckOptionImageHeader(LOAD_OPTION_KIND kind, Bytes file)
{
    const auto dos = ReadAt<IMAGE_DOS_HEADER>(file);
    const auto pe = dos && dos->Magic == kDosSignature
                        ? ReadAt<PE_HEADERS>(file, dos->PeHeaderOffset)
                        : std::nullopt;
    if (!pe || pe->File.Signature != kPeSignature ||
        (pe->Optional.Magic != kPe32Magic && pe->Optional.Magic != kPe32PlusMagic))
        return false;

    const uint16_t subsystem = pe->Optional.Subsystem;
    if (kind != OptionKindDriver)
        return subsystem == IMAGE_SUBSYSTEM_EFI_APPLICATION;
    return subsystem == IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER ||
           subsystem == IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER;
}

Result<OPTION_IMAGE> FetchOptionImage(LOAD_OPTION_KIND kind, DpView path,
                                      uint64_t* unaffordableSize)
{
    OPTION_IMAGE image;
    SEARCH_NOTES notes;
    const auto accept = [&](DpView candidate) {
        Result<PoolArray<uint8_t>> file =
            FileBufferFromDevicePath(true, candidate, &notes.UnaffordableSize);
        const bool wasRead = static_cast<bool>(file);
        image = {DpClone(candidate), std::move(file).ValueOr({})};
        const bool fits = image.FullPath && CheckOptionImageHeader(kind, image.File);
        notes.FoundUnbootable |= wasRead && !fits;
        return fits;
    };
    if (ExpandShortFormPath(path, PathVisitor(accept, &notes)))
        return image;

    const DownloadedDisk useless(RamDiskPathOf(path));
    if (notes.UnaffordableSize != 0) {
        if (unaffordableSize)
            *unaffordableSize = notes.UnaffordableSize;
        return EFI_OUT_OF_RESOURCES;
    }
    return notes.FoundUnbootable ? EFI_LOAD_ERROR : EFI_NOT_FOUND;
}

} // namespace boot
