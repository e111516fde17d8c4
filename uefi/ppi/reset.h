// The two PPIs that reset the machine.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gResetPpiGuid = "ef398d58-9dfd-4103-bf94-78c6f4fe712f"_guid;

struct EFI_PEI_RESET_PPI {
    static constexpr const EFI_GUID& kGuid = gResetPpiGuid;

    EFI_STATUS (*ResetSystem)(const EFI_PEI_SERVICES** services);
};

inline constexpr EFI_GUID gReset2PpiGuid = "6cc45765-cce4-42fd-bc56-011aaac6c9a8"_guid;

struct EFI_PEI_RESET2_PPI {
    static constexpr const EFI_GUID& kGuid = gReset2PpiGuid;

    void (*ResetSystem)(EFI_RESET_TYPE type, EFI_STATUS status, size_t dataSize, const void* data);
};
