// The keys that both editors share: the tables that bind function keys and control keys to an
// editor's functions, the loop that reads keys until the editor is left, and the help screen.
#pragma once

#include <array>
#include <initializer_list>

#include "shell/commands/diagnostic/debug/messages.h"
#include "uefi/protocol/simple_pointer.h"
#include "uefi/protocol/simple_text_input_ex.h"

namespace shell::debug1 {

// A menu function. Its failure without a message of its own shows "Disk Error. Try Again".
using EDITOR_FUNCTION = EFI_STATUS (*)();

// Ctrl-A is 1 and Ctrl-Z 26; 0 is never bound.
constexpr size_t kControlCodes = 27;
using CONTROL_KEY_TABLE = std::array<EDITOR_FUNCTION, kControlCodes>;

struct CONTROL_KEY_BINDING {
    char Letter; // 'A' for Ctrl-A
    EDITOR_FUNCTION Function;
};

constexpr CONTROL_KEY_TABLE ControlKeyTable(std::initializer_list<CONTROL_KEY_BINDING> bindings)
{
    CONTROL_KEY_TABLE table = {};
    for (const CONTROL_KEY_BINDING& binding : bindings)
        table[static_cast<size_t>(binding.Letter - 'A' + 1)] = binding.Function;
    return table;
}

// The movement and editing keys, SCAN_UP to SCAN_PAGE_DOWN, by scan code; 0 is a character.
constexpr size_t kMovementScanCodes = SCAN_PAGE_DOWN + 1;

template <typename FUNCTION>
struct SCAN_KEY_BINDING {
    EFI_SCAN_CODE ScanCode;
    FUNCTION Function;
};

template <typename FUNCTION>
constexpr std::array<FUNCTION, kMovementScanCodes>
ScanKeyTable(std::initializer_list<SCAN_KEY_BINDING<FUNCTION>> bindings)
{
    std::array<FUNCTION, kMovementScanCodes> table = {};
    for (const SCAN_KEY_BINDING<FUNCTION>& binding : bindings)
        table[binding.ScanCode] = binding.Function;
    return table;
}

// The function that a table binds to the key's scan code, or null.
template <typename FUNCTION>
constexpr FUNCTION ScanKeyFunction(const std::array<FUNCTION, kMovementScanCodes>& table,
                                   uint16_t scanCode)
{
    return scanCode < table.size() ? table[scanCode] : nullptr;
}

struct EDITOR_KEYS {
    std::span<const EDITOR_FUNCTION> FunctionKeys; // F1 first
    CONTROL_KEY_TABLE ControlKeys;
};

// The control code of a key, or 0. A key that reports its modifiers counts only with Ctrl alone.
size_t ControlCodeOf(const EFI_KEY_DATA& key);

// What makes an editor of the shared loop. Only one runs at a time.
class EDITOR {
public:
    explicit constexpr EDITOR(const EDITOR_KEYS& keys) : Keys(keys) {}

    const EDITOR_KEYS& Keys;
    bool Exit = false; // set by the function that leaves

    // Before each key: what the refresh compares with.
    virtual void Snapshot() = 0;

    // The pointer's state since the last look; only when there is a pointer.
    virtual void TakePointer(const EFI_SIMPLE_POINTER_STATE& state) = 0;

    // Whether the key was taken for one: a character or a movement or editing key.
    virtual void KeyArrived(bool understood) = 0;
    virtual EFI_STATUS EditKey(const EFI_INPUT_KEY& key) = 0;

    // After each pass, whether or not a key came.
    virtual void AfterPass() {}
    virtual void Refresh() = 0;

    // A failed allocation ends the editor only when nothing would be lost.
    virtual bool Modified() const = 0;

protected:
    ~EDITOR() = default;
};

// Reads keys until the editor is left. EFI_OUT_OF_RESOURCES when memory ran out for an editor
// without changes.
EFI_STATUS RunEditorKeyLoop(EDITOR& editor);

// Shows the lines from the top row until the user types Ctrl-W. The editor then draws its text.
void ShowEditorHelp(std::span<const Msg> lines);

} // namespace shell::debug1
