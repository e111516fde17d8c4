#include "shell/core/control_keys.h"

#include "base/dxe/event.h"
#include "base/dxe/protocol.h"
#include "shell/core/global_record.h"
#include "shell/core/messages.h"
#include "shell/core/shell_protocol.h"
#include "shell/support/print.h"

namespace shell {
namespace {

constexpr char16_t kBreakLetter = u'c';
constexpr char16_t kPauseLetter = u's';
constexpr uint32_t kLeftControl = EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED;
constexpr uint32_t kRightControl = EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED;

// Some consoles report this in place of the letter.
constexpr char16_t ControlCodeOf(char16_t letter)
{
    return static_cast<char16_t>(letter - u'a' + 1);
}

bool IsControlKey(const EFI_KEY_DATA& key, char16_t letter)
{
    const uint32_t shift = key.KeyState.KeyShiftState;
    return key.Key.UnicodeChar == letter && (shift == kLeftControl || shift == kRightControl);
}

EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* Keyboard()
{
    return ProtocolOn<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(gSystemTable->ConsoleInHandle);
}

EFI_STATUS BreakKeyNotify(EFI_KEY_DATA* key)
{
    if (IsControlKey(*key, kBreakLetter) || key->Key.UnicodeChar == ControlCodeOf(kBreakLetter))
        return SignalExecutionBreak();
    if (IsControlKey(*key, kPauseLetter) && !gShell.KeysOwnedByProgram)
        gShell.OutputPaused = true;
    return EFI_SUCCESS;
}

} // namespace

ControlKeys::~ControlKeys()
{
    if (auto* keyboard = Keyboard()) {
        for (void* notification : notifications_)
            keyboard->UnregisterKeyNotify(keyboard, notification);
    }
}

EFI_STATUS ControlKeys::RegisterBreakKeys()
{
    return Register(kBreakLetter);
}

EFI_STATUS ControlKeys::RegisterPauseKeys()
{
    return Register(kPauseLetter);
}

EFI_STATUS ControlKeys::Register(char16_t letter)
{
    auto* keyboard = Keyboard();
    if (!keyboard) {
        Print(core::Msg::NoControlKeys);
        return EFI_SUCCESS;
    }
    for (const char16_t character : {letter, ControlCodeOf(letter)}) {
        for (const uint32_t shift : {kLeftControl, kRightControl}) {
            const EFI_KEY_DATA key = {{SCAN_NULL, character}, {shift, 0}};
            TRY(Allocated(notifications_.Append(nullptr)));
            TRY(keyboard->RegisterKeyNotify(keyboard, &key, BreakKeyNotify,
                                            &notifications_.Back()));
        }
    }
    return EFI_SUCCESS;
}

void WaitWhileOutputIsPaused()
{
    auto* keyboard = gShell.OutputPaused ? Keyboard() : nullptr;
    if (!keyboard)
        return;
    EFI_KEY_DATA key = {};
    while (WaitForAny({keyboard->WaitForKeyEx}) &&
           !IsError(keyboard->ReadKeyStrokeEx(keyboard, &key))) {
        if (!IsControlKey(key, kPauseLetter))
            break;
    }
    gShell.OutputPaused = false;
}

} // namespace shell
