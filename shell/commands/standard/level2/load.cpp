// load: loads and starts drivers, and connects them.
#include "shell/commands/standard/level2/commands.h"
#include "shell/support/file_list.h"
#include "uefi/protocol/loaded_image.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-nc"}};

// Most handles have no driver, and that is no failure.
EFI_STATUS ConnectEveryController()
{
    const PoolArray<EFI_HANDLE> handles = TRY(LocateAllHandles());
    for (EFI_HANDLE handle : handles)
        gBootServices->ConnectController(handle, nullptr, nullptr, true);
    return EFI_SUCCESS;
}

Result<EFI_HANDLE> LoadImageFile(const char16_t* name)
{
    const DpOwner path(gShellProtocol->GetDevicePathFromFilePath(name));
    TRY(Require(path != nullptr, EFI_INVALID_PARAMETER));
    EFI_HANDLE image = nullptr;
    const EFI_STATUS status =
        gBootServices->LoadImage(false, gImageHandle, path.get(), nullptr, 0, &image);
    if (!IsError(status))
        return image;
    if (status == EFI_SECURITY_VIOLATION) // it is loaded, but may not start
        gBootServices->UnloadImage(image);
    PrintData(Msg::NotAnImage, name);
    return status;
}

EFI_STATUS LoadDriverImage(const char16_t* name, bool connect)
{
    EFI_HANDLE image = TRY(LoadImageFile(name));
    const auto* loaded = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(image);
    if (!loaded || (loaded->ImageCodeType != EfiBootServicesCode &&
                    loaded->ImageCodeType != EfiRuntimeServicesCode)) {
        PrintData(Msg::NotADriver, name);
        gBootServices->Exit(image, EFI_INVALID_PARAMETER, 0, nullptr);
        return EFI_INVALID_PARAMETER;
    }

    const void* base = loaded->ImageBase; // the record may go with the image's start
    const EFI_STATUS status = gBootServices->StartImage(image, nullptr, nullptr);
    if (IsError(status)) {
        PrintData(Msg::StartFailed, name, status);
        return status;
    }
    PrintData(Msg::ImageLoaded, name, AddressOf(base), status);
    return connect ? ConnectEveryController() : EFI_SUCCESS;
}

EFI_STATUS Load(const Call& call)
{
    EFI_STATUS result = EFI_SUCCESS;
    for (const char16_t* pattern : call.Operands()) {
        const FileList files = OpenMatchingFiles(pattern).ValueOr({});
        if (files.IsEmpty())
            result = call.Fail(EFI_NOT_FOUND, Msg::FileNotFound, pattern);
        for (const EFI_SHELL_FILE_INFO& file : files) {
            if (IsError(LoadDriverImage(file.FullName, !call.FlagPresent(u"-nc"))))
                KeepFirstFailure(result, EFI_DEVICE_ERROR);
        }
    }
    return result;
}

} // namespace

const COMMAND kLoad = {
    .Name = u"load",
    .Help = Msg::LoadHelp,
    .Options = kOptions,
    .FewestOperands = 1,
    .Run = Load,
};

} // namespace shell::level2
