// Finding a file's section, also inside compressed and GUID-defined ones.
#pragma once

#include <array>

#include "base/firmware_volume.h"
#include "pei/lib/services.h"

namespace pei {

// What the sections unpacked last gave. Unpacking again would cost time, and memory for good.
struct SECTION_CACHE {
    struct ENTRY {
        const void* Section;
        PEI_SECTION Output;
    };

    std::array<ENTRY, 16> Entries = {};
    size_t CacheNext = 0;
};

// Instances count through all levels, in the order of a depth-first walk.
class SectionSearch {
public:
    SectionSearch(SECTION_CACHE& cache, EFI_SECTION_TYPE type, size_t instance, bool isFfs3)
        : cache_(cache), type_(type), instancesToSkip_(instance), isFfs3_(isFfs3)
    {}

    std::optional<PEI_SECTION> ProcessSection(Bytes sections, unsigned depth = 0);

private:
    Result<PEI_SECTION> Open(const FFS_SECTION& section);

    SECTION_CACHE& cache_;
    EFI_SECTION_TYPE type_;
    size_t instancesToSkip_;
    bool isFfs3_;
};

} // namespace pei
