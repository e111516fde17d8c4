// The text editor's menu functions, which the function keys and the control keys reach.
#include "base/format.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_editor.h"
#include "shell/support/collation.h"
#include "shell/support/file_search.h"
#include "shell/support/number_text.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr size_t kLineNumberLimit = 6;
constexpr size_t kFileNameLimit = 100;
constexpr size_t kSearchLimit = 40;

constexpr Msg kHelpLines[] = {
    Msg::EditHelpTitle,    Msg::EditHelpBlank, Msg::EditHelpColumns, Msg::EditHelpRule,
    Msg::EditHelpGoToLine, Msg::EditHelpSave,  Msg::EditHelpExit,    Msg::EditHelpSearch,
    Msg::EditHelpReplace,  Msg::EditHelpCut,   Msg::EditHelpPaste,   Msg::EditHelpOpen,
    Msg::EditHelpFileType, Msg::EditHelpBlank, Msg::EditHelpLeave,   Msg::EditHelpBlank,
    Msg::EditHelpBlank,    Msg::EditHelpBlank, Msg::EditHelpBlank,   Msg::EditHelpBlank,
    Msg::EditHelpBlank,    Msg::EditHelpRule,
};

// Even an unmodified buffer is written.
EFI_STATUS SaveAs(TextBuffer& buffer, WideView name)
{
    return buffer.TextBufferSave(name, true);
}

EFI_STATUS SaveOverOtherFile(TextBuffer& buffer, WideView name)
{
    const Result<ShellFile> file = OpenFileByPathName(name, EFI_FILE_MODE_READ);
    if (!file)
        return StatusBarSetMessage(Msg::EditOpenFailed);
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*file);
    if (!info)
        return StatusBarSetMessage(Msg::EditorAccessDenied);
    if (info->Attribute & EFI_FILE_READ_ONLY)
        return StatusBarSetMessage(Msg::EditOtherReadOnly);
    const char16_t answer = TRY(PromptBarChoose(Msg::EditorOverwrite, "YNC"));
    return answer == u'Y' ? SaveAs(buffer, name) : EFI_SUCCESS;
}

EFI_STATUS TextMenuSaveFile(TextEditor& editor)
{
    TextBuffer& buffer = editor.Buffer;
    const WideString question = TRY(Allocated(SaveQuestion(buffer.FileName())));
    const WideString answer = TRY(PromptBarAsk(question, kFileNameLimit));
    const WideString name =
        TRY(Allocated(answer.IsEmpty() ? buffer.FileName().Clone() : answer.Clone()));
    if (!EditorFileNameAllowed(name))
        return StatusBarSetMessage(Msg::EditorInvalidName);
    if (NamesEqual(name.CStr(), buffer.FileName().CStr()))
        return buffer.ReadOnly() ? StatusBarSetMessage(Msg::EditorAccessDenied)
                                 : SaveAs(buffer, name);
    if (NameIsTaken(name) == EFI_NOT_FOUND)
        return SaveAs(buffer, name);
    return SaveOverOtherFile(buffer, name);
}

// Whether to go on: the file was saved, or the user let its changes go.
Result<bool> SaveBeforeLeaving(TextBuffer& buffer)
{
    if (!buffer.FileModified())
        return true;
    const char16_t answer = TRY(PromptBarChoose(Msg::EditSaveChanges, "YNC"));
    if (answer == u'Y')
        TRY(buffer.TextBufferSave(buffer.FileName()));
    return answer != u'C';
}

EFI_STATUS TextMenuExit(TextEditor& editor)
{
    const bool leave = TRY(SaveBeforeLeaving(editor.Buffer));
    editor.Exit = leave;
    return EFI_SUCCESS;
}

EFI_STATUS TextMenuGoToLine(TextEditor& editor)
{
    const WideString answer = TRY(PromptBarAsk(Msg::EditGoToLine, kLineNumberLimit));
    if (answer.IsEmpty())
        return EFI_SUCCESS;
    const uint64_t line = NumberFromText(answer);
    if (line < 1 || line > editor.Buffer.NumLines())
        return StatusBarSetMessage(Msg::EditNoSuchLine);
    editor.Buffer.TextCursorMoveTo(line - 1, 0);
    return EFI_SUCCESS;
}

Result<bool> AskFindNext()
{
    return TRY(PromptBarChoose(Msg::EditFindNext, "YN")) == u'Y';
}

// The screen shows each match before the question that follows it.
bool SearchAndShow(TextEditor& editor, WideView text, size_t offset)
{
    if (!editor.Buffer.TextSearch(text, offset))
        return false;
    editor.TextBufferDraw();
    return true;
}

EFI_STATUS TextMenuSearch(TextEditor& editor)
{
    const WideString text = TRY(PromptBarAsk(Msg::EditSearchFor, kSearchLimit));
    if (text.IsEmpty())
        return EFI_SUCCESS;
    for (size_t offset = 0;; offset = text.Length()) {
        if (!SearchAndShow(editor, text, offset))
            return StatusBarSetMessage(Msg::EditNotFound);
        if (!TRY(AskFindNext()))
            return EFI_SUCCESS;
    }
}

// The modified mark shows at once.
EFI_STATUS ReplaceAtCursor(TextEditor& editor, WideView replacement, size_t searchLength)
{
    TRY(editor.Buffer.TextReplaceAtCursor(replacement, searchLength));
    editor.TextTitleDraw();
    editor.TextCursorPlace();
    editor.TextBufferDraw();
    return EFI_SUCCESS;
}

