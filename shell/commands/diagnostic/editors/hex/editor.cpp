// hexedit's run on the shared key loop: start, refresh, the length warning, and the end.
#include "shell/commands/diagnostic/editors/hex/editor.h"

#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/draw.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/print.h"

namespace shell::debug1 {
namespace {

constexpr EDITOR_FUNCTION kFunctionKeys[] = {
    HexMenuGoToOffset, HexMenuSaveBuffer, HexMenuExit,     HexMenuSelectStart, HexMenuSelectEnd,
    HexMenuCut,        HexMenuPaste,      HexMenuOpenFile, HexMenuOpenDisk,    HexMenuOpenMemory,
};

// A serial terminal sends Tab as Ctrl-I and Enter as Ctrl-M, so there they open a disk or memory.
constexpr CONTROL_KEY_TABLE kControlKeys = ControlKeyTable({
    {'D', HexMenuSelectEnd},
    {'E', HexMenuHelp},
    {'G', HexMenuGoToOffset},
    {'I', HexMenuOpenDisk},
    {'M', HexMenuOpenMemory},
    {'O', HexMenuOpenFile},
    {'Q', HexMenuExit},
    {'S', HexMenuSaveBuffer},
    {'T', HexMenuSelectStart},
    {'V', HexMenuPaste},
    {'X', HexMenuCut},
});

// The bytes that a disk or memory source holds; a file's may change.
std::optional<size_t> FixedLength()
{
    const HEX_BUFFER_IMAGE& image = Image();
    if (image.BufferType == HexBufferDisk)
        return image.DiskImage.Size * image.DiskImage.BlockSize;
    if (image.BufferType == HexBufferMemory)
        return image.MemImage.Size;
    return std::nullopt;
}

class HexEditorLoop final : public EDITOR {
public:
    constexpr HexEditorLoop() : EDITOR(kHexEditorKeys) {}

    void Snapshot() override { kindBefore_ = Image().BufferType; }

    void TakePointer(const EFI_SIMPLE_POINTER_STATE& state) override { HexEditorMouseInput(state); }

    // A key that was not understood leaves the marker where it is shown.
    void KeyArrived(bool understood) override { Image().Redraw.Marker = understood; }

    EFI_STATUS EditKey(const EFI_INPUT_KEY& key) override { return Image().HexKeyDispatch(key); }

    // A disk or memory buffer whose length changed is saved padded or cut: say so once.
    void AfterPass() override
    {
        const std::optional<size_t> length = FixedLength();
        if (Image().BufferType != kindBefore_ || !length) {
            lengthWarned_ = false;
        } else if (Image().Lines.Size() == *length) {
            lengthWarned_ = false;
        } else if (!lengthWarned_) {
            HexSay(Msg::HexLengthChanged);
            lengthWarned_ = true;
        }
        // The menu functions, which take no arguments, leave through the editor's record.
        Exit = gHexEditor.EditorExit;
    }

    void Refresh() override { HexEditorRefresh(); }

    bool Modified() const override { return Image().Modified; }

private:
    HEX_BUFFER_KIND kindBefore_ = HexBufferNone; // at the start of the pass
    bool lengthWarned_ = false;
};

EFI_STATUS HexImageSetup()
{
    HEX_BUFFER_IMAGE& image = Image();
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

std::optional<START_FAILURE> HexEditorSetup(EditorConsoleOwner& console)
{
    if (const EFI_STATUS opened = console.Open(); IsError(opened))
        return START_FAILURE{opened};
    if (IsError(TitleBarSetText(FetchHiiString(Msg::HexTitle))))
        return START_FAILURE{EFI_LOAD_ERROR, Msg::HexTitleBarFailed};
    if (IsError(StatusBarSetup()))
        return START_FAILURE{EFI_LOAD_ERROR, Msg::HexStatusBarFailed};
    if (IsError(HexImageSetup()))
        return START_FAILURE{EFI_LOAD_ERROR, Msg::HexBufferImageFailed};
    gHexEditor.SelectStart = gHexEditor.SelectEnd = 1;
    ClearEditorScreen();
    Image().Redraw.All();
    return std::nullopt;
}

void HexEditorRelease()
{
    TitleBarFree();
    StatusBarFree();
    gHexEditor = {};
}

EFI_STATUS Edit(const HEX_SOURCE& source)
{
    TRY(gHexEditor.ReadSource(source));
    HexEditorRefresh();
    HexEditorLoop loop;
    return RunEditorKeyLoop(loop);
}

} // namespace

constexpr EDITOR_KEYS kHexEditorKeys = {kFunctionKeys, kControlKeys};

void HexEditorDrawTitle()
{
    const HEX_BUFFER_IMAGE& image = Image();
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

void HexEditorRefresh()
{
    HEX_REDRAW& redraw = Image().Redraw;
    if (redraw.Title)
        HexEditorDrawTitle();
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
        failure = HexEditorSetup(console);
        if (!failure)
            status = Edit(source);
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
