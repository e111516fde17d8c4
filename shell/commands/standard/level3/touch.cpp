// touch: sets files' modification and access times to now.
#include "shell/commands/standard/level3/commands.h"
#include "shell/commands/standard/level3/matching_files.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-r"}};

EFI_STATUS TouchHandle(SHELL_FILE_HANDLE file)
{
    const PoolPtr<EFI_FILE_INFO> info = TRY(Require(LibGetFileInfo(file), EFI_DEVICE_ERROR));
    TRY(Require(!(info->Attribute & EFI_FILE_READ_ONLY), EFI_ACCESS_DENIED));
    if (const EFI_STATUS status = gRuntimeServices->GetTime(&info->ModificationTime, nullptr);
        IsError(status)) {
        Print(Msg::Status, u"gRT->GetTime", status);
        return EFI_DEVICE_ERROR;
    }
    info->LastAccessTime = info->ModificationTime;
    return LibSetFileInfo(file, *info);
}

// A walk stops at its first failure, which it has reported.
EFI_STATUS TouchEntry(const Call& call, const char16_t* name, SHELL_FILE_HANDLE file)
{
    if (const EFI_STATUS status = TouchHandle(file); IsError(status))
        return call.Fail(status, Msg::CannotOpenFile, name);
    if (!call.FlagPresent(u"-r") || IsDirectoryByInfo(file) != EFI_SUCCESS)
        return EFI_SUCCESS;

    FileList entries;
    TRY(Require(!IsError(gShellProtocol->FindFilesInDir(file, entries.HeadPointer())),
                EFI_INVALID_PARAMETER));
    for (const EFI_SHELL_FILE_INFO& entry : entries) {
        if (IsDotEntry(entry) || CommandWasBroken())
            continue;
        const Result<ShellFile> opened = OpenFileByPathName(entry.FullName, kFileReadWrite);
        if (!opened)
            return call.Fail(EFI_ACCESS_DENIED, Msg::CannotOpenFile, entry.FullName);
        TRY(TouchEntry(call, entry.FullName, *opened));
    }
    return EFI_SUCCESS;
}

// A read-only file is left as it is, with one complaint, and does not fail the command.
EFI_STATUS TouchFile(const Call& call, const EFI_SHELL_FILE_INFO& file)
{
    const EFI_STATUS status = TouchEntry(call, file.FullName, file.Handle);
    if (!IsError(status) || status == EFI_ACCESS_DENIED)
        return EFI_SUCCESS;
    return call.Fail(EFI_NOT_FOUND, Msg::CannotOpenFile, file.FileName);
}

EFI_STATUS Touch(const Call& call)
{
    return ForEachMatchingFile(call, kFileReadWrite, Msg::InvalidArgument, TouchFile);
}

} // namespace

const COMMAND kTouch = {
    .Name = u"touch",
    .Help = Msg::TouchHelp,
    .Options = kOptions,
    .IgnoresHelpFlag = true,
    .Run = Touch,
};

} // namespace shell::level3
