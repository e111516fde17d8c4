#include "shell/support/image_names.h"

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "uefi/protocol/firmware_volume2.h"

namespace shell {

WideString ImageNameFromFirmwareVolume(const EFI_LOADED_IMAGE_PROTOCOL& image)
{
    auto* volume = ProtocolOn<EFI_FIRMWARE_VOLUME2_PROTOCOL>(image.DeviceHandle);
    for (DpView node : DpNodes(volume ? image.FilePath : nullptr)) {
        const auto* file = DpNodeAs<FV_FILE_DEVICE_PATH>(node);
        if (!file)
            continue;
        const EFI_GUID name = file->FvFileName;
        void* section = nullptr;
        size_t size = 0;
        uint32_t authentication = 0;
        if (!IsError(volume->ReadSection(volume, &name, EFI_SECTION_USER_INTERFACE, 0, &section,
                                         &size, &authentication))) {
            const PoolPtr<void> owner(section);
            return WideString(TextIn<char16_t>(BytesAt(section, size)));
        }
    }
    return WideString::Missing();
}

WideString ImageFilePathText(EFI_HANDLE image)
{
    const auto* loaded = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(image);
    return loaded && loaded->FilePath ? DpToText(loaded->FilePath, true, true)
                                      : WideString::Missing();
}

WideString ImageDisplayName(EFI_HANDLE image)
{
    const auto* loaded = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(image);
    WideString name = loaded ? ImageNameFromFirmwareVolume(*loaded) : WideString::Missing();
    return name ? std::move(name) : ImageFilePathText(image);
}

} // namespace shell
