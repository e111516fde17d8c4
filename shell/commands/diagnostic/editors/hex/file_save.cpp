#include "shell/commands/diagnostic/editors/hex/file_save.h"

#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr uint64_t kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr uint64_t kCreate = kReadWrite | EFI_FILE_MODE_CREATE;
constexpr size_t kMostTemporaryNames = 100;

Result<PoolArray<uint8_t>> ProveCreatable(WideView name, bool& readOnly)
{
    ShellFile probe = TRY(OpenFileByPathName(name, kCreate));
    const EFI_STATUS deleted = probe.Delete();
    TRY(Require(deleted != EFI_WARN_DELETE_FAILURE, EFI_ACCESS_DENIED));
    TRY(deleted);
    readOnly = false;
    return PoolArray<uint8_t>::Allocate(0);
}

WideView LeafOf(WideView name)
{
    const size_t separator = name.find_last_of(u"\\:");
    return separator == WideView::npos ? name : name.substr(separator + 1);
}

// A name beside `name` that no file has.
Result<WideString> UnusedNameBeside(WideView name)
{
    for (size_t number = 0; number < kMostTemporaryNames; number++) {
        WideString candidate = Format(u"%s.%d~", name, number);
        TRY(Allocated(bool(candidate)));
        const Result<ShellFile> existing = OpenFileByPathName(candidate);
        if (existing.Status() == EFI_NOT_FOUND)
            return candidate;
        TRY(Require(bool(existing), existing.Status()));
    }
    return EFI_ACCESS_DENIED;
}

EFI_STATUS WriteAndClose(ShellFile& file, Bytes contents)
{
    EFI_STATUS status = LibWriteFile(file, contents);
    if (!IsError(status))
        status = LibFlushFile(file);
    if (!IsError(status))
        return file.Close();
    file.Delete();
    return status;
}

// Renames the file within its directory, and gives it the attributes.
EFI_STATUS Rename(ShellFile& file, WideView leaf, uint64_t attributes)
{
    const PoolPtr<EFI_FILE_INFO> info = TRY(Allocated(LibGetFileInfo(file)));
    const WideString name(leaf);
    Array<uint8_t> record;
    TRY(Allocated(name && record.AppendAll(BytesAt(info.get(), EFI_FILE_INFO::kFixedSize)) &&
                  record.AppendAll(name.TerminatedBytes())));
    auto& renamed = *reinterpret_cast<EFI_FILE_INFO*>(record.Data());
    renamed.Size = record.Size();
    renamed.Attribute = (renamed.Attribute & EFI_FILE_DIRECTORY) | attributes;
    return LibSetFileInfo(file, renamed);
}

} // namespace

Result<PoolArray<uint8_t>> LoadWholeFile(WideView name, bool& readOnly)
{
    Result<ShellFile> file = OpenFileByPathName(name);
    if (file.Status() == EFI_NOT_FOUND)
        return ProveCreatable(name, readOnly);
    TRY(Require(file && *file != nullptr, EFI_LOAD_ERROR));

    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*file);
    TRY(Require(info != nullptr, EFI_LOAD_ERROR));
    TRY(Require(!(info->Attribute & EFI_FILE_DIRECTORY), EFI_INVALID_PARAMETER));
    readOnly = (info->Attribute & EFI_FILE_READ_ONLY) != 0;
    Result<PoolArray<uint8_t>> contents = ReadWholeFile(*file);
    if (contents.Status() == EFI_OUT_OF_RESOURCES)
        return contents;
    return Require(std::move(contents).ValueOr({}), EFI_LOAD_ERROR);
}

EFI_STATUS ReplaceFileContents(WideView name, Bytes contents)
{
    uint64_t attributes = 0;
    Result<ShellFile> old = OpenFileByPathName(name, kReadWrite);
    if (old) {
        const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*old);
        if (!info)
            return HexFail(EFI_LOAD_ERROR, u"Write File Failed");
        attributes = info->Attribute & EFI_FILE_VALID_ATTR & ~EFI_FILE_DIRECTORY;
    } else if (old.Status() != EFI_NOT_FOUND) {
        return HexFail(EFI_LOAD_ERROR, u"Write File Failed");
    }

    const Result<WideString> temporary = UnusedNameBeside(name);
    if (!temporary)
        return HexFail(EFI_LOAD_ERROR, u"Create File Failed");
    Result<ShellFile> created = OpenFileByPathName(*temporary, kCreate);
    if (!created)
        return HexFail(EFI_LOAD_ERROR, u"Create File Failed");
    if (IsError(WriteAndClose(*created, contents)))
        return HexFail(EFI_LOAD_ERROR, u"Write File Failed");

    // Only now may the old file go; its successor holds everything.
    Result<ShellFile> replacement = OpenFileByPathName(*temporary, kReadWrite);
    if (!replacement)
        return HexFail(EFI_LOAD_ERROR, u"Write File Failed");
    if (old) {
        const EFI_STATUS deleted = old->Delete();
        if (deleted != EFI_SUCCESS) {
            replacement->Delete();
            return HexFail(EFI_LOAD_ERROR, u"Write File Failed");
        }
    }
    // Should the rename fail, the contents stay in the new file under its temporary name.
    EFI_STATUS status = Rename(*replacement, LeafOf(name), attributes);
    if (!IsError(status))
        status = replacement->Close();
    if (IsError(status))
        return HexFail(EFI_LOAD_ERROR, u"Write File Failed");
    return EFI_SUCCESS;
}

} // namespace shell::debug1
