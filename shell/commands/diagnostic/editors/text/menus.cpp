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

// Escape ends a menu function quietly.
EFI_STATUS Quietly(EFI_STATUS status)
{
    return status == EFI_NOT_READY ? EFI_SUCCESS : status;
}

EFI_STATUS SaveAs(WideView name)
{
    FileBuffer().FileModified = true;
    return TextBufferSave(name);
}

EFI_STATUS SaveOverOtherFile(WideView name)
{
    const Result<ShellFile> file = OpenFileByPathName(name, EFI_FILE_MODE_READ);
    if (!file)
        return StatusBarSetMessage(u"Open Failed");
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*file);
    if (!info)
        return StatusBarSetMessage(u"Access Denied");
    if (info->Attribute & EFI_FILE_READ_ONLY)
        return StatusBarSetMessage(u"Access Denied - Read Only");
    const char16_t answer =
        TRY(PromptBarChoose(u"File exists. Overwrite (Yes/No/Cancel) ? ", "YNC"));
    return answer == u'Y' ? SaveAs(name) : EFI_SUCCESS;
}

EFI_STATUS SaveFile()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const WideString question = TRY(Allocated(SaveQuestion(buffer.FileName)));
    const WideString answer = TRY(PromptBarAsk(question, kFileNameLimit));
    const WideString name =
        TRY(Allocated(answer.IsEmpty() ? buffer.FileName.Clone() : answer.Clone()));
    if (!EditorFileNameAllowed(name))
        return StatusBarSetMessage(u"Invalid File Name");
    if (NamesEqual(name.CStr(), buffer.FileName.CStr()))
        return buffer.ReadOnly ? StatusBarSetMessage(u"Access Denied") : SaveAs(name);
    if (NameIsTaken(name) == EFI_NOT_FOUND)
        return SaveAs(name);
    return SaveOverOtherFile(name);
}

// Whether to go on: the file was saved, or the user let its changes go.
Result<bool> SaveBeforeLeaving()
{
    if (!FileBuffer().FileModified)
        return true;
    const char16_t answer = TRY(PromptBarChoose(u"File modified. Save (Yes/No/Cancel) ? ", "YNC"));
    if (answer == u'Y')
        TRY(TextBufferSave(FileBuffer().FileName));
    return answer != u'C';
}

EFI_STATUS Exit()
{
    const bool leave = TRY(SaveBeforeLeaving());
    gTextEditor.Exit = leave;
    return EFI_SUCCESS;
}

EFI_STATUS GoToLine()
{
    const WideString answer = TRY(PromptBarAsk(u"Go To Line: ", kLineNumberLimit));
    if (answer.IsEmpty())
        return EFI_SUCCESS;
    const uint64_t line = NumberFromText(answer);
    if (line < 1 || line > FileBuffer().NumLines())
        return StatusBarSetMessage(u"No Such Line");
    TextCursorMoveTo(line, 1);
    return EFI_SUCCESS;
}

Result<bool> AskFindNext()
{
    return TRY(PromptBarChoose(u"Find Next (Yes/No) ?", "YN")) == u'Y';
}

EFI_STATUS Search()
{
    const WideString text = TRY(PromptBarAsk(u"Enter Search String: ", kSearchLimit));
    if (text.IsEmpty())
        return EFI_SUCCESS;
    for (size_t offset = 0;; offset = text.Length()) {
        gTextEditor.Snapshot();
        if (!TextSearch(text, offset))
            return StatusBarSetMessage(u"Search String Not Found");
        if (!TRY(AskFindNext()))
            return EFI_SUCCESS;
    }
}

