#include "shell/commands/diagnostic/editors/common/bars.h"

#include <algorithm>

#include "base/dxe/event.h"
#include "base/format.h"
#include "base/scope.h"
#include "shell/commands/diagnostic/editors/common/screen.h"

namespace shell::debug1 {
namespace {

constexpr size_t kShortNameLength = 20;
constexpr size_t kReadOnlyField = 11;
constexpr size_t kCutNameLength = 17;
constexpr size_t kNameField = kShortNameLength + 3;
constexpr size_t kModeFieldFromRight = 21;
constexpr size_t kSaveQuestionLength = 49;
constexpr size_t kSaveQuestionKept = 46;

// A key with a modifier: the valid bit together with any other.
constexpr uint32_t kPlainShiftState = EFI_SHIFT_STATE_VALID;

constinit WideString gTitle;
constinit WideString gMessage;
constinit bool gMessageChanged = false;
constinit bool gRedrawRequested = false;

// The bar's text is cut where it would reach the last column, so that no bar makes the screen
// wrap or scroll.
void WriteBarText(size_t column, WideView text)
{
    const size_t room = gEditorScreen.Columns - 1 - std::min(column, gEditorScreen.Columns - 1);
    WriteAt(column, gEditorScreen.Rows - 1, text.substr(0, room));
}

WideView LastElement(WideView name)
{
    const size_t separator = name.find_last_of(u'\\');
    return separator == WideView::npos ? name : name.substr(separator + 1);
}

WideString TitleText(const TITLE& title)
{
    WideString text;
    if (!gTitle.IsEmpty())
        AppendFormat(text, u"%s ", gTitle.CStr());
    if (!title.FileName)
        return text;

    const WideView name = LastElement(ViewOf(title.FileName));
    if (name.size() <= kShortNameLength)
        text.Append(name).Append(u' ', kNameField - name.size());
    else
        text.Append(name.substr(0, kCutNameLength)).Append(FetchHiiString(Msg::EditorNameCut));
    switch (title.Kind) {
    case TitleAscii:
    case TitleUnicode:
        text.Append(FetchHiiString(title.Kind == TitleAscii ? Msg::EditorTitleAscii
                                                            : Msg::EditorTitleUnicode));
        if (title.ReadOnly)
            text.Append(FetchHiiString(Msg::EditorTitleReadOnly));
        else
            text.Append(u' ', kReadOnlyField);
        break;
    case TitleDisk:
    case TitleMemory:
        AppendFormat(text, FetchHiiString(Msg::EditorTitleRange), title.Offset, title.Size);
        break;
    default:
        break;
    }
    if (title.Modified)
        text.Append(FetchHiiString(Msg::EditorTitleModified));
    return text;
}

// The answer's field lies behind the question; a longer answer shows its end.
void EchoAnswer(size_t questionLength, WideView answer)
{
    const size_t row = gEditorScreen.Rows - 1;
    const size_t field =
        gEditorScreen.Columns - 1 - std::min(questionLength, gEditorScreen.Columns - 1);
    const WideView shown = answer.substr(answer.size() - std::min(answer.size(), field));
    ShowCursor(false);
    WriteAt(questionLength, row, shown);
    if (questionLength + shown.size() < gEditorScreen.Columns - 1)
        WriteText(u" ");
    ShowCursor(true);
    PlaceCursor(std::min(questionLength + shown.size(), gEditorScreen.Columns - 1), row);
}

EFI_KEY_DATA NextKey()
{
    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL& keys = *gEditorScreen.Keys;
    for (;;) {
        const Result<size_t> index = WaitForAny({keys.WaitForKeyEx});
        EFI_KEY_DATA key = {};
        if (index && *index == 0 && !IsError(keys.ReadKeyStrokeEx(&keys, &key)))
            return key;
    }
}

// Reads the answer into `answer`: false after Escape.
bool ReadAnswer(WideString& answer, size_t limit, size_t questionLength, bool silent)
{
    for (;;) {
        const EFI_KEY_DATA key = NextKey();
        const char16_t character = key.Key.UnicodeChar;
        if (key.KeyState.KeyShiftState > kPlainShiftState)
            continue;
        if (key.Key.ScanCode == SCAN_ESC)
            return false;
        if (character == CHAR_LINEFEED || character == CHAR_CARRIAGE_RETURN)
            return true;
        if (character == CHAR_BACKSPACE && !answer.IsEmpty()) {
            answer.Truncate(answer.Length() - 1);
            if (!silent)
                EchoAnswer(questionLength, answer);
        } else if (CharIsTypedAscii(character) && answer.Length() < limit) {
            answer.Append(character);
            if (silent)
                return true;
            EchoAnswer(questionLength, answer);
        }
    }
}

} // namespace

EFI_STATUS TitleBarSetText(WideView title)
{
    WideString text(title);
    TRY(Allocated(static_cast<bool>(text)));
    gTitle = std::move(text);
    return EFI_SUCCESS;
}

void TitleBarFree()
{
    gTitle = {};
}

void TitleBarDraw(const TITLE& title)
{
    const size_t saved = CurrentAttribute();
    SetAttribute(InverseOf(saved));
    EditorBlankRow(1);
    const WideString text = TitleText(title);
    WriteAt(0, 0, text.View().substr(0, gEditorScreen.Columns - 1));
    SetAttribute(saved);
}

EFI_STATUS StatusBarSetup()
{
    gRedrawRequested = true;
    return StatusBarSetMessage(u"");
}

void StatusBarFree()
{
    gMessage = {};
}

EFI_STATUS StatusBarSetMessage(WideView message)
{
    gMessageChanged = true;
    WideString text(message);
    TRY(Allocated(static_cast<bool>(text)));
    gMessage = std::move(text);
    return EFI_SUCCESS;
}

EFI_STATUS StatusBarSetMessage(Msg message)
{
    return StatusBarSetMessage(FetchHiiString(message));
}

WideView StatusBarMessage()
{
    return gMessage;
}

// A message that was drawn goes now, so that whatever happens next can tell whether it has one.
void StatusBarRequestRedraw()
{
    gRedrawRequested = true;
    if (!gMessageChanged)
        gMessage.Truncate(0);
}

bool StatusBarRedrawRequested()
{
    return gRedrawRequested;
}

void StatusBarDraw(size_t row, size_t column, bool insertMode)
{
    if (!gMessageChanged) {
        if (!gRedrawRequested)
            return;
        StatusBarSetMessage(u"");
    }

    ShowCursor(false);
    const size_t saved = CurrentAttribute();
    SetAttribute(InverseOf(saved));
    EditorBlankRow(gEditorScreen.Rows);
    const WideString position = row == kNoPosition || column == kNoPosition
                                    ? Format(u"  %s", gMessage.CStr())
                                    : Format(u" %d,%d       %s", row, column, gMessage.CStr());
    WriteBarText(0, position);
    const size_t modeColumn =
        gEditorScreen.Columns - std::min(gEditorScreen.Columns, kModeFieldFromRight);
    WriteBarText(modeColumn,
                 FetchHiiString(insertMode ? Msg::EditorInsertMode : Msg::EditorOverwriteMode));
    SetAttribute(saved);
    ShowCursor(true);
    gRedrawRequested = false;
    gMessageChanged = false;
}

Result<WideString> PromptBarAsk(WideView question, size_t limit)
{
    WideString answer;
    const WideString shownQuestion = Concat(question, u" ");
    TRY(Allocated(shownQuestion && answer.Reserve(limit)));

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console = EditorConsole();
    const size_t column = static_cast<size_t>(console.Mode->CursorColumn);
    const size_t row = static_cast<size_t>(console.Mode->CursorRow);
    const size_t attribute = CurrentAttribute();
    const auto restore = [&] {
        SetAttribute(attribute);
        PlaceCursor(column, row);
    };
    Deferred restoreAtEnd(restore);

    SetAttribute(InverseOf(attribute));
    EditorBlankRow(gEditorScreen.Rows);
    WriteBarText(0, shownQuestion);
    const bool silent = question.find(u"Yes/No") != WideView::npos;
    if (silent)
        restore();
    StatusBarRequestRedraw();
    if (!ReadAnswer(answer, limit, shownQuestion.Length(), silent))
        return EFI_NOT_READY;
    return answer;
}

Result<char16_t> PromptBarChoose(WideView question, NarrowView letters)
{
    for (;;) {
        const WideString answer = TRY(PromptBarAsk(question, 1));
        const char16_t letter = answer.IsEmpty() ? 0 : CharToUpper(answer[0]);
        if (letter != 0 && letters.find(static_cast<char>(letter)) != NarrowView::npos)
            return letter;
    }
}

Result<WideString> PromptBarAsk(Msg question, size_t limit)
{
    return PromptBarAsk(FetchHiiString(question), limit);
}

Result<char16_t> PromptBarChoose(Msg question, NarrowView letters)
{
    return PromptBarChoose(FetchHiiString(question), letters);
}

WideString SaveQuestion(WideView fileName)
{
    WideString question =
        Format(FetchHiiString(Msg::EditorSaveQuestion), WideString(fileName).CStr());
    if (question.Length() > kSaveQuestionLength) {
        question.Truncate(kSaveQuestionKept);
        question.Append(FetchHiiString(Msg::EditorSaveQuestionCut));
    }
    return question;
}

} // namespace shell::debug1
