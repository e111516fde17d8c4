// hexedit's run: its start and end, its refresh, its key tables and its menu functions.
#pragma once

#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/hex/hex_editor.h"
#include "shell/commands/frame/command.h"

namespace shell::debug1 {

// Edits the source until the user leaves, and reports on the console why the editor could not
// start or had to stop. EFI_UNSUPPORTED then.
EFI_STATUS RunHexEditor(const Call& call, const HEX_SOURCE& source);

// The pointer's state since the last look: the marker moves, a press moves the cursor there, and
// moving with the button down marks a block.
void HexEditorMouseInput(HEX_EDITOR& editor, const EFI_SIMPLE_POINTER_STATE& state);

// What the redraw record names goes to the screen.
void HexEditorRefresh(HEX_EDITOR& editor);
void HexEditorDrawTitle(const HEX_BUFFER_IMAGE& image);

// The menu functions of the one editor that runs.
extern const EDITOR_KEYS kHexEditorKeys;

// Each leaves the reason for a refusal in the status bar.

EFI_STATUS HexMenuGoToOffset(HEX_EDITOR& editor);
EFI_STATUS HexMenuSaveBuffer(HEX_EDITOR& editor);
EFI_STATUS HexMenuExit(HEX_EDITOR& editor);
EFI_STATUS HexMenuSelectStart(HEX_EDITOR& editor);
EFI_STATUS HexMenuSelectEnd(HEX_EDITOR& editor);
EFI_STATUS HexMenuCut(HEX_EDITOR& editor);
EFI_STATUS HexMenuPaste(HEX_EDITOR& editor);
EFI_STATUS HexMenuOpenFile(HEX_EDITOR& editor);
EFI_STATUS HexMenuOpenDisk(HEX_EDITOR& editor);
EFI_STATUS HexMenuOpenMemory(HEX_EDITOR& editor);
EFI_STATUS HexMenuHelp(HEX_EDITOR& editor);

} // namespace shell::debug1
