// A file as hexedit's source: read whole, and saved through a new file that replaces it.
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/collation.h"
#include "shell/support/file_search.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr HEX_IO_TEXTS kReadTexts = {
    .Transfer = Msg::HexFileReadError,
    .Keep = Msg::HexFileParseError,
};

} // namespace

EFI_STATUS HexBuffer::FileImageRead(WideView name, bool quiet)
{
    WHOLE_FILE contents;
    LOAD_PROBLEM problem = LOAD_PROBLEM::None;
    const EFI_STATUS loaded = LoadWholeFile(name, contents, problem);
    TRY(HexReport(HEX_IO_RESULT::At(HEX_IO_STEP::Transfer, loaded), kReadTexts, name));
    WideString copy(name);
    const EFI_STATUS kept = copy ? HexImageFromBytes(contents.Bytes.Span()) : EFI_OUT_OF_RESOURCES;
    TRY(HexReport(HEX_IO_RESULT::At(HEX_IO_STEP::Keep, kept), kReadTexts, name));

    fileImage_ = {std::move(copy), contents.Bytes.Size(), contents.ReadOnly};
    Accepted(HexBufferFile, quiet);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::FileImageSave(WideView name)
{
    HEX_FILE_IMAGE& file = fileImage_;
    const bool sameFile = name == file.FileName.View();
    if (sameFile && NameIsFile(name) == EFI_SUCCESS) {
        if (!modified_)
            return EFI_SUCCESS;
        // Refused, and said so: whoever wanted to leave after saving must stay.
        if (file.ReadOnly)
            return HexFail(EFI_ACCESS_DENIED, Msg::EditorReadOnlyNotSaved);
    }
    if (NameIsDirectory(name) == EFI_SUCCESS)
        return HexFail(EFI_LOAD_ERROR, Msg::EditorDirectoryNotSaved);

    const auto write = [&](SHELL_FILE_HANDLE file) {
        const EFI_STATUS written = LibWriteFile(file, lines_.All());
        if (IsError(written))
            HexSay(Msg::EditorWriteFailed);
        return written;
    };
    TRY(SaveFileSafely(name, write));

    SetModified(false);
    HexFail(EFI_SUCCESS, Msg::EditorLinesWritten, lines_.LineCount());
    if (!NamesEqual(WideString(name).CStr(), file.FileName.CStr())) {
        WideString copy(name);
        TRY(Allocated(bool(copy)));
        file.FileName = std::move(copy);
        Redraw.Title = true;
    }
    // A disk or memory buffer saved to a file is that file's buffer from now on.
    if (file.ReadOnly || bufferType_ != HexBufferFile)
        Redraw.Title = true;
    file.ReadOnly = false;
    bufferType_ = HexBufferFile;
    return EFI_SUCCESS;
}

} // namespace shell::debug1
