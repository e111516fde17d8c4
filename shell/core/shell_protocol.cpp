#include "shell/core/shell_protocol.h"

#include "base/dxe/protocol.h"
#include "shell/core/aliases.h"
#include "shell/core/buffer_free_list.h"
#include "shell/core/environment.h"
#include "shell/core/execute.h"
#include "shell/core/global_record.h"
#include "shell/core/help_lookup.h"
#include "shell/core/protocol_file_lists.h"
#include "shell/core/protocol_files.h"
#include "shell/core/protocol_paths.h"
#include "shell/core/script_stack.h"
#include "shell/core/versions.h"
#include "shell/support/file_handle.h"
#include "shell/support/handle_database.h"
#include "shell/support/protocol_names.h"

namespace shell {
namespace {

EFI_STATUS GetDeviceName(EFI_HANDLE device, uint32_t flags, const char* language, char16_t** name)
{
    constexpr uint32_t kSources =
        EFI_DEVICE_NAME_USE_COMPONENT_NAME | EFI_DEVICE_NAME_USE_DEVICE_PATH;
    TRY(Require(name && device && (flags & kSources) != 0, EFI_INVALID_PARAMETER));
    *name = nullptr;
    const HandleDatabase database = TRY(HandleDatabase::Capture());
    WideString text = TRY(database.DeviceName(device, flags, language));
    *name = TRY(Allocated(text.Release()));
    return EFI_SUCCESS;
}

EFI_STATUS RegisterGuidName(const EFI_GUID* guid, const char16_t* name)
{
    TRY(Require(guid && name, EFI_INVALID_PARAMETER));
    return RegisterProtocolDisplayName(*guid, name);
}

EFI_STATUS GetGuidName(const EFI_GUID* guid, const char16_t** name)
{
    TRY(Require(guid && name, EFI_INVALID_PARAMETER));
    WideString text = ProtocolNameOfGuid(*guid);
    TRY(Require(!text.IsEmpty(), EFI_NOT_FOUND));
    *name = TRY(Allocated(AddBufferToFreeList(std::move(text))));
    return EFI_SUCCESS;
}

EFI_STATUS GetGuidFromName(const char16_t* name, EFI_GUID* guid)
{
    TRY(Require(guid && name, EFI_INVALID_PARAMETER));
    *guid = TRY(ProtocolGuidOfName(name));
    return EFI_SUCCESS;
}

constinit EFI_SHELL_PROTOCOL gInstance = {
    .Execute = Execute,
    .GetEnv = GetEnv,
    .SetEnv = SetEnv,
    .GetAlias = GetAlias,
    .SetAlias = SetAlias,
    .GetHelpText = GetHelpText,
    .GetDevicePathFromMap = GetDevicePathFromMap,
    .GetMapFromDevicePath = GetMapFromDevicePath,
    .GetDevicePathFromFilePath = GetDevicePathFromFilePath,
    .GetFilePathFromDevicePath = GetFilePathFromDevicePath,
    .SetMap = SetMap,
    .GetCurDir = GetCurDir,
    .SetCurDir = SetCurDir,
    .OpenFileList = OpenFileList,
    .FreeFileList = FreeFileList,
    .RemoveDupInFileList = RemoveDupInFileList,
    .BatchIsActive = [] { return ActiveScript() != nullptr; },
    .IsRootShell = [] { return gShell.RootShell; },
    .EnablePageBreak = [] { gShell.PageBreak = true; },
    .DisablePageBreak = [] { gShell.PageBreak = false; },
    .GetPageBreak = [] { return gShell.PageBreak; },
    .GetDeviceName = GetDeviceName,
    .GetFileInfo = GetFileInfo,
    .SetFileInfo = SetFileInfo,
    .OpenFileByName = OpenFileByName,
    .CloseFile = CloseFile,
    .CreateFile = CreateFile,
    .ReadFile = ReadFile,
    .WriteFile = WriteFile,
    .DeleteFile = CloseAndDeleteFile,
    .DeleteFileByName = DeleteFileByName,
    .GetFilePosition = GetFilePosition,
    .SetFilePosition = SetFilePosition,
    .FlushFile = FlushFile,
    .FindFiles = FindFiles,
    .FindFilesInDir = FindFilesInDir,
    .GetFileSize = FileSizeByInfo,
    .OpenRoot = OpenRoot,
    .OpenRootByHandle = OpenRootByHandle,
    .MajorVersion = kShellMajorVersion,
    .MinorVersion = kShellMinorVersion,
    .RegisterGuidName = RegisterGuidName,
    .GetGuidName = GetGuidName,
    .GetGuidFromName = GetGuidFromName,
    .GetEnvEx = GetEnvEx,
};

} // namespace

EFI_STATUS InstalledShellProtocol::Install()
{
    executionBreak_ = TRY(Event::Create(0, {.Tpl = 0}));
    gInstance.ExecutionBreak = executionBreak_.Get();

    const Result<PoolArray<EFI_HANDLE>> others = LocateHandles(gShellProtocolGuid);
    if (others.Status() == EFI_NOT_FOUND)
        return InstallProtocols(gImageHandle, {&gInstance});
    TRY(others.Status());

    TRY(Allocated(replaced_.Reserve(others->Size())));
    EFI_STATUS status = EFI_SUCCESS;
    for (EFI_HANDLE handle : *others) {
        auto* other = ProtocolOn<EFI_SHELL_PROTOCOL>(handle);
        status = gBootServices->ReinstallProtocolInterface(handle, &gShellProtocolGuid, other,
                                                           &gInstance);
        if (!IsError(status))
            TRY(Allocated(replaced_.Append({handle, other})));
    }
    return status;
}

InstalledShellProtocol::~InstalledShellProtocol()
{
    for (const auto& [handle, other] : replaced_)
        gBootServices->ReinstallProtocolInterface(handle, &gShellProtocolGuid, &gInstance, other);
    if (ProtocolOn<EFI_SHELL_PROTOCOL>(gImageHandle) == &gInstance)
        UninstallProtocols(gImageHandle, {&gInstance});
    gInstance.ExecutionBreak = nullptr;
}

EFI_STATUS SignalExecutionBreak()
{
    return gInstance.ExecutionBreak ? gBootServices->SignalEvent(gInstance.ExecutionBreak)
                                    : EFI_UNSUPPORTED;
}

} // namespace shell
