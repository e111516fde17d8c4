#include "shell/core/startup_script.h"

#include "base/dxe/event.h"
#include "base/path.h"
#include "shell/core/dispatch.h"
#include "shell/core/environment.h"
#include "shell/core/global_record.h"
#include "shell/core/messages.h"
#include "shell/core/protocol_paths.h"
#include "shell/core/script_runner.h"
#include "shell/core/script_stack.h"
#include "shell/support/file_search.h"
#include "shell/support/print.h"

namespace shell {
namespace {

constexpr WideView kStartupScript = u"startup.nsh";
constexpr EFI_INPUT_KEY kEscapeKey = {SCAN_ESC, 0};

EFI_STATUS RunGivenLine()
{
    const COMMAND_OUTCOME outcome = RunCommandLine(gShell.Options.LineToRun);
    if (gShell.Options.Exit && !ExitWasRequested())
        ToggleExitRequest(false, outcome.CommandStatus);
    return outcome.Status;
}

// The key that cut it short, if any.
EFI_INPUT_KEY CountDown()
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* screen = gSystemTable->ConOut;
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* keyboard = gSystemTable->ConIn;
    EFI_INPUT_KEY key = {};
    screen->EnableCursor(screen, false);
    for (uint64_t seconds = gShell.Options.StartupDelay; seconds > 0; seconds--) {
        PrintAtPosition(0, screen->Mode->CursorRow, core::Msg::Countdown, seconds);
        gBootServices->Stall(kStallSecond);
        if (!IsError(keyboard->ReadKeyStroke(keyboard, &key)))
            break;
        key = {};
    }
    Print(core::Msg::LineEnd);
    screen->EnableCursor(screen, true);
    return key;
}

// Beside the shell's image, or else along the path.
WideString LocateStartupScript()
{
    const WideString home = FirstMappingName(gShell.ImageDevicePath.get());
    if (!home.IsEmpty()) {
        StoreShellVariable(u"homefilesystem", home, true);
        WideString path = Concat(home, FileNodeName(gShell.ImageFilePath.get()));
        PathDropLastElement(path);
        if (path.Append(kStartupScript) && NameIsFile(path) == EFI_SUCCESS)
            return path;
    }
    return SearchFileAlongPath(kStartupScript);
}

} // namespace

EFI_STATUS RunStartupFileOrScript()
{
    const SHELL_STARTUP_OPTIONS& options = gShell.Options;
    if (options.NoStartup && !options.Startup)
        return options.LineToRun.IsEmpty() ? EFI_SUCCESS : RunGivenLine();
    if (CountDown() == kEscapeKey)
        return EFI_SUCCESS;

    const WideString path = LocateStartupScript();
    return path ? EndLine(RunScriptFile(path, kStartupScript)).Status : EFI_SUCCESS;
}

} // namespace shell
