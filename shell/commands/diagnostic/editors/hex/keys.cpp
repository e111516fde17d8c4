// The editing and movement keys: hexadecimal digits, Backspace, Delete, arrows, Home, End, pages.
//
// There is no insert mode: a digit shifts into the byte under the cursor from the right, and only
// at the very end does it add a byte. Nothing here heeds a read-only file; saving refuses it.
#include "shell/commands/diagnostic/editors/hex/keys.h"

#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {
namespace {

HEX_POSITION& At()
{
    return Image().BufferPosition;
}

size_t LineCount()
{
    return Image().Lines.LineCount();
}

size_t SizeOf(size_t line)
{
    return Image().Lines.LineSize(line);
}

EFI_STATUS UnknownCommand()
{
    return HexSay(Msg::HexUnknownCommand);
}

// To `line`, keeping the byte and digit, or to the line's end when it is shorter.
void MoveToLine(size_t line)
{
    if (SizeOf(line) < At().Column)
        HexCursorMoveTo(line, SizeOf(line) + 1, true);
    else
        HexCursorMoveTo(line, At().Column, Image().HighBits);
}

EFI_STATUS HexCursorUp()
{
    if (At().Row > 1)
        HexCursorMoveTo(At().Row - 1, At().Column, Image().HighBits);
    return EFI_SUCCESS;
}

EFI_STATUS HexCursorDown()
{
    if (At().Row < LineCount())
        MoveToLine(At().Row + 1);
    return EFI_SUCCESS;
}

EFI_STATUS HexCursorRight()
{
    const HEX_POSITION at = At();
    if (at.Column > SizeOf(at.Row))
        return EFI_SUCCESS;
    if (at.Column < kHexBytesPerLine)
        HexCursorMoveTo(at.Row, at.Column + 1, true);
    else if (at.Row < LineCount())
        HexCursorMoveTo(at.Row + 1, 1, true);
    return EFI_SUCCESS;
}

EFI_STATUS HexCursorLeft()
{
    const HEX_POSITION at = At();
    if (at.Column > 1)
        HexCursorMoveTo(at.Row, at.Column - 1, true);
    else if (at.Row > 1)
        HexCursorMoveTo(at.Row - 1, SizeOf(at.Row - 1), true);
    return EFI_SUCCESS;
}

EFI_STATUS HexPageDown()
{
    MoveToLine(std::min(At().Row + TextRowCount(), LineCount()));
    return EFI_SUCCESS;
}

EFI_STATUS HexPageUp()
{
    const size_t line = At().Row > TextRowCount() ? At().Row - TextRowCount() : 1;
    HexCursorMoveTo(line, At().Column, Image().HighBits);
    return EFI_SUCCESS;
}

EFI_STATUS HexLineStart()
{
    HexCursorMoveTo(At().Row, 1, true);
    return EFI_SUCCESS;
}

EFI_STATUS HexLineEnd()
{
    gHexEditor.Redraw.Marker = true;
    const size_t size = SizeOf(At().Row);
    if (size == kHexBytesPerLine)
        HexCursorMoveTo(At().Row, size, false);
    else
        HexCursorMoveTo(At().Row, size + 1, true);
    return EFI_SUCCESS;
}

// A change on the last line moves nothing below it.
void RefreshAfterRemoval(bool onlyThisLine)
{
    gHexEditor.Redraw.LinesChanged(onlyThisLine);
    HexSetModified(true);
}

EFI_STATUS HexBackspace()
{
    const HEX_POSITION at = At();
    if (at.Row == 1 && at.Column == 1)
        return EFI_SUCCESS;
    TRY(HexImageDeleteRange(HexCursorOffset() - 1, 1));
    RefreshAfterRemoval(at.Row == LineCount() && at.Column > 1);
    return EFI_SUCCESS;
}

EFI_STATUS HexDeleteKey()
{
    const HEX_POSITION at = At();
    if (at.Column > SizeOf(at.Row))
        return EFI_SUCCESS;
    TRY(HexImageDeleteRange(HexCursorOffset(), 1));
    RefreshAfterRemoval(at.Row == LineCount());
    return EFI_SUCCESS;
}

EFI_STATUS HexTypeDigit(char16_t character)
{
    const int digit = HexDigitValue(character);
    if (digit < 0)
        return EFI_SUCCESS;
    HEX_BUFFER_IMAGE& image = Image();
    const HEX_POSITION at = At();
    gHexEditor.Redraw.Line = true;
    if (at.Row == LineCount() && at.Column == SizeOf(at.Row) + 1) {
        TRY(Allocated(image.Lines.AppendByte(static_cast<uint8_t>(digit))));
        HexCursorMoveTo(at.Row, at.Column, false);
    } else {
        uint8_t& byte = image.Lines.At(HexCursorOffset());
        byte = static_cast<uint8_t>(byte << 4 | digit);
        if (image.HighBits) {
            HexCursorMoveTo(at.Row, at.Column, false);
        } else if (at.Column < kHexBytesPerLine) {
            HexCursorMoveTo(at.Row, at.Column + 1, true);
        } else {
            image.Lines.AppendEmptyLine();
            gHexEditor.Redraw.Rows = true;
            HexCursorMoveTo(at.Row + 1, 1, true);
        }
    }
    HexSetModified(true);
    return EFI_SUCCESS;
}

EFI_STATUS HexCharacterKey(char16_t character)
{
    switch (character) {
    case u'\b':
        return HexBackspace();
    case 0:
    case u'\t':
    case u'\n':
    case u'\r':
        return EFI_SUCCESS;
    default:
        return CharIsTypedAscii(character) ? HexTypeDigit(character) : UnknownCommand();
    }
}

// Insert has no work here.
constexpr auto kMovementKeys = ScanKeyTable<EDITOR_FUNCTION>({
    {SCAN_UP, HexCursorUp},
    {SCAN_DOWN, HexCursorDown},
    {SCAN_RIGHT, HexCursorRight},
    {SCAN_LEFT, HexCursorLeft},
    {SCAN_HOME, HexLineStart},
    {SCAN_END, HexLineEnd},
    {SCAN_DELETE, HexDeleteKey},
    {SCAN_PAGE_UP, HexPageUp},
    {SCAN_PAGE_DOWN, HexPageDown},
});

} // namespace

int HexDigitValue(char16_t character)
{
    return CharIsHexDigit(character) ? HexCharToValue(character) : -1;
}

EFI_STATUS HexKeyDispatch(const EFI_INPUT_KEY& key)
{
    if (key.ScanCode == 0)
        return HexCharacterKey(key.UnicodeChar);
    if (const EDITOR_FUNCTION movement = ScanKeyFunction(kMovementKeys, key.ScanCode))
        return movement();
    return UnknownCommand();
}

} // namespace shell::debug1
