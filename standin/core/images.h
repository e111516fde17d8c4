// Loading, starting and unloading images.
#pragma once

#include "base/device_path.h"
#include "uefi/protocol/loaded_image.h"

namespace standin::core {

// Makes the core's own handle, which becomes gImageHandle.
EFI_STATUS AdoptCoreImage();

// As LoadImage, from a file that the caller has.
Result<EFI_HANDLE> LoadImageFrom(Bytes file, DpView path, EFI_HANDLE parent);

EFI_STATUS LoadImage(bool bootPolicy, EFI_HANDLE parent, DpView path, const void* source,
                     size_t sourceSize, EFI_HANDLE* handle);
EFI_STATUS StartImage(EFI_HANDLE handle, size_t* exitDataSize, char16_t** exitData);
EFI_STATUS Exit(EFI_HANDLE handle, EFI_STATUS status, size_t exitDataSize, char16_t* exitData);
EFI_STATUS UnloadImage(EFI_HANDLE handle);

struct CODE_PLACE {
    NarrowView ImageName;
    uint64_t Offset;
};

// For an exception's report. Nothing for an address outside every image.
std::optional<CODE_PLACE> PlaceOfCode(uint64_t address);

} // namespace standin::core
