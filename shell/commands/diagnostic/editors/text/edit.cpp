// edit: a full-screen text editor for one file.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_editor.h"

namespace shell::debug1 {
namespace {

// A shell without a current directory starts in the root of the first mapping on its path.
void ChooseDirectoryFromPath()
{
    if (CurrentDirectoryOf() || !gShellProtocol)
        return;
    for (WideView path = ViewOf(ReadShellVariable(u"path")); !path.empty();) {
        // The last entry has no semicolon behind it, so a failed find is cut to the rest of the
        // path.
        const size_t end = std::min(path.find(u';'), path.size());
        const WideString root = Concat(MappingOf(path.substr(0, end)), u"\\");
        // A length of 1 is the backslash alone: the entry names no mapping and the next one is
        // tried.
        if (root.Length() > 1) {
            gShellProtocol->SetCurDir(nullptr, root.CStr());
            return;
        }
        // Steps over the semicolon too, but not past the end. With "a;bc" the first pass removes 2
        // characters and the second removes min(3, 2), which empties the path and ends the loop.
        path.remove_prefix(std::min(end + 1, path.size()));
    }
}

// One run of the editor: the console and the bars, each given back at the end.
class TextEditorRun {
public:
    TextEditorRun() = default;
    TextEditorRun(const TextEditorRun&) = delete;
    // Runs before console_ is destroyed, so the bars go first and the console last. It also runs
    // when Start stopped halfway, so both calls must cope with a bar that was not set up.
    ~TextEditorRun()
    {
        TitleBarFree();
        StatusBarFree();
    }

    EFI_STATUS Start(TextEditor& editor)
    {
        TRY(console_.Open());
        if (IsError(TitleBarSetText(FetchHiiString(Msg::EditTitle))))
            return Failed(Msg::EditTitleBarFailed);
        if (IsError(StatusBarSetup()))
            return Failed(Msg::EditStatusBarFailed);
        if (IsError(editor.Buffer.TextBufferSetup()))
            return Failed(Msg::EditFileBufferFailed);
        ClearEditorScreen();
        return EFI_SUCCESS;
    }

private:
    static EFI_STATUS Failed(Msg message)
    {
        Print(message);
        return EFI_LOAD_ERROR;
    }

    EditorConsoleOwner console_;
};

// The editor's status, and the message that the status bar showed last.
EFI_STATUS RunEditor(const char16_t* name, WideString& message, bool& started)
{
    // Declared before the editor, so that the editor and its buffer are destroyed while the
    // console is still held.
    TextEditorRun run;
    TextEditor editor;
    TRY(run.Start(editor));
    // From here on a failure is the editor's own; before it, Edit reports that the editor did not
    // start, whatever the status.
    started = true;
    editor.Snapshot();
    TextBuffer& buffer = editor.Buffer;
    if (name)
        TRY(buffer.TextBufferSetFileName(ViewOf(name)));
    const WideString fileName = TRY(Allocated(buffer.FileName().Clone()));
    EFI_STATUS status = buffer.TextBufferLoad(fileName, false);
    if (!IsError(status)) {
        editor.Refresh();
        status = RunEditorKeyLoop(editor);
    }
    // Copied now because the run's destructor calls StatusBarFree on return, while Edit prints the
    // message after that.
    message = WideString(StatusBarMessage());
    return status;
}

EFI_STATUS Edit(const Call& call)
{
    const char16_t* name = call.Operand(0);
    if (name && !EditorFileNameAllowed(ViewOf(name)))
        return call.InvalidArgument(name);
    ChooseDirectoryFromPath();

    WideString message;
    bool started = false;
    const EFI_STATUS status = RunEditor(name, message, started);
    if (!started) {
        Print(Msg::EditNotStarted);
        return EFI_UNSUPPORTED;
    }
    // Running out of memory gets its own text, but the command's status is the same
    // EFI_UNSUPPORTED as for the other failures here.
    if (status == EFI_OUT_OF_RESOURCES) {
        call.OutOfMemory();
        return EFI_UNSUPPORTED;
    }
    if (IsError(status)) {
        if (message.IsEmpty())
            Print(Msg::EditUnknownError);
        else
            Print(Msg::EditFailed, message);
        return EFI_UNSUPPORTED;
    }
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kEdit = {
    .Name = u"edit",
    .Help = Msg::EditHelp,
    .MostOperands = 1,
    .Run = Edit,
};

void TextEditor::MouseInput(const EFI_SIMPLE_POINTER_STATE& state)
{
    // Movement is applied before the click, so a click that arrives with it lands on the marker's
    // new cell.
    if (state.RelativeMovementX != 0 || state.RelativeMovementY != 0) {
        Buffer.MouseMoveBy(pointer_.Columns(state.RelativeMovementX),
                           pointer_.Rows(state.RelativeMovementY));
        mouseHandled_ = true;
    }
    if (state.LeftButton) {
        Buffer.MouseClick();
        mouseHandled_ = true;
    }
    // Added to the flag rather than assigned, so a request that MouseMarkerDraw has not yet taken
    // is kept.
    Buffer.Redraw.Mouse |= mouseHandled_;
}

} // namespace shell::debug1
