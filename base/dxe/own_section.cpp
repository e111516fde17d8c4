#include "base/dxe/own_section.h"

#include "base/dxe/protocol.h"
#include "base/image.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/loaded_image.h"

Result<PoolArray<uint8_t>> ReadOwnSection(EFI_SECTION_TYPE type, size_t instance)
{
    const auto* image =
        TRY(Require(ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle), EFI_NOT_FOUND));
    auto* volume =
        TRY(Require(ProtocolOn<EFI_FIRMWARE_VOLUME2_PROTOCOL>(image->DeviceHandle), EFI_NOT_FOUND));

    void* data = nullptr;
    size_t size = 0;
    uint32_t authentication = 0;
    const EFI_STATUS status = volume->ReadSection(volume, &gThisImage.FileGuid, type, instance,
                                                  &data, &size, &authentication);
    if (!IsError(status))
        return PoolArray<uint8_t>::Adopt(static_cast<uint8_t*>(data), size);
    return type == EFI_SECTION_TE ? ReadOwnSection(EFI_SECTION_PE32, instance) : status;
}
