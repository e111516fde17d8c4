// hexedit's run on the shared key loop: start, refresh, the length warning, and the end.
#include "shell/commands/diagnostic/editors/hex/editor.h"

#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/draw.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/print.h"

namespace shell::debug1 {
namespace {

// The bytes that a disk or memory source holds; a file's may change.
std::optional<size_t> FixedLength(const HEX_BUFFER_IMAGE& image)
{
    if (image.BufferType == HexBufferDisk)
        return image.DiskImage.Size * image.DiskImage.BlockSize;
    if (image.BufferType == HexBufferMemory)
        return image.MemImage.Size;
    return std::nullopt;
}

EFI_STATUS HexImageSetup(HEX_BUFFER_IMAGE& image)
{
    image.DisplayPosition = image.MousePosition = {0, kHexFirstDigitColumn};
    // Memory is read through CPU I/O 2, and the editor does not start without it.
    image.MemImage.IoFncs = LocateProtocolOrNull<EFI_CPU_IO2_PROTOCOL>();
    return Require(image.MemImage.IoFncs != nullptr, EFI_LOAD_ERROR);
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
    if (IsError(HexImageSetup(editor.BufferImage)))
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

void HexEditorDrawTitle(const HEX_BUFFER_IMAGE& image)
{
    TITLE title = {
        .Kind = image.BufferType, .ReadOnly = image.FileImage.ReadOnly, .Modified = image.Modified};
    if (image.BufferType == HexBufferFile) {
        title.FileName = image.FileImage.FileName.CStr();
    } else if (image.BufferType == HexBufferDisk) {
        title.FileName = image.DiskImage.Name.CStr();
        title.Offset = image.DiskImage.Offset;
        title.Size = image.DiskImage.Size;
    } else if (image.BufferType == HexBufferMemory) {
        title.Offset = image.MemImage.Offset;
        title.Size = image.MemImage.Size;
    }
    TitleBarDraw(title);
}

void HexEditor::TakePointer(const EFI_SIMPLE_POINTER_STATE& state)
{
    HexEditorMouseInput(*this, state);
}

// A disk or memory buffer whose length changed is saved padded or cut: say so once.
void HexEditor::AfterPass()
{
    const std::optional<size_t> length = FixedLength(BufferImage);
    if (BufferImage.BufferType != kindBefore_ || !length) {
        lengthWarned_ = false;
    } else if (BufferImage.Lines.Size() == *length) {
        lengthWarned_ = false;
    } else if (!lengthWarned_) {
        HexSay(Msg::HexLengthChanged);
        lengthWarned_ = true;
    }
}

void HexEditor::Refresh()
{
    HexEditorRefresh(*this);
}

void HexEditorRefresh(HexEditor& editor)
{
    HEX_REDRAW& redraw = editor.BufferImage.Redraw;
    if (redraw.Title)
        HexEditorDrawTitle(editor.BufferImage);
    if (redraw.Status || StatusBarRedrawRequested())
        StatusBarDraw(kNoPosition, kNoPosition, false);
    redraw.Title = redraw.Status = false;
    // Drawn on every pass, so that whatever the pointer selected shows.
    HexImageDraw(editor);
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