EFI_STATUS ReplaceAll(TextEditor& editor, WideView search, WideView replacement)
{
    TRY(editor.Buffer.TextReplaceAll(search, replacement, 0));
    editor.TextBufferDraw();
    return EFI_SUCCESS;
}

EFI_STATUS TextMenuSearchReplace(TextEditor& editor)
{
    const WideString search = TRY(PromptBarAsk(Msg::EditSearchFor, kSearchLimit));
    if (search.IsEmpty())
        return EFI_SUCCESS;
    const WideString replacement = TRY(PromptBarAsk(Msg::EditReplaceWith, kSearchLimit));
    for (size_t offset = 0;;) {
        if (!SearchAndShow(editor, search, offset))
            return StatusBarSetMessage(Msg::EditNotFound);
        const char16_t answer = TRY(PromptBarChoose(Msg::EditReplace, "YNAC"));
        if (answer == u'C')
            return EFI_SUCCESS;
        if (answer != u'N' && editor.Buffer.ReadOnly())
            return StatusBarSetMessage(Msg::EditReadOnly);
        if (answer == u'A')
            return ReplaceAll(editor, search, replacement);
        // Behind what was replaced the search goes on at once, so that a match next to it is found.
        offset = search.Length();
        if (answer == u'Y') {
            TRY(ReplaceAtCursor(editor, replacement, search.Length()));
            offset = replacement.Length();
        }
        if (!TRY(AskFindNext()))
            return EFI_SUCCESS;
    }
}

EFI_STATUS TextMenuCutLine(TextEditor& editor)
{
    const EFI_STATUS status = editor.Buffer.EditCutLine(editor.Clipboard);
    return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

EFI_STATUS TextMenuPasteLine(TextEditor& editor)
{
    if (!editor.Clipboard)
        return StatusBarSetMessage(Msg::EditNothingToPaste);
    return editor.Buffer.EditPasteLine(*editor.Clipboard);
}

EFI_STATUS ReloadQuietly(TextBuffer& buffer, EFI_STATUS status)
{
    const WideString previous = buffer.FileName().Clone();
    buffer.TextBufferLoad(previous, true);
    return status;
}

// A file that cannot be opened leaves the one before it, as it was saved.
EFI_STATUS TextMenuOpenFile(TextEditor& editor)
{
    TextBuffer& buffer = editor.Buffer;
    if (buffer.FileModified()) {
        const bool goOn = TRY(SaveBeforeLeaving(buffer));
        if (!goOn)
            return EFI_SUCCESS;
        editor.TextTitleDraw();
        editor.TextCursorPlace();
    }
    WideString name;
    while (name.IsEmpty()) {
        Result<WideString> answer = PromptBarAsk(Msg::EditorOpenName, kFileNameLimit);
        if (answer.Status() == EFI_NOT_READY)
            return EFI_SUCCESS;
        if (!answer)
            return ReloadQuietly(buffer, answer.Status());
        name = std::move(*answer);
    }
    if (!EditorFileNameAllowed(name)) {
        ReloadQuietly(buffer, EFI_SUCCESS);
        return StatusBarSetMessage(Msg::EditorInvalidName);
    }
    if (IsError(buffer.TextBufferLoad(name, false))) {
        const WideString message(StatusBarMessage());
        ReloadQuietly(buffer, EFI_SUCCESS);
        StatusBarSetMessage(message);
        return EFI_LOAD_ERROR;
    }
    return EFI_SUCCESS;
}

EFI_STATUS TextMenuFileType(TextEditor& editor)
{
    TextBuffer& buffer = editor.Buffer;
    if (buffer.ReadOnly())
        return StatusBarSetMessage(Msg::EditReadOnly);
    buffer.SetFileKind(buffer.FileKind() == TitleUnicode ? TitleAscii : TitleUnicode);
    buffer.TextBufferMarkModified();
    return EFI_SUCCESS;
}

EFI_STATUS TextMenuHelp(TextEditor& editor)
{
    ShowEditorHelp(kHelpLines);
    // The help covers the title bar as well.
    editor.Buffer.Redraw.All();
    return EFI_SUCCESS;
}

using FUNCTION = EDITOR_KEYS<TextEditor>::FUNCTION;

constexpr FUNCTION kFunctionKeys[] = {
    TextMenuGoToLine, TextMenuSaveFile,  TextMenuExit,     TextMenuSearch,   TextMenuSearchReplace,
    TextMenuCutLine,  TextMenuPasteLine, TextMenuOpenFile, TextMenuFileType, TextMenuFileType,
};

} // namespace

constinit const EDITOR_KEYS<TextEditor> kTextEditorKeys = {
    .FunctionKeys = kFunctionKeys,
    .ControlKeys = ControlKeyTable<TextEditor>({
        {'E', TextMenuHelp},
        {'F', TextMenuSearch},
        {'G', TextMenuGoToLine},
        {'K', TextMenuCutLine},
        {'O', TextMenuOpenFile},
        {'Q', TextMenuExit},
        {'R', TextMenuSearchReplace},
        {'S', TextMenuSaveFile},
        {'T', TextMenuFileType},
        {'U', TextMenuPasteLine},
    }),
};

} // namespace shell::debug1
