#include "shell/commands/diagnostic/editors/common/files.h"

#include "base/array.h"
#include "base/format.h"
#include "base/path.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/support/file_search.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr size_t kLongestElement = 255;
constexpr size_t kSpareNames = 100;

struct OLD_FILE {
    bool Exists = false;
    uint64_t Attributes = 0;
};

WideView LastElementOf(WideView name)
{
    const size_t separator = name.find_last_of(u"\\:");
    return separator == WideView::npos ? name : name.substr(separator + 1);
}

// EFI_NOT_FOUND when the name is free; any other answer names something, or a failure.
EFI_STATUS NameIsTaken(WideView name)
{
    return OpenFileByPathName(name, EFI_FILE_MODE_READ).Status();
}

// The folders on the way to a new file that are not there yet, the deepest first.
Result<Array<WideString>> MissingFolders(WideView name)
{
    Array<WideString> missing;
    WideString folder = TRY(Allocated(WideString(name)));
    PathNormalize(folder);
    // A cut behind a mapping's ':' or at the root reaches a folder that is always there.
    while (PathDropLastElement(folder) && folder.View().back() == u'\\') {
        const WideView path = folder.View().substr(0, folder.Length() - 1);
        if (path.empty() || path.back() == u':' || NameIsTaken(path) != EFI_NOT_FOUND)
            break;
        WideString copy(path);
        TRY(Allocated(copy && missing.Append(std::move(copy))));
        folder.Truncate(path.size());
    }
    return missing;
}

// Creating a file also makes the folders on its way; the proof of a name leaves none behind, as
// saving makes them again.
class FolderRemover {
public:
    explicit FolderRemover(Array<WideString> folders) : folders_(std::move(folders)) {}
    FolderRemover(const FolderRemover&) = delete;
    ~FolderRemover()
    {
        for (const WideString& folder : folders_)
            RemoveFileByName(folder);
    }

private:
    Array<WideString> folders_;
};

// Opening with create also opens a file that is there after all, when the first look failed for
// another reason than its absence; that file must stay.
EFI_STATUS ProveNewName(WideView name, LOAD_PROBLEM& problem)
{
    problem = LOAD_PROBLEM::CannotCreate;
    const FolderRemover madeOnTheWay(TRY(MissingFolders(name)));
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

// A directory is refused. Whatever else cannot be opened is taken to be missing, and any file of
// that name is found by the deletion.
Result<OLD_FILE> FindOldFile(WideView name)
{
    const Result<ShellFile> old = OpenFileByPathName(name, EFI_FILE_MODE_READ);
    if (!old)
        return OLD_FILE{.Exists = old.Status() != EFI_NOT_FOUND};
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*old);
    if (info && IsDirectory(*info)) {
        StatusBarSetMessage(u"Directory Can Not Be Saved");
        return EFI_LOAD_ERROR;
    }
    constexpr uint64_t kNotKept = EFI_FILE_READ_ONLY | EFI_FILE_DIRECTORY;
    return OLD_FILE{.Exists = true, .Attributes = info ? info->Attribute & ~kNotKept : 0};
}

Result<WideString> UnusedSpareName(WideView name)
{
    const WideString base(name);
    for (size_t number = 0; number < kSpareNames; number++) {
        WideString spare = TRY(Allocated(Format(u"%s~%d", base.CStr(), number)));
        if (NameIsTaken(spare) == EFI_NOT_FOUND)
            return spare;
    }
    return EFI_ACCESS_DENIED;
}

EFI_STATUS WriteSpare(WideView spareName, uint64_t attributes,
                      FunctionRef<EFI_STATUS(SHELL_FILE_HANDLE)> write)
{
    Result<ShellFile> spare = OpenFileByPathName(spareName, kFileCreate, attributes);
    if (!spare) {
        // The name was free, so whatever a failed creation left there is ours.
        RemoveFileByName(spareName);
        StatusBarSetMessage(u"Create File Failed");
        return EFI_LOAD_ERROR;
    }
    const EFI_STATUS written = write(*spare);
    if (IsError(written)) {
        spare->Delete();
        return written == EFI_OUT_OF_RESOURCES ? written : EFI_LOAD_ERROR;
    }
    if (IsError(spare->Close())) {
        RemoveFileByName(spareName);
        return EFI_LOAD_ERROR;
    }
    return EFI_SUCCESS;
}

EFI_STATUS Rename(WideView from, WideView to)
{
    const ShellFile file = TRY(OpenFileByPathName(from, kFileReadWrite));
    const PoolPtr<EFI_FILE_INFO> info = TRY(Require(LibGetFileInfo(file), EFI_DEVICE_ERROR));
    const Array<uint8_t> renamed = TRY(FileInfoNamed(*info, LastElementOf(to)));
    return LibSetFileInfo(file, renamed);
}

// The spare goes only when the old file is there to take its place.
EFI_STATUS FailToReplace(WideView name, WideView spareName)
{
    if (NameIsTaken(name) == EFI_SUCCESS)
        RemoveFileByName(spareName);
    StatusBarSetMessage(u"Write File Failed");
    return EFI_LOAD_ERROR;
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
    const OLD_FILE old = TRY(FindOldFile(name));
    const Result<WideString> spareName = UnusedSpareName(name);
    if (!spareName) {
        StatusBarSetMessage(u"Create File Failed");
        return spareName.Status() == EFI_OUT_OF_RESOURCES ? EFI_OUT_OF_RESOURCES : EFI_LOAD_ERROR;
    }
    TRY(WriteSpare(*spareName, old.Attributes, write));

    // A deletion may fail after it took effect, so what counts is whether the old file is there.
    if (old.Exists) {
        if (Result<ShellFile> replaced = OpenFileByPathName(name, kFileReadWrite))
            replaced->Delete();
        if (NameIsTaken(name) == EFI_SUCCESS)
            return FailToReplace(name, *spareName);
    }
    // Without the old file the spare holds the one copy of the text, so the rename is tried again
    // before the text is left there.
    if (IsError(Rename(*spareName, name)) && IsError(Rename(*spareName, name)))
        return FailToReplace(name, *spareName);
    return EFI_SUCCESS;
}

} // namespace shell::debug1
