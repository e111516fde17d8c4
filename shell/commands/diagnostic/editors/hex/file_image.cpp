// A file as hexedit's source: read whole, and saved through a new file that replaces it.
#include "shell/commands/diagnostic/editors/hex/file_save.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/collation.h"
#include "shell/support/file_search.h"

namespace shell::debug1 {

EFI_STATUS FileImageRead(WideView name, bool quiet)
{
    bool readOnly = false;
    Result<PoolArray<uint8_t>> contents = LoadWholeFile(name, readOnly);
    if (!contents)
        return HexFail(contents.Status(), u"Read error on file %s: %r", name, contents.Status());

    HexImage lines;
    WideString copy(name);
    if (!lines.Assign(contents->Span()) || !copy)
        return HexFail(EFI_OUT_OF_RESOURCES, u"Error parsing file.");

    HEX_FILE_IMAGE& file = Image().FileImage;
    file = {std::move(copy), contents->Size(), readOnly};
    return HexImageAccept(std::move(lines), HexBufferFile, quiet);
}

EFI_STATUS FileImageSave(WideView name)
{
    HEX_BUFFER_IMAGE& image = Image();
    HEX_FILE_IMAGE& file = image.FileImage;
    const bool sameFile = name == file.FileName.View();
    if (sameFile && NameIsFile(name) == EFI_SUCCESS) {
        if (!image.Modified)
            return EFI_SUCCESS;
        // Refused, and said so: whoever wanted to leave after saving must stay.
        if (file.ReadOnly)
            return HexFail(EFI_ACCESS_DENIED, u"Read Only File Can Not Be Saved");
    }
    if (NameIsDirectory(name) == EFI_SUCCESS)
        return HexFail(EFI_LOAD_ERROR, u"Directory Can Not Be Saved");

    TRY(ReplaceFileContents(name, image.Lines.All()));

    image.Modified = false;
    HexFail(EFI_SUCCESS, u"%d Lines Written", image.Lines.LineCount());
    if (!NamesEqual(WideString(name).CStr(), file.FileName.CStr())) {
        WideString copy(name);
        TRY(Allocated(bool(copy)));
        file.FileName = std::move(copy);
        image.SourceVersion++;
    }
    file.ReadOnly = false;
    image.BufferType = HexBufferFile;
    return EFI_SUCCESS;
}

} // namespace shell::debug1
