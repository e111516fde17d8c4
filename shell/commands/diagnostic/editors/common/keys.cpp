/*
 * Fetches keys and sorts them for the loop that both editors run. NextEditorKey reads one,
 * ControlCodeOf looks at it first, and EditorKeyKind sorts what no control binding takes. The
 * status of the function that ran then goes to KeepEditing, which decides whether the loop goes
 * on. ShowEditorHelp reads the keyboard by itself; both readers need gEditorScreen.Keys, which
 * EditorConsoleOwner::Open sets.
 */
#include "shell/commands/diagnostic/editors/common/keys.h"

#include "base/dxe/event.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/screen.h"

namespace shell::debug1 {
namespace {

constexpr uint32_t kControlKeys = EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED;
constexpr uint32_t kLastEditScanCode = SCAN_PAGE_DOWN;
constexpr uint32_t kLastFunctionScanCode = SCAN_F12;
constexpr char16_t kLeaveHelp = 0x17; // Ctrl-W

// Polling the pointer, the loop looks again after this long.
constexpr size_t kPollMicroseconds = 50;

bool HasModifier(const EFI_KEY_DATA& key)
{
    // The valid bit is the highest one, so the state exceeds it only when a further bit is set
    // too. A keyboard that reports no shift state counts as having no modifier.
    return key.KeyState.KeyShiftState > EFI_SHIFT_STATE_VALID;
}

} // namespace

size_t ControlCodeOf(const EFI_KEY_DATA& key)
{
    const char16_t character = key.Key.UnicodeChar;
    // Without reported modifiers, Ctrl-W arrives as the character 0x17 itself. Backspace, Tab and
    // Enter pass here too, as 8, 9 and 13, and reach EditKey only while the table leaves those
    // codes unbound.
    if (!HasModifier(key))
        return character < kControlCodes ? character : 0;
    const uint32_t shiftState = key.KeyState.KeyShiftState;
    if ((shiftState & kControlKeys) == 0 || (shiftState & ~(kControlKeys | EFI_SHIFT_STATE_VALID)))
        return 0;
    // Ctrl with w or W gives 'W' - 'A' + 1 = 23, the same 0x17 as above.
    return CharIsAsciiLetter(character) ? CharToUpper(character) - u'A' + 1 : 0;
}

EDITOR_KEY_KIND EditorKeyKind(const EFI_KEY_DATA& key)
{
    const uint16_t scanCode = key.Key.ScanCode;
    // Escape is scan code 0x17, one beyond F12, so it ends here as Unknown.
    if (HasModifier(key) || scanCode > kLastFunctionScanCode)
        return EDITOR_KEY_KIND::Unknown;
    return scanCode <= kLastEditScanCode ? EDITOR_KEY_KIND::Edit : EDITOR_KEY_KIND::Function;
}

std::optional<EFI_KEY_DATA>
NextEditorKey(FunctionRef<void(const EFI_SIMPLE_POINTER_STATE&)> takePointer)
{
    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL& keys = *gEditorScreen.Keys;
    if (EFI_SIMPLE_POINTER_PROTOCOL* pointer = gEditorScreen.Pointer) {
        EFI_SIMPLE_POINTER_STATE state = {};
        if (!IsError(pointer->GetState(pointer, &state)))
            takePointer(state);
        gBootServices->Stall(kPollMicroseconds);
        // CheckEvent does not wait, so a pass without a key still gets to the refresh and shows
        // what the pointer did.
        if (IsError(gBootServices->CheckEvent(keys.WaitForKeyEx)))
            return std::nullopt;
    } else if (!WaitForAny({keys.WaitForKeyEx})) {
        return std::nullopt;
    }
    EFI_KEY_DATA key = {};
    if (IsError(keys.ReadKeyStrokeEx(&keys, &key)))
        return std::nullopt;
    return key;
}

bool KeepEditing(EFI_STATUS status, bool modified)
{
    // EFI_NOT_READY is an error code too and must leave before the branch that would give it a
    // message.
    if (status == EFI_NOT_READY)
        return true;
    if (status == EFI_OUT_OF_RESOURCES && !modified)
        return false;
    if (status == EFI_OUT_OF_RESOURCES)
        StatusBarSetMessage(Msg::EditorOutOfMemory);
    else if (IsError(status) && StatusBarMessage().empty())
        StatusBarSetMessage(Msg::EditorTryAgain);
    return true;
}

void ShowEditorHelp(std::span<const Msg> lines)
{
    const size_t saved = CurrentAttribute();
    SetAttribute(TextAttribute(EFI_YELLOW, BackgroundOf(saved)));
    // The bottom row stays free: 25 rows show at most 24 lines.
    for (size_t row = 0; row < lines.size() && row + 1 < gEditorScreen.Rows; row++) {
        // The text is cut at its first line break, which would otherwise move the cursor off the
        // row.
        const WideString line = FetchHiiString(lines[row]);
        if (line)
            WriteAt(0, row, line.View().substr(0, line.View().find_first_of(u"\r\n")));
    }
    SetAttribute(saved);

    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL& keys = *gEditorScreen.Keys;
    for (;;) {
        EFI_KEY_DATA key = {};
        if (WaitForAny({keys.WaitForKeyEx}) && !IsError(keys.ReadKeyStrokeEx(&keys, &key)) &&
            ControlCodeOf(key) == kLeaveHelp)
            return;
    }
}

} // namespace shell::debug1
