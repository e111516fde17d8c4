// The PPIs that unpack compressed and GUID-defined sections.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gDecompressPpiGuid = "1a36e4e7-fab6-476a-8e75-695a0576fdd7"_guid;

struct EFI_PEI_DECOMPRESS_PPI {
    static constexpr const EFI_GUID& kGuid = gDecompressPpiGuid;

    EFI_STATUS(*Decompress)
    (const EFI_PEI_DECOMPRESS_PPI* self, const void* section, void** output, size_t* outputSize);
};

// Installed under the GUID of the sections that it unpacks.
struct EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI {
    EFI_STATUS(*ExtractSection)
    (const EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI* self, const void* section, void** output,
     size_t* outputSize, uint32_t* authenticationStatus);
};
