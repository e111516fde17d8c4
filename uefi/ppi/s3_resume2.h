// S3 resume: what the DXE loader calls instead of starting the DXE phase when the machine wakes.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gS3Resume2PpiGuid = "6d582dbc-db85-4514-8fcc-5adf6227b147"_guid;

struct EFI_PEI_S3_RESUME2_PPI {
    static constexpr const EFI_GUID& kGuid = gS3Resume2PpiGuid;

    // Returns only on failure.
    EFI_STATUS (*S3RestoreConfig2)(EFI_PEI_S3_RESUME2_PPI* self);
};
