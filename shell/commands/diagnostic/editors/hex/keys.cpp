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

using HEX_KEY_FUNCTION = EFI_STATUS (HexBuffer::*)();

// 0 to 15, or -1 for what is no hexadecimal digit.
int HexDigitValue(char16_t character)
{
    return CharIsHexDigit(character) ? HexCharToValue(character) : -1;
}

} // namespace

size_t HexBuffer::SizeOf(size_t line) const
{
    return lines_.LineSize(line);
}

// To `line`, keeping the byte and digit, or to the line's end when it is shorter.
void HexBuffer::MoveToLine(size_t line)
{
    if (SizeOf(line) <= bufferPosition_.Column)
        HexCursorMoveTo(line, SizeOf(line), true);
    else
        HexCursorMoveTo(line, bufferPosition_.Column, highBits_);
}

EFI_STATUS HexBuffer::HexCursorUp()
{
    if (bufferPosition_.Row > 0)
        HexCursorMoveTo(bufferPosition_.Row - 1, bufferPosition_.Column, highBits_);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexCursorDown()
{
    if (bufferPosition_.Row + 1 < lines_.LineCount())
        MoveToLine(bufferPosition_.Row + 1);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexCursorRight()
{
    const HEX_POSITION at = bufferPosition_;
    if (at.Column >= SizeOf(at.Row))
        return EFI_SUCCESS;
    if (at.Column + 1 < kHexBytesPerLine)
        HexCursorMoveTo(at.Row, at.Column + 1, true);
    else if (at.Row + 1 < lines_.LineCount())
        HexCursorMoveTo(at.Row + 1, 0, true);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexCursorLeft()
{
    const HEX_POSITION at = bufferPosition_;
    // Every line but the last is full.
    if (at.Column > 0)
        HexCursorMoveTo(at.Row, at.Column - 1, true);
    else if (at.Row > 0)
        HexCursorMoveTo(at.Row - 1, kHexBytesPerLine - 1, true);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexPageDown()
{
    MoveToLine(std::min(bufferPosition_.Row + TextRowCount(), lines_.LineCount() - 1));
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexPageUp()
{
    const size_t row = bufferPosition_.Row;
    HexCursorMoveTo(row >= TextRowCount() ? row - TextRowCount() : 0, bufferPosition_.Column,
                    highBits_);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexLineStart()
{
    HexCursorMoveTo(bufferPosition_.Row, 0, true);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexLineEnd()
{
    Redraw.Marker = true;
    const size_t size = SizeOf(bufferPosition_.Row);
    if (size == kHexBytesPerLine)
        HexCursorMoveTo(bufferPosition_.Row, size - 1, false);
    else
        HexCursorMoveTo(bufferPosition_.Row, size, true);
    return EFI_SUCCESS;
}

// A change on the last line moves nothing below it.
void HexBuffer::RefreshAfterRemoval(bool onlyThisLine)
{
    Redraw.LinesChanged(onlyThisLine);
    SetModified(true);
}

EFI_STATUS HexBuffer::HexBackspace()
{
    const HEX_POSITION at = bufferPosition_;
    if (at.Row == 0 && at.Column == 0)
        return EFI_SUCCESS;
    TRY(HexImageDeleteRange(HexCursorOffset() - 1, 1));
    RefreshAfterRemoval(at.Row + 1 == lines_.LineCount() && at.Column > 0);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexDeleteKey()
{
    const HEX_POSITION at = bufferPosition_;
    if (at.Column >= SizeOf(at.Row))
        return EFI_SUCCESS;
    TRY(HexImageDeleteRange(HexCursorOffset(), 1));
    RefreshAfterRemoval(at.Row + 1 == lines_.LineCount());
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexTypeDigit(char16_t character)
{
    const int digit = HexDigitValue(character);
    if (digit < 0)
        return EFI_SUCCESS;
    const HEX_POSITION at = bufferPosition_;
    Redraw.Line = true;
    if (at.Row + 1 == lines_.LineCount() && at.Column == SizeOf(at.Row)) {
        TRY(Allocated(lines_.AppendByte(static_cast<uint8_t>(digit))));
        HexCursorMoveTo(at.Row, at.Column, false);
    } else {
        uint8_t& byte = lines_.At(HexCursorOffset());
        byte = static_cast<uint8_t>(byte << 4 | digit);
        if (highBits_) {
            HexCursorMoveTo(at.Row, at.Column, false);
        } else if (at.Column + 1 < kHexBytesPerLine) {
            HexCursorMoveTo(at.Row, at.Column + 1, true);
        } else {
            lines_.AppendEmptyLine();
            Redraw.Rows = true;
            HexCursorMoveTo(at.Row + 1, 0, true);
        }
    }
    SetModified(true);
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexCharacterKey(char16_t character)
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
    {SCAN_UP, &HexBuffer::HexCursorUp},
    {SCAN_DOWN, &HexBuffer::HexCursorDown},
    {SCAN_RIGHT, &HexBuffer::HexCursorRight},
    {SCAN_LEFT, &HexBuffer::HexCursorLeft},
    {SCAN_HOME, &HexBuffer::HexLineStart},
    {SCAN_END, &HexBuffer::HexLineEnd},
    {SCAN_DELETE, &HexBuffer::HexDeleteKey},
    {SCAN_PAGE_UP, &HexBuffer::HexPageUp},
    {SCAN_PAGE_DOWN, &HexBuffer::HexPageDown},
});

} // namespace

EFI_STATUS HexBuffer::HexKeyDispatch(const EFI_INPUT_KEY& key)
{
    if (key.ScanCode == 0)
        return HexCharacterKey(key.UnicodeChar);
    if (const HEX_KEY_FUNCTION movement = ScanKeyFunction(kMovementKeys, key.ScanCode))
        return (this->*movement)();
    return UnknownCommand();
}

} // namespace shell::debug1
