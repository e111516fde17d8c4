// The functions that hexedit's function keys and control keys choose.
//
// Escape at a question ends a function without a change, but for Open File, which reads the
// source again as it does after any failure to open.
#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/hex/hex_editor.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/collation.h"
#include "shell/support/number_text.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr size_t kNameLimit = 100;

// Hexadecimal digits of the answers: offsets, sizes and block counts have 32 bits, a first
// block 64.
constexpr size_t kWordDigits = 8;
constexpr size_t kBlockNumberDigits = 16;

// Asks until something is typed; EFI_NOT_READY after Escape.
Result<WideString> AskForText(Msg question, size_t limit)
{
    for (;;) {
        Result<WideString> answer = PromptBarAsk(FetchHiiString(question), limit);
        StatusBarRequestRedraw();
        if (!answer || !answer->IsEmpty())
            return answer;
    }
}

// A hexadecimal number; asks again for what is none, or for 0 when that is refused.
Result<uint64_t> AskForNumber(Msg question, size_t limit, bool zeroAllowed = true)
{
    for (;;) {
        const WideString answer = TRY(AskForText(question, limit));
        const Result<uint64_t> number = ConvertNumberText(answer, {.Hex = true});
        if (number && (zeroAllowed || *number != 0))
            return *number;
    }
}

Result<char16_t> Choose(Msg question)
{
    Result<char16_t> choice = PromptBarChoose(FetchHiiString(question), "YNC");
    StatusBarRequestRedraw();
    return choice;
}

EFI_STATUS NeedRedraw(HexBuffer& image)
{
    image.Redraw.Rows = true;
    return EFI_SUCCESS;
}

// The 1-based offset of the cursor's byte, or 0 behind the last byte.
size_t CursorByte(const HexBuffer& image)
{
    const size_t offset = image.HexCursorOffset();
    return offset < image.Lines().Size() ? offset + 1 : 0;
}

// Before another source replaces a changed image: false when the user would rather stay.
Result<bool> MayLeaveChanges(HexEditor& editor)
{
    HexBuffer& image = editor.BufferImage;
    if (!image.Modified())
        return true;
    const Result<char16_t> choice = Choose(Msg::HexAskSaveChanges);
    if (!choice || *choice == u'C')
        return false;
    if (*choice == u'Y') {
        TRY(image.HexImageSave(image.HexCurrentSource()));
        // The next question stands below a title without the mark.
        editor.HexTitleDraw();
    }
    return true;
}

// A failed open reads the source that was there again; changes the user declined to save go.
EFI_STATUS ReadOrRestore(HexEditor& editor, const HEX_SOURCE& wanted, EFI_STATUS failure)
{
    const HEX_SOURCE previous = editor.BufferImage.HexCurrentSource();
    if (!IsError(editor.ReadSource(wanted)))
        return EFI_SUCCESS;
    editor.BufferImage.HexImageRead(previous, true);
    return failure;
}

enum class OTHER_FILE : uint8_t { None, Writable, Refused };

// The file is closed again before anything replaces it.
OTHER_FILE ExistingFile(WideView name)
{
    const Result<ShellFile> other = OpenFileByPathName(name);
    if (!other)
        return OTHER_FILE::None;
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(*other);
    const bool refused = !info || (info->Attribute & EFI_FILE_READ_ONLY) != 0;
    return refused ? OTHER_FILE::Refused : OTHER_FILE::Writable;
}

EFI_STATUS SaveFileUnder(HexBuffer& image, WideView name)
{
    const HEX_FILE_IMAGE& file = image.FileImage();
    const WideString terminated(name);
    TRY(Allocated(bool(terminated)));
    if (NamesEqual(terminated.CStr(), file.FileName.CStr())) {
        if (file.ReadOnly)
            return HexSay(Msg::EditorAccessDenied);
    } else if (const OTHER_FILE other = ExistingFile(name); other != OTHER_FILE::None) {
        if (other == OTHER_FILE::Refused)
            return HexSay(Msg::EditorAccessDenied);
        const Result<char16_t> choice = Choose(Msg::EditorOverwrite);
        if (!choice || *choice != u'Y')
            return EFI_SUCCESS;
    }
    return IsError(image.FileImageSave(name)) ? EFI_LOAD_ERROR : EFI_SUCCESS;
}

} // namespace

