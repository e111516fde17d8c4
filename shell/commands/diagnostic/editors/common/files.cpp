#include "shell/commands/diagnostic/editors/common/files.h"

#include "base/format.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/support/file_replace.h"
#include "shell/support/file_search.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr size_t kLongestElement = 255;

// Opening with create also opens a file that is there after all, when the first look failed for
// another reason than its absence; that file must stay.
EFI_STATUS ProveNewName(WideView name, LOAD_PROBLEM& problem)
{
    problem = LOAD_PROBLEM::CannotCreate;
    ShellFile file = TRY(OpenFileByPathName(name, kFileCreate));
    // Creating opens a file that is there after all, as when memory ran short while the name was
    // looked up. Such a file is no new one, and it stays.
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(file);
    problem = LOAD_PROBLEM::CannotOpen;
    TRY(Require(info && info->FileSize == 0 && !IsDirectory(*info), EFI_LOAD_ERROR));
    problem = LOAD_PROBLEM::CannotDelete;
    const EFI_STATUS deleted = file.Delete();
    TRY(deleted == EFI_WARN_DELETE_FAILURE ? EFI_ACCESS_DENIED : deleted);
    problem = LOAD_PROBLEM::None;
    return EFI_SUCCESS;
}

EFI_STATUS ReadExisting(ShellFile& opened, WHOLE_FILE& file, LOAD_PROBLEM& problem)
{
    problem = LOAD_PROBLEM::CannotOpen;
    TRY(Require(static_cast<SHELL_FILE_HANDLE>(opened) != nullptr, EFI_LOAD_ERROR));
    const PoolPtr<EFI_FILE_INFO> info = TRY(Require(LibGetFileInfo(opened), EFI_LOAD_ERROR));
    problem = LOAD_PROBLEM::IsDirectory;
    TRY(Require(!IsDirectory(*info), EFI_INVALID_PARAMETER));
    file.ReadOnly = (info->Attribute & EFI_FILE_READ_ONLY) != 0;
    problem = LOAD_PROBLEM::CannotRead;
    if (info->FileSize > 0) {
        Result<PoolArray<uint8_t>> bytes = ReadWholeFile(opened);
        if (!bytes)
            return bytes.Status() == EFI_OUT_OF_RESOURCES ? EFI_OUT_OF_RESOURCES : EFI_LOAD_ERROR;
        file.Bytes = std::move(*bytes);
    }
    problem = LOAD_PROBLEM::None;
    return EFI_SUCCESS;
}

// What the status bar says of a failed step; a failed write is the writer's to tell.
std::optional<Msg> MessageOf(REPLACE_STEP failed)
{
    switch (failed) {
    case REPLACE_STEP::OldIsDirectory:
        return Msg::EditorDirectoryNotSaved;
    case REPLACE_STEP::CreateSpare:
        return Msg::EditorCreateFailed;
    case REPLACE_STEP::OldStays:
    case REPLACE_STEP::PutInPlace:
        return Msg::EditorWriteFailed;
    case REPLACE_STEP::None:
    case REPLACE_STEP::WriteSpare:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool FileNameCharAllowed(char16_t character)
{
    return character >= u' ' && WideView(u"\"*/<>?|").find(character) == WideView::npos;
}

bool EditorFileNameAllowed(WideView name)
{
    const size_t length = LastElementOf(name).size();
    return length >= 1 && length <= kLongestElement &&
           std::ranges::all_of(name, FileNameCharAllowed);
}

WideString MakeUnusedNewFileName(WideView extension)
{
    const WideString ending(extension);
    for (uint32_t number = 0; ending; number++) {
        WideString name = Format(u"NewFile%d.%s", number, ending.CStr());
        const EFI_STATUS taken = name ? NameIsTaken(name) : EFI_OUT_OF_RESOURCES;
        if (taken == EFI_NOT_FOUND)
            return name;
        if (IsError(taken) || number == UINT32_MAX)
            break;
    }
    return WideString::Missing();
}

EFI_STATUS LoadWholeFile(WideView name, WHOLE_FILE& file, LOAD_PROBLEM& problem)
{
    file = {};
    Result<ShellFile> opened = OpenFileByPathName(name, EFI_FILE_MODE_READ);
    if (opened)
        return ReadExisting(*opened, file, problem);
    if (opened.Status() != EFI_NOT_FOUND) {
        problem = LOAD_PROBLEM::CannotOpen;
        return EFI_LOAD_ERROR;
    }
    TRY(ProveNewName(name, problem));
    file.IsNew = true;
    return EFI_SUCCESS;
}

EFI_STATUS SaveFileSafely(WideView name, FunctionRef<EFI_STATUS(SHELL_FILE_HANDLE)> write)
{
    const auto [status, failed] = ReplaceFileSafely(name, write);
    if (const std::optional<Msg> message = MessageOf(failed))
        StatusBarSetMessage(*message);
    if (!IsError(status) || status == EFI_OUT_OF_RESOURCES)
        return status;
    return EFI_LOAD_ERROR;
}

} // namespace shell::debug1
