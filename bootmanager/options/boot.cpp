#include "bootmanager/options/boot.h"

#include "base/dxe/event.h"
#include "base/dxe/variable.h"
#include "base/pe_loader.h"
#include "base/status_code.h"
#include "bootmanager/options/connect.h"
#include "bootmanager/options/downloaded_disk.h"
#include "bootmanager/options/driver_health.h"
#include "bootmanager/options/expand.h"
#include "bootmanager/options/hot_keys.h"
#include "bootmanager/options/memory_bins.h"
#include "bootmanager/options/option_image.h"
#include "bootmanager/options/option_order.h"
#include "bootmanager/options/report.h"
#include "uefi/protocol/boot_logo.h"
#include "uefi/protocol/loaded_image.h"

namespace boot {
namespace {

constexpr char16_t kBootCurrent[] = u"BootCurrent";
constexpr size_t kWatchdogSeconds = 300;

Result<uint16_t> FindStoredOptionNumber(const LOAD_OPTION_RECORD& option)
{
    if (option.OptionNumber < kUnassignedNumber) {
        const auto stored = LoadOptionFromGlobalVariable(
            LoadOptionVariableName(OptionKindBoot, option.OptionNumber));
        if (stored && LoadOptionsMatch(option, *stored))
            return stored->OptionNumber;
    }
    const LoadOptions all = TRY(ReadAllLoadOptions(OptionKindBoot));
    const LOAD_OPTION_RECORD* match =
        TRY(Require(FindMatchingLoadOption(option, all), EFI_NOT_FOUND));
    return match->OptionNumber;
}

Result<uint16_t> NumberOrStore(const LOAD_OPTION_RECORD& option)
{
    if (const Result<uint16_t> stored = FindStoredOptionNumber(option);
        stored.Status() != EFI_NOT_FOUND)
        return stored;
    const uint16_t number = TRY(FindFreeOptionNumber(OptionKindBoot));
    TRY(WriteLoadOptionVariable(option, number));
    return number;
}

void AnnounceBoot(const LOAD_OPTION_RECORD& option)
{
    if (IsBootManagerMenuPath(option.FilePath.get())) {
        StopHotKeyService();
    } else {
        SignalReadyToBootGroups();
        ReportStatus(EFI_PROGRESS_CODE, kProgressReadyToBoot);
        RepairAllControllers();
    }
    UpdateMemoryTypeBins(option.IsInBootCategory());
}

// What placing the image asks for: its size once loaded, as its headers give it.
uint64_t LoadedSizeOf(Bytes file)
{
    const Result<PE_IMAGE_LOAD_CONTEXT> image = GetImageInfo(file);
    return image ? image->ImageSize : file.size();
}

// An image that did not fit leaves the size that it asked for in `unaffordableSize`.
Result<EFI_HANDLE> Load(OPTION_IMAGE image, uint64_t& unaffordableSize)
{
    ReportStatus(EFI_PROGRESS_CODE, kProgressLoadingImage);
    EFI_HANDLE handle = nullptr;
    const EFI_STATUS status = gBootServices->LoadImage(
        true, gImageHandle, image.FullPath.get(), image.File.Data(), image.File.Size(), &handle);
    // An image that may not be started has been loaded all the same.
    if (status == EFI_SECURITY_VIOLATION)
        gBootServices->UnloadImage(handle);
    if (status == EFI_OUT_OF_RESOURCES && !image.File.IsEmpty())
        unaffordableSize = LoadedSizeOf(image.File);
    TRY(status);
    return handle;
}

void Start(EFI_HANDLE handle, LOAD_OPTION_RECORD& option)
{
    if (auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(handle)) {
        image->ParentHandle = nullptr;
        if (!IsAutoCreatedBootOption(option)) {
            image->LoadOptions = option.OptionalData.Data();
            image->LoadOptionsSize = static_cast<uint32_t>(option.OptionalData.Size());
        }
    }

    gBootServices->SetWatchdogTimer(kWatchdogSeconds, 0, 0, nullptr);
    ReportStatus(EFI_PROGRESS_CODE, kProgressStartingImage);
    size_t exitSize = 0;
    char16_t* exitData = nullptr;
    option.Started = true;
    option.Status = gBootServices->StartImage(handle, &exitSize, &exitData);
    option.ExitData = PoolArray<uint8_t>::Adopt(reinterpret_cast<uint8_t*>(exitData), exitSize);
    if (IsError(option.Status))
        ReportLoadFailure(kErrorStartFailed, option.Status);
    gBootServices->SetWatchdogTimer(0, 0, 0, nullptr);
}

// Gives the failure to load; what the image answered is left in the record.
EFI_STATUS LoadAndStart(LOAD_OPTION_RECORD& option)
{
    (void)ConnectDevicePath(option.FilePath.get());
    option.Started = false;
    option.UnaffordableSize = 0;
    OPTION_IMAGE image =
        TRY(FetchOptionImage(option.OptionKind, option.FilePath.get(), &option.UnaffordableSize));
    const DownloadedDisk disk(RamDiskPathOf(image.FullPath.get()));
    EFI_HANDLE handle = TRY(Load(std::move(image), option.UnaffordableSize));
    Start(handle, option);
    return EFI_SUCCESS;
}

EFI_STATUS Boot(LOAD_OPTION_RECORD& option)
{
    TRY(Require(DpIsValid(option.FilePath.get()) && option.OptionKind == OptionKindBoot,
                EFI_INVALID_PARAMETER));
    const uint16_t number = TRY(NumberOrStore(option));
    SetVariableAndReport(kBootCurrent, gGlobalVariableGuid, kVolatile, BytesOf(number));
    AnnounceBoot(option);

    // There is no legacy boot.
    TRY(Require(option.FilePath->Type != BBS_DEVICE_PATH, EFI_UNSUPPORTED));
    if (const EFI_STATUS status = LoadAndStart(option); IsError(status)) {
        ReportLoadFailure(kErrorLoadFailed, status);
        return status;
    }

    if (auto* logo = LocateProtocolOrNull<BOOT_LOGO_PROTOCOL>())
        logo->SetBootLogo(logo, nullptr, 0, 0, 0, 0);
    DeleteVariable(kBootCurrent, gGlobalVariableGuid);
    return option.Status;
}

} // namespace

void BootLoadOption(LOAD_OPTION_RECORD& option)
{
    option.Status = Boot(option);
}

EFI_STATUS RunLoadOption(LOAD_OPTION_RECORD& option)
{
    TRY(LoadAndStart(option));
    // A driver that stays goes on pointing at its options.
    if (option.OptionKind == OptionKindDriver && !IsError(option.Status))
        (void)option.OptionalData.Release();
    return option.Status;
}

} // namespace boot
