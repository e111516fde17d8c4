#include "base/pdb_path.h"

#include "base/pe_loader.h"

namespace {

constexpr struct {
    uint32_t Signature;
    size_t PathOffset;
} kCodeViewFormats[] = {{Signature("NB10"), 16}, {Signature("RSDS"), 24}, {Signature("MTOC"), 20}};

struct DEBUG_DIRECTORY {
    IMAGE_DATA_DIRECTORY Place;
    uint64_t Shift; // added to an address to give its offset; negative for a TE image
};

template <typename OPTIONAL_HEADER>
std::optional<DEBUG_DIRECTORY> DirectoryBehind(ByteReader reader)
{
    const auto header = reader.Read<OPTIONAL_HEADER>();
    if (!header || header->NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_DEBUG)
        return std::nullopt;
    const auto place = ReadAt<IMAGE_DATA_DIRECTORY>(
        reader.Rest(), IMAGE_DIRECTORY_ENTRY_DEBUG * sizeof(IMAGE_DATA_DIRECTORY));
    return place ? std::optional(DEBUG_DIRECTORY{*place, 0}) : std::nullopt;
}

std::optional<DEBUG_DIRECTORY> FindDebugDirectory(Bytes image)
{
    ByteReader reader = SkipDosStub(image);
    if (const auto te = reader.Peek<EFI_TE_IMAGE_HEADER>(); te && te->Signature == kTeSignature)
        return DEBUG_DIRECTORY{te->Debug, reader.Offset() + sizeof(*te) - te->StrippedSize};

    const auto pe = reader.Read<IMAGE_PE_HEADER>();
    if (!pe || pe->Signature != kPeSignature)
        return std::nullopt;
    return reader.Peek<uint16_t>() == kPe32Magic ? DirectoryBehind<IMAGE_OPTIONAL_HEADER32>(reader)
                                                 : DirectoryBehind<IMAGE_OPTIONAL_HEADER64>(reader);
}

const char* PathInRecord(Bytes record)
{
    for (const auto& format : kCodeViewFormats) {
        if (ReadAt<uint32_t>(record) != format.Signature)
            continue;
        if (const auto path = ByteReader(TailOf(record, format.PathOffset)).ReadText<char>())
            return path->data();
    }
    return nullptr;
}

} // namespace

const char* FindImagePdbPath(Bytes image)
{
    const auto directory = FindDebugDirectory(image);
    if (!directory || directory->Place.VirtualAddress == 0)
        return nullptr;
    const auto entries =
        Slice(image, directory->Place.VirtualAddress + directory->Shift, directory->Place.Size);
    for (const auto& entry : ElementsOf<IMAGE_DEBUG_DIRECTORY>(entries.value_or(Bytes()))) {
        if (entry.Type != IMAGE_DEBUG_TYPE_CODEVIEW)
            continue;
        if (const char* path =
                PathInRecord(TailOf(image, entry.AddressOfRawData + directory->Shift)))
            return path;
    }
    return nullptr;
}
