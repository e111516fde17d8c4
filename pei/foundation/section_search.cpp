#include "pei/foundation/section_search.h"

#include "base/hob.h"
#include "uefi/ppi/section_extraction.h"

namespace pei {
namespace {

// Each level of nesting is a level of recursion, on a small stack.
constexpr unsigned kMaxSectionDepth = 8;

// An extractor counts only when a HOB of its name, which begins with that name, vouches for it.
const EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI* FindExtractor(const EFI_GUID& definition)
{
    if (ReadAt<EFI_GUID>(GuidHobData(FindFirstGuidHob(definition))) != definition)
        return nullptr;
    return LocatePpi<EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI>(definition);
}

Result<PEI_SECTION> OpenGuided(const FFS_SECTION& section)
{
    const auto header =
        TRY(Require(ReadAt<EFI_GUID_DEFINED_SECTION>(section.Data), EFI_VOLUME_CORRUPTED));
    const size_t headersSize = section.Whole.size() - section.Data.size() + sizeof(header);
    if (header.DataOffset < headersSize || header.DataOffset > section.Whole.size())
        return EFI_VOLUME_CORRUPTED;

    if (const auto* extractor = FindExtractor(EFI_GUID{header.SectionDefinitionGuid})) {
        void* output = nullptr;
        size_t size = 0;
        uint32_t authentication = 0;
        TRY(extractor->ExtractSection(extractor, section.Whole.data(), &output, &size,
                                      &authentication));
        return PEI_SECTION{BytesAt(output, size), authentication};
    }
    if ((header.Attributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0)
        return EFI_UNSUPPORTED;
    const bool isSigned = (header.Attributes & EFI_GUIDED_SECTION_AUTH_STATUS_VALID) != 0;
    return PEI_SECTION{
        .Data = section.Whole.subspan(header.DataOffset),
        .AuthenticationStatus =
            isSigned ? EFI_AUTH_STATUS_IMAGE_SIGNED | EFI_AUTH_STATUS_NOT_TESTED : 0,
    };
}

Result<PEI_SECTION> OpenCompressed(const FFS_SECTION& section)
{
    if (section.Data.size() < sizeof(EFI_COMPRESSION_SECTION))
        return EFI_VOLUME_CORRUPTED;
    const auto* decompressor = TRY(Require(LocatePpi<EFI_PEI_DECOMPRESS_PPI>(), EFI_UNSUPPORTED));
    void* output = nullptr;
    size_t size = 0;
    TRY(decompressor->Decompress(decompressor, section.Whole.data(), &output, &size));
    return PEI_SECTION{.Data = BytesAt(output, size)};
}

} // namespace

Result<PEI_SECTION> SectionSearch::Open(const FFS_SECTION& section)
{
    if (section.Type != EFI_SECTION_GUID_DEFINED && section.Type != EFI_SECTION_COMPRESSION)
        return EFI_UNSUPPORTED;
    for (const SECTION_CACHE::ENTRY& entry : cache_.Entries) {
        if (entry.Section == section.Whole.data())
            return entry.Output;
    }

    const PEI_SECTION output = TRY(
        section.Type == EFI_SECTION_GUID_DEFINED ? OpenGuided(section) : OpenCompressed(section));

    // What could not be tested yet gets another chance when its extractor has come.
    if ((output.AuthenticationStatus & EFI_AUTH_STATUS_NOT_TESTED) == 0) {
        cache_.Entries[cache_.CacheNext] = {section.Whole.data(), output};
        cache_.CacheNext = (cache_.CacheNext + 1) % cache_.Entries.size();
    }
    return output;
}

std::optional<PEI_SECTION> SectionSearch::ProcessSection(Bytes sections, unsigned depth)
{
    SectionReader reader(sections);
    while (const std::optional<FFS_SECTION> section = reader.Next()) {
        if (section->IsLarge() && !isFfs3_)
            continue;
        if (section->Type == type_ && instancesToSkip_-- == 0)
            return PEI_SECTION{.Data = section->Data};
        if (depth == kMaxSectionDepth)
            continue;

        const Result<PEI_SECTION> contents = Open(*section);
        if (!contents)
            continue;
        if (std::optional<PEI_SECTION> found = ProcessSection(contents->Data, depth + 1)) {
            found->AuthenticationStatus |= contents->AuthenticationStatus;
            return found;
        }
    }
    return std::nullopt;
}

} // namespace pei
