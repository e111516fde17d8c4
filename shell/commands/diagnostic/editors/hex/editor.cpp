// hexedit's run on the shared key loop: start, refresh, the length warning, and the end.
#include "shell/commands/diagnostic/editors/hex/hex_editor.h"

#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/print.h"

namespace shell::debug1 {
namespace {

// The bytes that a disk or memory source holds; a file's may change.
std::optional<size_t> FixedLength(const HexBuffer& image)
{
    if (image.BufferType() == HexBufferDisk)
        return image.DiskImage().Size * image.DiskImage().BlockSize;
    if (image.BufferType() == HexBufferMemory)
        return image.MemImage().Size;
    return std::nullopt;
}

// Which part could not start, for the message that follows the console's return.
struct START_FAILURE {
    EFI_STATUS Status;
    std::optional<Msg> Part;
};

std::optional<START_FAILURE> HexEditorSetup(EditorConsoleOwner& console, HexEditor& editor)
{
    if (const EFI_STATUS opened = console.Open(); IsError(opened))
        return START_FAILURE{opened};
    if (IsError(TitleBarSetText(FetchHiiString(Msg::HexTitle))))
        return START_FAILURE{EFI_LOAD_ERROR, Msg::HexTitleBarFailed};
    if (IsError(StatusBarSetup()))
        return START_FAILURE{EFI_LOAD_ERROR, Msg::HexStatusBarFailed};
    if (IsError(editor.BufferImage.HexImageSetup(LocateProtocolOrNull<EFI_CPU_IO2_PROTOCOL>())))
        return START_FAILURE{EFI_LOAD_ERROR, Msg::HexBufferImageFailed};
    editor.SelectStart = editor.SelectEnd = 1;
    ClearEditorScreen();
    editor.BufferImage.Redraw.All();
    return std::nullopt;
}

void HexEditorRelease()
{
    TitleBarFree();
    StatusBarFree();
}

EFI_STATUS Edit(HexEditor& editor, const HEX_SOURCE& source)
{
    TRY(editor.ReadSource(source));
    editor.Refresh();
    return RunEditorKeyLoop(editor);
}

} // namespace

EFI_STATUS HexEditor::ReadSource(const HEX_SOURCE& source)
{
    TRY(BufferImage.HexImageRead(source, false));
    SelectStart = SelectEnd = 0;
    return EFI_SUCCESS;
}

void HexEditor::HexTitleDraw()
{
    const HexBuffer& image = BufferImage;
    TITLE title = {.Kind = image.BufferType(),
                   .ReadOnly = image.FileImage().ReadOnly,
                   .Modified = image.Modified()};
    if (image.BufferType() == HexBufferFile) {
        title.FileName = image.FileImage().FileName.CStr();
    } else if (image.BufferType() == HexBufferDisk) {
        title.FileName = image.DiskImage().Name.CStr();
        title.Offset = image.DiskImage().Offset;
        title.Size = image.DiskImage().Size;
    } else if (image.BufferType() == HexBufferMemory) {
        title.Offset = image.MemImage().Offset;
        title.Size = image.MemImage().Size;
    }
    TitleBarDraw(title);
}

// A disk or memory buffer whose length changed is saved padded or cut: say so once.
void HexEditor::AfterPass()
{
    const std::optional<size_t> length = FixedLength(BufferImage);
    if (BufferImage.BufferType() != kindBefore_ || !length) {
        lengthWarned_ = false;
    } else if (BufferImage.Lines().Size() == *length) {
        lengthWarned_ = false;
    } else if (!lengthWarned_) {
        HexSay(Msg::HexLengthChanged);
        lengthWarned_ = true;
    }
}

void HexEditor::Refresh()
{
    HEX_REDRAW& redraw = BufferImage.Redraw;
    if (redraw.Title)
        HexTitleDraw();
    if (redraw.Status || StatusBarRedrawRequested())
        StatusBarDraw(kNoPosition, kNoPosition, false);
    redraw.Title = redraw.Status = false;
    // Drawn on every pass, so that whatever the pointer selected shows.
    HexImageDraw();
}

// Whatever is printed comes after the console was given back, which clears the screen.
EFI_STATUS RunHexEditor(const Call& call, const HEX_SOURCE& source)
{
    std::optional<START_FAILURE> failure;
    EFI_STATUS status = EFI_SUCCESS;
    WideString message;
    {
        EditorConsoleOwner console;
        HexEditor editor;
        failure = HexEditorSetup(console, editor);
        if (!failure)
            status = Edit(editor, source);
        message = WideString(StatusBarMessage());
        HexEditorRelease();
    }
    if (failure) {
        if (failure->Part)
            Print(*failure->Part);
        Print(Msg::HexNotStarted);
        status = failure->Status;
    }
    if (status == EFI_OUT_OF_RESOURCES) {
        call.OutOfMemory();
        return EFI_UNSUPPORTED;
    }
    if (!IsError(status))
        return EFI_SUCCESS;
    if (!failure && !message.IsEmpty())
        PrintData(u"%s\r\n", message.CStr());
    else
        Print(Msg::HexUnknownError);
    return EFI_UNSUPPORTED;
}

} // namespace shell::debug1