EFI_STATUS SearchReplace()
{
    const WideString search = TRY(PromptBarAsk(u"Enter Search String: ", kSearchLimit));
    if (search.IsEmpty())
        return EFI_SUCCESS;
    const WideString replacement = TRY(PromptBarAsk(u"Replace With: ", kSearchLimit));
    for (size_t offset = 0;;) {
        gTextEditor.Snapshot();
        if (!TextSearch(search, offset))
            return StatusBarSetMessage(u"Search String Not Found");
        const char16_t answer = TRY(PromptBarChoose(u"Replace (Yes/No/All/Cancel) ?", "YNAC"));
        if (answer == u'C')
            return EFI_SUCCESS;
        if (answer != u'N' && FileBuffer().ReadOnly)
            return StatusBarSetMessage(u"Read Only File Can Not Be Modified");
        if (answer == u'A')
            return TextReplaceAll(search, replacement, 0);
        // Behind what was replaced the search goes on at once, so that a match next to it is found.
        offset = search.Length();
        if (answer == u'Y') {
            TRY(TextReplaceAtCursor(replacement, search.Length()));
            offset = replacement.Length();
        }
        if (!TRY(AskFindNext()))
            return EFI_SUCCESS;
    }
}

EFI_STATUS CutLine()
{
    const EFI_STATUS status = EditCutLine();
    return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

EFI_STATUS PasteLine()
{
    if (!gTextEditor.HasClipboard)
        return StatusBarSetMessage(u"No Line to Paste");
    return EditPasteLine();
}

EFI_STATUS ReloadQuietly(EFI_STATUS status)
{
    const WideString previous = FileBuffer().FileName.Clone();
    TextBufferLoad(previous, true);
    return status;
}

EFI_STATUS OpenFile()
{
    if (FileBuffer().FileModified) {
        const bool goOn = TRY(SaveBeforeLeaving());
        if (!goOn)
            return EFI_SUCCESS;
        TextTitleDraw();
        TextCursorPlace();
    }
    WideString name;
    while (name.IsEmpty()) {
        Result<WideString> answer = PromptBarAsk(u"File Name to Open: ", kFileNameLimit);
        if (answer.Status() == EFI_NOT_READY)
            return EFI_SUCCESS;
        if (!answer)
            return ReloadQuietly(answer.Status());
        name = std::move(*answer);
    }
    if (!EditorFileNameAllowed(name)) {
        ReloadQuietly(EFI_SUCCESS);
        return StatusBarSetMessage(u"Invalid File Name");
    }
    if (IsError(TextBufferLoad(name, false))) {
        const WideString message(StatusBarMessage());
        ReloadQuietly(EFI_SUCCESS);
        StatusBarSetMessage(message);
        return EFI_LOAD_ERROR;
    }
    return EFI_SUCCESS;
}

EFI_STATUS FileType()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    if (buffer.ReadOnly)
        return StatusBarSetMessage(u"Read Only File Can Not Be Modified");
    buffer.FileKind = buffer.FileKind == TitleUnicode ? TitleAscii : TitleUnicode;
    buffer.FileModified = true;
    return EFI_SUCCESS;
}

EFI_STATUS Help()
{
    ShowEditorHelp(kHelpLines);
    // The help covers the title bar as well.
    gTextEditor.First = true;
    return EFI_SUCCESS;
}

template <EFI_STATUS (*Function)()>
EFI_STATUS EndingQuietly()
{
    return Quietly(Function());
}

constexpr EDITOR_FUNCTION kFunctionKeys[] = {
    EndingQuietly<GoToLine>,
    EndingQuietly<SaveFile>,
    EndingQuietly<Exit>,
    EndingQuietly<Search>,
    EndingQuietly<SearchReplace>,
    CutLine,
    PasteLine,
    EndingQuietly<OpenFile>,
    FileType,
    FileType,
};

} // namespace

constinit const EDITOR_KEYS kTextEditorKeys = {
    .FunctionKeys = kFunctionKeys,
    .ControlKeys = ControlKeyTable({
        {'E', Help},
        {'F', EndingQuietly<Search>},
        {'G', EndingQuietly<GoToLine>},
        {'K', CutLine},
        {'O', EndingQuietly<OpenFile>},
        {'Q', EndingQuietly<Exit>},
        {'R', EndingQuietly<SearchReplace>},
        {'S', EndingQuietly<SaveFile>},
        {'T', FileType},
        {'U', PasteLine},
    }),
};

} // namespace shell::debug1
