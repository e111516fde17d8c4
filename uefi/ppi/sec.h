// The PPIs by which SEC passes on its HOBs and looks after temporary RAM.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gSecHobDataPpiGuid = "3ebdaf20-6667-40d8-b4ee-f5999ac1b71f"_guid;

struct EFI_SEC_HOB_DATA_PPI {
    static constexpr const EFI_GUID& kGuid = gSecHobDataPpiGuid;

    EFI_STATUS (*GetHobs)(const EFI_SEC_HOB_DATA_PPI* self, EFI_HOB_GENERIC_HEADER** hobList);
};

inline constexpr EFI_GUID gTemporaryRamSupportPpiGuid = "dbe23aa9-a345-4b97-85b6-b226f1617389"_guid;

struct EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI {
    static constexpr const EFI_GUID& kGuid = gTemporaryRamSupportPpiGuid;

    // Returns on the copy of the stack.
    EFI_STATUS(*TemporaryRamMigration)
    (const EFI_PEI_SERVICES** services, EFI_PHYSICAL_ADDRESS temporaryBase,
     EFI_PHYSICAL_ADDRESS permanentBase, size_t copySize);
};

inline constexpr EFI_GUID gTemporaryRamDonePpiGuid = "ceab683c-ec56-4a2d-a906-4053fa4e9c16"_guid;

struct EFI_PEI_TEMPORARY_RAM_DONE_PPI {
    static constexpr const EFI_GUID& kGuid = gTemporaryRamDonePpiGuid;

    EFI_STATUS (*TemporaryRamDone)();
};
