// The editing and movement keys: hexadecimal digits, Backspace, Delete, arrows, Home, End, pages.
//
// There is no insert mode: a digit shifts into the byte under the cursor from the right, and only
// at the very end does it add a byte. Nothing here heeds a read-only file; saving refuses it.
#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {
namespace {

EFI_STATUS UnknownCommand()
{
    return HexSay(Msg::EditorUnknownCommand);
}

using HEX_KEY_FUNCTION = EFI_STATUS (HEX_BUFFER_IMAGE::*)();

// 0 to 15, or -1 for what is no hexadecimal digit.
int HexDigitValue(char16_t character)
{
    return CharIsHexDigit(character) ? HexCharToValue(character) : -1;
}

} // namespace

size_t HEX_BUFFER_IMAGE::SizeOf(size_t line) const
{
    return Lines.LineSize(line);
}

// To `line`, keeping the byte and digit, or to the line's end when it is shorter.
void HEX_BUFFER_IMAGE::MoveToLine(size_t line)
{
    if (SizeOf(line) <= BufferPosition.Column)
        HexCursorMoveTo(line, SizeOf(line), true);
    else
        HexCursorMoveTo(line, BufferPosition.Column, HighBits);
}

EFI_STATUS HEX_BUFFER_IMAGE::HexCursorUp()
{
    if (BufferPosition.Row > 0)
        HexCursorMoveTo(BufferPosition.Row - 1, BufferPosition.Column, HighBits);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexCursorDown()
{
    if (BufferPosition.Row + 1 < Lines.LineCount())
        MoveToLine(BufferPosition.Row + 1);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexCursorRight()
{
    const HEX_POSITION at = BufferPosition;
    if (at.Column >= SizeOf(at.Row))
        return EFI_SUCCESS;
    if (at.Column + 1 < kHexBytesPerLine)
        HexCursorMoveTo(at.Row, at.Column + 1, true);
    else if (at.Row + 1 < Lines.LineCount())
        HexCursorMoveTo(at.Row + 1, 0, true);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexCursorLeft()
{
    const HEX_POSITION at = BufferPosition;
    // Every line but the last is full.
    if (at.Column > 0)
        HexCursorMoveTo(at.Row, at.Column - 1, true);
    else if (at.Row > 0)
        HexCursorMoveTo(at.Row - 1, kHexBytesPerLine - 1, true);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexPageDown()
{
    MoveToLine(std::min(BufferPosition.Row + TextRowCount(), Lines.LineCount() - 1));
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexPageUp()
{
    const size_t row = BufferPosition.Row;
    HexCursorMoveTo(row >= TextRowCount() ? row - TextRowCount() : 0, BufferPosition.Column,
                    HighBits);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexLineStart()
{
    HexCursorMoveTo(BufferPosition.Row, 0, true);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexLineEnd()
{
    Redraw.Marker = true;
    const size_t size = SizeOf(BufferPosition.Row);
    if (size == kHexBytesPerLine)
        HexCursorMoveTo(BufferPosition.Row, size - 1, false);
    else
        HexCursorMoveTo(BufferPosition.Row, size, true);
    return EFI_SUCCESS;
}

// A change on the last line moves nothing below it.
void HEX_BUFFER_IMAGE::RefreshAfterRemoval(bool onlyThisLine)
{
    Redraw.LinesChanged(onlyThisLine);
    SetModified(true);
}

EFI_STATUS HEX_BUFFER_IMAGE::HexBackspace()
{
    const HEX_POSITION at = BufferPosition;
    if (at.Row == 0 && at.Column == 0)
        return EFI_SUCCESS;
    TRY(HexImageDeleteRange(HexCursorOffset() - 1, 1));
    RefreshAfterRemoval(at.Row + 1 == Lines.LineCount() && at.Column > 0);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexDeleteKey()
{
    const HEX_POSITION at = BufferPosition;
    if (at.Column >= SizeOf(at.Row))
        return EFI_SUCCESS;
    TRY(HexImageDeleteRange(HexCursorOffset(), 1));
    RefreshAfterRemoval(at.Row + 1 == Lines.LineCount());
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexTypeDigit(char16_t character)
{
    const int digit = HexDigitValue(character);
    if (digit < 0)
        return EFI_SUCCESS;
    const HEX_POSITION at = BufferPosition;
    Redraw.Line = true;
    if (at.Row + 1 == Lines.LineCount() && at.Column == SizeOf(at.Row)) {
        TRY(Allocated(Lines.AppendByte(static_cast<uint8_t>(digit))));
        HexCursorMoveTo(at.Row, at.Column, false);
    } else {
        uint8_t& byte = Lines.At(HexCursorOffset());
        byte = static_cast<uint8_t>(byte << 4 | digit);
        if (HighBits) {
            HexCursorMoveTo(at.Row, at.Column, false);
        } else if (at.Column + 1 < kHexBytesPerLine) {
            HexCursorMoveTo(at.Row, at.Column + 1, true);
        } else {
            Lines.AppendEmptyLine();
            Redraw.Rows = true;
            HexCursorMoveTo(at.Row + 1, 0, true);
        }
    }
    SetModified(true);
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexCharacterKey(char16_t character)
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

namespace {

// Insert has no work here.
constexpr auto kMovementKeys = ScanKeyTable<HEX_KEY_FUNCTION>({
    {SCAN_UP, &HEX_BUFFER_IMAGE::HexCursorUp},
    {SCAN_DOWN, &HEX_BUFFER_IMAGE::HexCursorDown},
    {SCAN_RIGHT, &HEX_BUFFER_IMAGE::HexCursorRight},
    {SCAN_LEFT, &HEX_BUFFER_IMAGE::HexCursorLeft},
    {SCAN_HOME, &HEX_BUFFER_IMAGE::HexLineStart},
    {SCAN_END, &HEX_BUFFER_IMAGE::HexLineEnd},
    {SCAN_DELETE, &HEX_BUFFER_IMAGE::HexDeleteKey},
    {SCAN_PAGE_UP, &HEX_BUFFER_IMAGE::HexPageUp},
    {SCAN_PAGE_DOWN, &HEX_BUFFER_IMAGE::HexPageDown},
});

} // namespace

EFI_STATUS HEX_BUFFER_IMAGE::HexKeyDispatch(const EFI_INPUT_KEY& key)
{
    if (key.ScanCode == 0)
        return HexCharacterKey(key.UnicodeChar);
    if (const HEX_KEY_FUNCTION movement = ScanKeyFunction(kMovementKeys, key.ScanCode))
        return (this->*movement)();
    return UnknownCommand();
}

} // namespace shell::debug1
