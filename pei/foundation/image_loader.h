// Making a file's image ready to run: in place before there is memory, and in a copy after.
#pragma once

#include "pei/foundation/volume_table.h"
#include "pei/lib/services.h"

namespace pei {

struct LOADED_IMAGE {
    Bytes Image;
    EFI_PHYSICAL_ADDRESS EntryPoint;
    uint32_t AuthenticationStatus;

    EFI_PEIM_ENTRY_POINT2 PeimEntry() const
    {
        return reinterpret_cast<EFI_PEIM_ENTRY_POINT2>(EntryPoint);
    }
};

// The foundation's own load-file PPI.
extern const EFI_PEI_PPI_DESCRIPTOR kLoadFileDescriptor;

// Asks each load-file PPI in turn.
Result<LOADED_IMAGE> LoadPeimImage(EFI_PEI_FILE_HANDLE file, PEIM_STATE state);

Result<PEI_SECTION> FindPeImageSection(EFI_PEI_FILE_HANDLE file);

// For a file of a volume that was copied.
EFI_STATUS RelocateMovedImage(EFI_PEI_FILE_HANDLE file);

} // namespace pei
