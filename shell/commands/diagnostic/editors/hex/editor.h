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
void HexEditorMouseInput(const EFI_SIMPLE_POINTER_STATE& state);

// What the redraw record names goes to the screen.
void HexEditorRefresh();
void HexEditorDrawTitle();

extern const EDITOR_KEYS kHexEditorKeys;

EFI_STATUS HexMenuGoToOffset();
EFI_STATUS HexMenuSaveBuffer();
EFI_STATUS HexMenuExit();
EFI_STATUS HexMenuSelectStart();
EFI_STATUS HexMenuSelectEnd();
EFI_STATUS HexMenuCut();
EFI_STATUS HexMenuPaste();
EFI_STATUS HexMenuOpenFile();
EFI_STATUS HexMenuOpenDisk();
EFI_STATUS HexMenuOpenMemory();
EFI_STATUS HexMenuHelp();

} // namespace shell::debug1
