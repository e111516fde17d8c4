// The keys that both editors share: the tables that bind function keys and control keys to an
// editor's functions, the loop that reads keys until the editor is left, and the help screen.
#pragma once

#include <array>
#include <concepts>
#include <initializer_list>
#include <optional>

#include "base/function_ref.h"
#include "shell/commands/diagnostic/debug/messages.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "uefi/protocol/simple_pointer.h"
#include "uefi/protocol/simple_text_input_ex.h"

namespace shell::debug1 {

// Ctrl-A is 1 and Ctrl-Z 26; 0 is never bound.
constexpr size_t kControlCodes = 27;

// The functions that an editor's keys choose, each given the editor that the key reached. A
// failure without a message of its own shows "Disk Error. Try Again"; EFI_NOT_READY, which Escape
// at a question gives, ends a function without a word.
template <typename EDITOR_TYPE>
struct EDITOR_KEYS {
    using FUNCTION = EFI_STATUS (*)(EDITOR_TYPE&);
    using CONTROL_KEY_TABLE = std::array<FUNCTION, kControlCodes>;

    std::span<const FUNCTION> FunctionKeys; // F1 first
    CONTROL_KEY_TABLE ControlKeys;
};

template <typename EDITOR_TYPE>
struct CONTROL_KEY_BINDING {
    char Letter; // 'A' for Ctrl-A
    typename EDITOR_KEYS<EDITOR_TYPE>::FUNCTION Function;
};

template <typename EDITOR_TYPE>
constexpr auto ControlKeyTable(std::initializer_list<CONTROL_KEY_BINDING<EDITOR_TYPE>> bindings)
{
    typename EDITOR_KEYS<EDITOR_TYPE>::CONTROL_KEY_TABLE table = {};
    for (const CONTROL_KEY_BINDING<EDITOR_TYPE>& binding : bindings)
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

// The control code of a key, or 0. A key that reports its modifiers counts only with Ctrl alone.
size_t ControlCodeOf(const EFI_KEY_DATA& key);

// What an editor is to the shared loop: the tables of its keys, whose functions take the editor
// itself, and the flag that leaves the loop. Only one runs at a time.
//
// SELF, which derives from EDITOR<SELF>, has what the loop calls on each pass, in this order:
//   void Snapshot()                               before the key: what the refresh compares with
//   void MouseInput(const EFI_SIMPLE_POINTER_STATE&)
//                                                 the pointer's state since the last look, only
//                                                 when there is a pointer
//   void KeyArrived(bool understood)              whether the key was taken for one
//   EFI_STATUS EditKey(const EFI_INPUT_KEY&)      a character, or a movement or editing key
//   void AfterPass()                              whether or not a key came
//   void Refresh()
// and bool Modified() const, since a failed allocation ends only an editor without changes.
template <typename SELF>
class EDITOR {
public:
    explicit constexpr EDITOR(const EDITOR_KEYS<SELF>& keys) : Keys(keys) {}

    const EDITOR_KEYS<SELF>& Keys;
    bool Exit = false; // set by the function that leaves

    // Nothing, unless the editor has something to do after each pass.
    void AfterPass() {}

protected:
    ~EDITOR() = default;
};

// Where a key that is bound to no control key goes.
enum class EDITOR_KEY_KIND : uint8_t {
    Unknown,  // a key with a modifier, or a scan code beyond F12
    Edit,     // a character, or a movement or editing key
    Function, // F1 to F12
};
EDITOR_KEY_KIND EditorKeyKind(const EFI_KEY_DATA& key);

// The next key, once one has come; missing when none came. Without a pointer to watch, the machine
// may sleep until a key comes; with one, `takePointer` gets its state first.
std::optional<EFI_KEY_DATA>
NextEditorKey(FunctionRef<void(const EFI_SIMPLE_POINTER_STATE&)> takePointer);

// Tells the user of a failure that has no message yet. False when memory ran out for an editor
// without changes, which ends it.
bool KeepEditing(EFI_STATUS status, bool modified);

template <typename SELF>
EFI_STATUS RunEditorKey(SELF& editor, const EFI_KEY_DATA& key)
{
    if (const auto function = editor.Keys.ControlKeys[ControlCodeOf(key)]) {
        editor.KeyArrived(true);
        return function(editor);
    }
    const EDITOR_KEY_KIND kind = EditorKeyKind(key);
    editor.KeyArrived(kind != EDITOR_KEY_KIND::Unknown);
    if (kind == EDITOR_KEY_KIND::Edit)
        return editor.EditKey(key.Key);
    const auto functions = editor.Keys.FunctionKeys;
    const size_t index = key.Key.ScanCode - SCAN_F1;
    if (kind == EDITOR_KEY_KIND::Unknown || index >= functions.size() || !functions[index])
        return StatusBarSetMessage(Msg::EditorUnknownCommand);
    return functions[index](editor);
}

// Reads keys until the editor is left. EFI_OUT_OF_RESOURCES when memory ran out for an editor
// without changes.
template <typename SELF>
EFI_STATUS RunEditorKeyLoop(SELF& editor)
{
    static_assert(std::derived_from<SELF, EDITOR<SELF>>);
    const auto takePointer = [&](const EFI_SIMPLE_POINTER_STATE& state) {
        editor.MouseInput(state);
    };
    while (!editor.Exit) {
        editor.Snapshot();
        if (const std::optional<EFI_KEY_DATA> key = NextEditorKey(takePointer)) {
            StatusBarRequestRedraw();
            const EFI_STATUS status = RunEditorKey(editor, *key);
            if (!KeepEditing(status, editor.Modified()))
                return status;
        }
        editor.AfterPass();
        editor.Refresh();
    }
    return EFI_SUCCESS;
}

// Shows the lines from the top row until the user types Ctrl-W. The editor then draws its text.
void ShowEditorHelp(std::span<const Msg> lines);

} // namespace shell::debug1
