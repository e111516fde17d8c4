// Announcing a firmware volume, so that the foundation dispatches what it holds.
#pragma once

#include "base/memory.h"
#include "uefi/ppi/firmware_volume.h"

struct VOLUME_ANNOUNCEMENT {
    Bytes Volume;
    EFI_GUID Format = gFirmwareFileSystem2Guid;

    // For a volume that came out of a file. The announcement keeps copies.
    const EFI_GUID* ParentFvName = nullptr;
    const EFI_GUID* ParentFileName = nullptr;
};

EFI_STATUS PublishFvInfoPpi(const VOLUME_ANNOUNCEMENT& announcement);
EFI_STATUS PublishFvInfo2Ppi(const VOLUME_ANNOUNCEMENT& announcement,
                             uint32_t authenticationStatus);
