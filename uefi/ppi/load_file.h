// Load file: makes the image in a firmware file ready to run.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gLoadFilePpiGuid = "b9e0abfe-5979-4914-977f-6dee78c278a6"_guid;

struct EFI_PEI_LOAD_FILE_PPI {
    static constexpr const EFI_GUID& kGuid = gLoadFilePpiGuid;

    EFI_STATUS(*LoadFile)
    (const EFI_PEI_LOAD_FILE_PPI* self, EFI_PEI_FILE_HANDLE file,
     EFI_PHYSICAL_ADDRESS* imageAddress, uint64_t* imageSize, EFI_PHYSICAL_ADDRESS* entryPoint,
     uint32_t* authenticationState);
};
