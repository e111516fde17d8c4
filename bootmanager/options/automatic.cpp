#include "bootmanager/options/automatic.h"

#include "base/scope.h"
#include "bootmanager/options/describe.h"
#include "bootmanager/options/expand.h"
#include "bootmanager/options/media.h"
#include "bootmanager/options/option_order.h"
#include "bootmanager/options/platform_options.h"
#include "uefi/protocol/load_file.h"
#include "uefi/protocol/simple_file_system.h"

namespace boot {
namespace {

template <MEDIUM Medium>
bool IsWholeDisk(EFI_HANDLE handle)
{
    const EFI_BLOCK_IO_MEDIA& media = *ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(handle)->Media;
    return MediumOf(handle) == Medium && !media.LogicalPartition &&
           (media.MediaPresent || !media.RemovableMedia);
}

constexpr struct {
    const EFI_GUID& Protocol;
    bool (*IsBootable)(EFI_HANDLE handle);
} kBootableKinds[] = {
    {gBlockIoProtocolGuid, IsWholeDisk<MEDIUM::Removable>},
    {gBlockIoProtocolGuid, IsWholeDisk<MEDIUM::Fixed>},
    {gSimpleFileSystemProtocolGuid,
     [](EFI_HANDLE handle) { return MediumOf(handle) == MEDIUM::NoBlocks; }},
    {gLoadFileProtocolGuid,
     [](EFI_HANDLE handle) { return !IsBootManagerMenuPath(DpOfHandle(handle)); }},
};

EFI_STATUS AddOption(LoadOptions& options, const LOAD_OPTION_VIEW& parts)
{
    LOAD_OPTION_RECORD option = TRY(InitLoadOptionRecord(parts));
    return Allocated(options.Append(std::move(option)));
}

EFI_STATUS AddOptionFor(LoadOptions& options, EFI_HANDLE device)
{
    const WideString description = TRY(Allocated(DescribeBootHandle(device)));
    return AddOption(options, {.Attributes = LOAD_OPTION_ACTIVE,
                               .Description = description,
                               .FilePath = DpOfHandle(device),
                               .OptionalData = BytesOf(gAutoCreatedOptionGuid)});
}

Result<LoadOptions> LetPlatformAdjust(LoadOptions options)
{
    const auto* platform = LocateProtocolOrNull<PLATFORM_BOOT_OPTIONS_PROTOCOL>();
    if (!platform)
        return options;

    Array<PLAIN_LOAD_OPTION> plain;
    for (const LOAD_OPTION_RECORD& option : options)
        TRY(Allocated(plain.Append({option.OptionNumber, option.OptionKind, option.Attributes,
                                    option.Description.CStr(), option.FilePath.get(),
                                    option.OptionalData.Data(),
                                    static_cast<uint32_t>(option.OptionalData.Size())})));
    PLAIN_LOAD_OPTION* array = nullptr;
    size_t count = 0;
    if (IsError(platform->RefreshBootOptions(plain.Data(), plain.Size(), &array, &count)))
        return options;

    const auto updated = PoolArray<PLAIN_LOAD_OPTION>::Adopt(array, count);
    const Deferred freeParts([&updated] {
        for (const PLAIN_LOAD_OPTION& option : updated) {
            PoolRelease(option.Description);
            PoolRelease(option.FilePath);
            PoolRelease(option.OptionalData);
        }
    });
    options.Clear();
    for (const PLAIN_LOAD_OPTION& option : updated)
        TRY(AddOption(options, {option.OptionNumber,
                                option.OptionKind,
                                option.Attributes,
                                ViewOf(option.Description),
                                option.FilePath,
                                {option.OptionalData, option.OptionalDataSize}}));
    return options;
}

} // namespace

Result<LoadOptions> EnumerateBootableHandles()
{
    LoadOptions options;
    for (const auto& kind : kBootableKinds) {
        // A list that is short for lack of memory would cost the missing devices their options.
        const Result<PoolArray<EFI_HANDLE>> handles = LocateHandles(kind.Protocol);
        if (handles.Status() == EFI_NOT_FOUND)
            continue;
        TRY(handles.Status());
        for (EFI_HANDLE handle : *handles) {
            if (DpIsValid(DpOfHandle(handle)) && kind.IsBootable(handle))
                TRY(AddOptionFor(options, handle));
        }
    }
    TRY(NumberDuplicateDescriptions(options));
    return options;
}

EFI_STATUS RefreshAutoBootOptions()
{
    LoadOptions wanted = TRY(EnumerateBootableHandles());
    wanted = TRY(LetPlatformAdjust(std::move(wanted)));
    const LoadOptions stored = TRY(ReadAllLoadOptions(OptionKindBoot));

    for (const LOAD_OPTION_RECORD& option : stored) {
        if (IsAutoCreatedBootOption(option) &&
            !DpNodeIs<BBS_BBS_DEVICE_PATH>(option.FilePath.get()) &&
            !FindMatchingLoadOption(option, wanted))
            RemoveLoadOption(option.OptionNumber, OptionKindBoot);
    }
    for (LOAD_OPTION_RECORD& option : wanted) {
        if (!FindMatchingLoadOption(option, stored))
            AddLoadOptionToOrder(option);
    }
    return EFI_SUCCESS;
}

} // namespace boot