EFI_STATUS HexMenuGoToOffset(HexEditor& editor)
{
    HexBuffer& image = editor.BufferImage;
    const Result<WideString> answer = AskForText(Msg::HexAskOffset, kWordDigits);
    if (answer.Status() == EFI_NOT_READY)
        return EFI_SUCCESS;
    TRY(answer.Status());
    const Result<uint64_t> offset = ConvertNumberText(*answer, {.Hex = true});
    if (!offset || *offset >= image.Lines().Size())
        return HexSay(Msg::HexInvalidOffset);
    image.HexCursorMoveToOffset(*offset);
    image.Redraw.Marker = true;
    return NeedRedraw(image);
}

EFI_STATUS HexMenuSelectStart(HexEditor& editor)
{
    const size_t position = CursorByte(editor.BufferImage);
    if (position == 0 || (editor.SelectEnd != 0 && editor.SelectEnd < position))
        return HexFail(EFI_LOAD_ERROR, Msg::HexInvalidBlockStart);
    editor.SelectStart = position;
    return NeedRedraw(editor.BufferImage);
}

EFI_STATUS HexMenuSelectEnd(HexEditor& editor)
{
    const size_t position = CursorByte(editor.BufferImage);
    if (position == 0 || position < editor.SelectStart)
        return HexFail(EFI_LOAD_ERROR, Msg::HexInvalidBlockEnd);
    editor.SelectEnd = position;
    return NeedRedraw(editor.BufferImage);
}

// Deletions since the block was marked may have moved its end beyond the bytes, or before its
// start: such a block is no block.
EFI_STATUS HexMenuCut(HexEditor& editor)
{
    HexBuffer& image = editor.BufferImage;
    const size_t start = editor.SelectStart;
    const size_t end = editor.SelectEnd;
    if (start == 0 || end < start || end > image.Lines().Size())
        return HexSay(Msg::HexNoBlock);
    const size_t count = end - start + 1;
    PoolArray<uint8_t> cut = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(count)));
    TRY(image.HexImageDeleteRange(start - 1, count, cut.Span()));
    editor.ClipBoard.Buffer = std::move(cut);
    editor.SelectStart = editor.SelectEnd = 0;
    image.SetModified(true);
    return NeedRedraw(image);
}

EFI_STATUS HexMenuPaste(HexEditor& editor)
{
    const PoolArray<uint8_t>& clip = editor.ClipBoard.Buffer;
    if (clip.IsEmpty())
        return HexSay(Msg::HexNothingToPaste);
    HexBuffer& image = editor.BufferImage;
    const HEX_POSITION at = image.BufferPosition();
    const bool staysOnLine = at.Row + 1 == image.Lines().LineCount() &&
                             image.Lines().LineSize(at.Row) + clip.Size() < kHexBytesPerLine;
    TRY(image.HexImageInsertBytes(image.HexCursorOffset(), clip.Span()));
    image.SetModified(true);
    image.Redraw.LinesChanged(staysOnLine);
    return EFI_SUCCESS;
}

// A save that fails keeps the editor, so that the changes are not lost.
EFI_STATUS HexMenuExit(HexEditor& editor)
{
    if (TRY(MayLeaveChanges(editor)))
        editor.Exit = true;
    return EFI_SUCCESS;
}

EFI_STATUS HexMenuSaveBuffer(HexEditor& editor)
{
    HexBuffer& image = editor.BufferImage;
    if (image.BufferType() != HexBufferFile) {
        if (!image.Modified())
            return EFI_SUCCESS;
        const Result<char16_t> choice = Choose(Msg::HexAskSaveDangerous);
        if (!choice || *choice != u'Y')
            return EFI_SUCCESS;
        const EFI_STATUS saved = image.HexImageSave(image.HexCurrentSource());
        return IsError(saved) ? HexFail(saved, Msg::HexProblemsWriting) : saved;
    }

    const Result<WideString> answer =
        PromptBarAsk(SaveQuestion(image.FileImage().FileName), kNameLimit);
    StatusBarRequestRedraw();
    if (answer.Status() == EFI_NOT_READY)
        return EFI_SUCCESS;
    TRY(answer.Status());
    const WideView name = answer->IsEmpty() ? image.FileImage().FileName.View() : answer->View();
    if (!EditorFileNameAllowed(name))
        return HexSay(Msg::EditorInvalidName);
    return SaveFileUnder(image, name);
}

