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
void HexEditorMouseInput(HexEditor& editor, const EFI_SIMPLE_POINTER_STATE& state);

// What the redraw record names goes to the screen.
void HexEditorRefresh(HexEditor& editor);
void HexEditorDrawTitle(const HEX_BUFFER_IMAGE& image);

// The menu functions. Each leaves the reason for a refusal in the status bar.

EFI_STATUS HexMenuGoToOffset(HexEditor& editor);
EFI_STATUS HexMenuSaveBuffer(HexEditor& editor);
EFI_STATUS HexMenuExit(HexEditor& editor);
EFI_STATUS HexMenuSelectStart(HexEditor& editor);
EFI_STATUS HexMenuSelectEnd(HexEditor& editor);
EFI_STATUS HexMenuCut(HexEditor& editor);
EFI_STATUS HexMenuPaste(HexEditor& editor);
EFI_STATUS HexMenuOpenFile(HexEditor& editor);
EFI_STATUS HexMenuOpenDisk(HexEditor& editor);
EFI_STATUS HexMenuOpenMemory(HexEditor& editor);
EFI_STATUS HexMenuHelp(HexEditor& editor);

} // namespace shell::debug1
