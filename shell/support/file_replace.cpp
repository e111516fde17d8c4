#include "shell/support/file_replace.h"

#include "base/format.h"
#include "shell/support/file_search.h"
#include "shell/support/shell_file.h"

namespace shell {
namespace {

constexpr size_t kSpareNames = 100;

struct OLD_FILE {
    bool Exists = false;
    bool CanGo = true;
    uint64_t Attributes = 0;
};

// Whatever else cannot be opened is taken to be missing, and any file of that name is found by the
// deletion.
Result<OLD_FILE> FindOldFile(WideView name)
{
    const Result<ShellFile> old = OpenFileByPathName(name, EFI_FILE_MODE_READ);
    if (!old)
        return OLD_FILE{.Exists = old.Status() != EFI_NOT_FOUND};
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*old);
    TRY(Require(!info || !IsDirectory(*info), EFI_ACCESS_DENIED));
    // A volume that lets a read-only file be opened for writing still will not delete it.
    const bool readOnly = info && (info->Attribute & EFI_FILE_READ_ONLY) != 0;
    const bool canGo = !readOnly && OpenFileByPathName(name, kFileReadWrite);
    constexpr uint64_t kNotKept = EFI_FILE_READ_ONLY | EFI_FILE_DIRECTORY;
    return OLD_FILE{
        .Exists = true, .CanGo = canGo, .Attributes = info ? info->Attribute & ~kNotKept : 0};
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

REPLACE_RESULT WriteSpare(WideView spareName, uint64_t attributes,
                          FunctionRef<EFI_STATUS(SHELL_FILE_HANDLE)> write)
{
    Result<ShellFile> spare = OpenFileByPathName(spareName, kFileCreate, attributes);
    if (!spare) {
        // The name was free, so whatever a failed creation left there is ours.
        RemoveFileByName(spareName);
        return {spare.Status(), REPLACE_STEP::CreateSpare};
    }
    if (const EFI_STATUS written = write(*spare); IsError(written)) {
        spare->Delete();
        return {written, REPLACE_STEP::WriteSpare};
    }
    if (const EFI_STATUS closed = spare->Close(); IsError(closed)) {
        RemoveFileByName(spareName);
        return {closed, REPLACE_STEP::WriteSpare};
    }
    return {};
}

EFI_STATUS Rename(WideView from, WideView to)
{
    const ShellFile file = TRY(OpenFileByPathName(from, kFileReadWrite));
    const PoolPtr<EFI_FILE_INFO> info = TRY(Require(LibGetFileInfo(file), EFI_DEVICE_ERROR));
    const Array<uint8_t> renamed = TRY(FileInfoNamed(*info, LastElementOf(to)));
    return LibSetFileInfo(file, renamed);
}

// The spare goes only when the old file is there to take its place.
REPLACE_RESULT FailToReplace(WideView name, WideView spareName)
{
    if (NameIsTaken(name) == EFI_SUCCESS)
        RemoveFileByName(spareName);
    return {EFI_ACCESS_DENIED, REPLACE_STEP::PutInPlace};
}

} // namespace

REPLACE_RESULT ReplaceFileSafely(WideView name, FunctionRef<EFI_STATUS(SHELL_FILE_HANDLE)> write)
{
    const Result<OLD_FILE> old = FindOldFile(name);
    if (!old)
        return {old.Status(), REPLACE_STEP::OldIsDirectory};
    if (old->Exists && !old->CanGo)
        return {EFI_ACCESS_DENIED, REPLACE_STEP::OldStays};
    const Result<WideString> spareName = UnusedSpareName(name);
    if (!spareName)
        return {spareName.Status(), REPLACE_STEP::CreateSpare};
    if (const REPLACE_RESULT written = WriteSpare(*spareName, old->Attributes, write);
        IsError(written.Status))
        return written;

    // A deletion may fail after it took effect, so what counts is whether the old file is there.
    if (old->Exists) {
        if (Result<ShellFile> replaced = OpenFileByPathName(name, kFileReadWrite))
            replaced->Delete();
        if (NameIsTaken(name) == EFI_SUCCESS)
            return FailToReplace(name, *spareName);
    }
    // Without the old file the spare holds the one copy, so the rename is tried again before the
    // contents are left there.
    if (IsError(Rename(*spareName, name)) && IsError(Rename(*spareName, name)))
        return FailToReplace(name, *spareName);
    return {};
}

} // namespace shell