EFI_STATUS HexMenuOpenFile(HexEditor& editor)
{
    HexBuffer& image = editor.BufferImage;
    if (!TRY(MayLeaveChanges(editor)))
        return EFI_SUCCESS;
    const HEX_SOURCE previous = image.HexCurrentSource();
    const Result<WideString> name = AskForText(Msg::EditorOpenName, kNameLimit);
    if (!name) {
        const EFI_STATUS restored = image.HexImageRead(previous, true);
        return name.Status() == EFI_NOT_READY ? restored : name.Status();
    }
    if (!EditorFileNameAllowed(*name)) {
        image.HexImageRead(previous, true);
        return HexSay(Msg::EditorInvalidName);
    }
    return ReadOrRestore(editor, {HexBufferFile, *name}, EFI_LOAD_ERROR);
}

EFI_STATUS HexMenuOpenDisk(HexEditor& editor)
{
    if (!TRY(MayLeaveChanges(editor)))
        return EFI_SUCCESS;
    Result<WideString> device = AskForText(Msg::HexAskDevice, kNameLimit);
    Result<uint64_t> first = EFI_NOT_READY;
    Result<uint64_t> count = EFI_NOT_READY;
    if (device)
        first = AskForNumber(Msg::HexAskFirstBlock, kBlockNumberDigits);
    if (first)
        count = AskForNumber(Msg::HexAskBlockCount, kWordDigits, false);
    if (count.Status() == EFI_NOT_READY)
        return EFI_SUCCESS;
    TRY(count);
    return ReadOrRestore(editor, {HexBufferDisk, *device, *first, *count}, EFI_NOT_FOUND);
}

EFI_STATUS HexMenuOpenMemory(HexEditor& editor)
{
    if (!TRY(MayLeaveChanges(editor)))
        return EFI_SUCCESS;
    const Result<uint64_t> offset = AskForNumber(Msg::HexAskMemoryOffset, kWordDigits);
    Result<uint64_t> size = EFI_NOT_READY;
    if (offset)
        size = AskForNumber(Msg::HexAskMemorySize, kWordDigits, false);
    if (size.Status() == EFI_NOT_READY)
        return EFI_SUCCESS;
    TRY(size);
    if (!MemoryRangeAllowed(*offset, *size))
        return HexFail(EFI_LOAD_ERROR, Msg::HexInvalidParameter);
    const EFI_STATUS status =
        ReadOrRestore(editor, {HexBufferMemory, {}, *offset, *size}, EFI_NOT_FOUND);
    return IsError(status) ? HexFail(status, Msg::HexReadDeviceError) : status;
}

EFI_STATUS HexMenuHelp(HexEditor& editor)
{
    constexpr Msg kLines[] = {
        Msg::HexHelpTitle,    Msg::HexHelpBlank,       Msg::HexHelpColumns,
        Msg::HexHelpRule,     Msg::HexHelpGoToOffset,  Msg::HexHelpSave,
        Msg::HexHelpExit,     Msg::HexHelpSelectStart, Msg::HexHelpSelectEnd,
        Msg::HexHelpCut,      Msg::HexHelpPaste,       Msg::HexHelpOpenFile,
        Msg::HexHelpOpenDisk, Msg::HexHelpOpenMemory,  Msg::HexHelpBlank,
        Msg::HexHelpLeave,    Msg::HexHelpBlank,       Msg::HexHelpBlank,
        Msg::HexHelpBlank,    Msg::HexHelpBlank,       Msg::HexHelpBlank,
        Msg::HexHelpBlank,    Msg::HexHelpRule,
    };
    ShowEditorHelp(kLines);
    // The help covered the bars as well.
    HEX_REDRAW& redraw = editor.BufferImage.Redraw;
    redraw.All();
    redraw.Line = false;
    return EFI_SUCCESS;
}

namespace {

using FUNCTION = EDITOR_KEYS<HexEditor>::FUNCTION;

constexpr FUNCTION kFunctionKeys[] = {
    HexMenuGoToOffset, HexMenuSaveBuffer, HexMenuExit,     HexMenuSelectStart, HexMenuSelectEnd,
    HexMenuCut,        HexMenuPaste,      HexMenuOpenFile, HexMenuOpenDisk,    HexMenuOpenMemory,
};

} // namespace

// A serial terminal sends Tab as Ctrl-I and Enter as Ctrl-M, so there they open a disk or memory.
constinit const EDITOR_KEYS<HexEditor> kHexEditorKeys = {
    .FunctionKeys = kFunctionKeys,
    .ControlKeys = ControlKeyTable<HexEditor>({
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
    }),
};

} // namespace shell::debug1
