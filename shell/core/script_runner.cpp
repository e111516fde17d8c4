#include "shell/core/script_runner.h"

#include "base/path.h"
#include "base/scope.h"
#include "shell/core/command_line.h"
#include "shell/core/dispatch.h"
#include "shell/core/global_record.h"
#include "shell/core/messages.h"
#include "shell/core/script_stack.h"
#include "shell/support/line_reader.h"
#include "shell/support/print.h"
#include "shell/support/shell_library.h"
#include "shell/support/text_edit.h"

namespace shell {
namespace {

using core::Msg;

constexpr size_t kMaxLineLength = 7999;
constexpr size_t kNumberedArguments = 10;
constexpr char16_t kLabelStart = u':';
constexpr char16_t kSilentStart = u'@';

// Opening takes "fs0:x" from the root, whatever the current directory of fs0: is.
WideString FullPathAsOpened(WideView path)
{
    const WideView mapping = MappingOf(path);
    if (mapping.empty())
        return FullPathFromCurrentDir(path);
    return FullPathFromCurrentDir(Concat(mapping, u"\\", path.substr(mapping.size())));
}

EFI_STATUS ReadLines(SCRIPT_FILE_RECORD& script)
{
    const ShellFile file = TRY(OpenFileByPathName(script.ScriptName));
    TRY(Require(IsDirectoryByInfo(file) == EFI_NOT_FOUND, EFI_INVALID_PARAMETER));
    LineReader reader(file);
    for (size_t number = 1;; number++) {
        Result<WideString> text = reader.ReadLine();
        if (!text)
            return text.Status() == EFI_END_OF_FILE ? EFI_SUCCESS : text.Status();
        if (text->IsEmpty() || text->View().starts_with(kCommentStart))
            continue;
        PoolPtr<SCRIPT_LINE_RECORD> line = TRY(Allocated(PoolNew<SCRIPT_LINE_RECORD>()));
        line->LineNumber = number;
        line->Text = std::move(*text);
        script.Lines.InsertBack(std::move(line));
    }
}

EFI_STATUS LoadScript(SCRIPT_FILE_RECORD& script, WideView path, WideView commandLine)
{
    script.ScriptName = TRY(Allocated(FullPathAsOpened(path)));
    TRY(SplitCommandLine(commandLine, QUOTES::Keep, script.Argv));
    if (!script.Argv.IsEmpty())
        script.Argv[0] = TRY(Allocated(script.ScriptName.Clone()));
    return ReadLines(script);
}

EFI_STATUS ReplaceArgument(WideString& line, size_t number, WideView value)
{
    const char16_t reference[] = {u'%', static_cast<char16_t>(u'0' + number), 0};
    if (line.View().find(reference) != WideView::npos)
        line = TRY(Allocated(CopyWithReplacement(line, reference, value)));
    return Require(line.Length() <= kMaxLineLength, EFI_BAD_BUFFER_SIZE);
}

// The current line without its comment, and with the script's arguments in place. A line that is
// too long, as written or with its arguments, is EFI_BAD_BUFFER_SIZE: cut, it would be another
// command, which might write elsewhere or store less.
Result<WideString> ExpandCurrentLine(const SCRIPT_FILE_RECORD& script)
{
    const WideView written = script.CurrentLine->Text;
    TRY(Require(written.size() <= kMaxLineLength, EFI_BAD_BUFFER_SIZE));
    WideString line = TRY(Allocated(Unescaped(CutComment(written), kLabelStart)));
    for (size_t number = std::min(script.Argv.Size(), kNumberedArguments); number-- > 0;)
        TRY(ReplaceArgument(line, number, script.Argv[number]));
    for (size_t number = 1; number < kNumberedArguments; number++)
        TRY(ReplaceArgument(line, number, u"\"\""));
    return line;
}

EFI_STATUS RunSilently(WideView command)
{
    const bool wasOn = ScriptEchoIsOn();
    SetScriptEcho(false);
    const EFI_STATUS status = RunCommandLine(command).Status;
    if (command != u"echo -off" && command != u"echo -on")
        SetScriptEcho(wasOn);
    return status;
}

EFI_STATUS EchoAndRun(WideView line)
{
    const WideView command = SkipBlanks(line);
    if (command.starts_with(kSilentStart))
        return RunSilently(command.substr(1));
    if (ScriptEchoIsOn()) {
        PrintPrompt();
        Print("%s\r\n", line);
    }
    return RunCommandLine(command).Status;
}

// As a typed line that does not fit, but the script ends: its next lines may need this one.
void RefuseLongLine(const SCRIPT_LINE_RECORD& line)
{
    Print(Msg::ScriptLineTooLong, kMaxLineLength, line.LineNumber);
    EndLine(COMMAND_OUTCOME::Refused(EFI_BAD_BUFFER_SIZE));
}

// An exit that leaves this script only: it ends, and its caller goes on.
COMMAND_OUTCOME TakeExitCode()
{
    const uint64_t code = RequestedExitCode();
    ToggleExitRequest(false, 0);
    return COMMAND_OUTCOME::ExitCode(code);
}

// Whether the script goes on after a line that ended so.
bool ContinuesAfter(EFI_STATUS lineStatus)
{
    return !BreakWasRequested() && !IsError(lineStatus) && !ExitWasRequested();
}

COMMAND_OUTCOME RunLines(SCRIPT_FILE_RECORD& script)
{
    const ScriptScope active(script);
    script.CurrentLine = script.Lines.First();
    while (const SCRIPT_LINE_RECORD* running = script.CurrentLine) {
        Result<WideString> expanded = ExpandCurrentLine(script);
        if (expanded.Status() == EFI_BAD_BUFFER_SIZE) {
            RefuseLongLine(*running);
            break;
        }
        const WideString line = TRY(std::move(expanded));
        const bool isLabel = SkipBlanks(running->Text).starts_with(kLabelStart);
        if (!isLabel && !SkipBlanks(line).empty()) {
            const EFI_STATUS status = EchoAndRun(line);
            if (ExitLeavesScriptOnly())
                return TakeExitCode();
            if (!ContinuesAfter(status))
                break;
        }
        const bool jumped = script.CurrentLine != running;
        if (!jumped)
            MovePast(script, *running);
    }
    return EFI_SUCCESS;
}

} // namespace

COMMAND_OUTCOME RunScriptFile(WideView path, WideView commandLine)
{
    TRY(Require(gShell.Nesting < kMaxNesting, EFI_OUT_OF_RESOURCES));
    const ScopedValue nesting(gShell.Nesting, gShell.Nesting + 1);
    SCRIPT_FILE_RECORD script;
    TRY(LoadScript(script, path, commandLine));

    const bool echoWasOn = ScriptEchoIsOn();
    const COMMAND_OUTCOME outcome = RunLines(script);
    if (!ActiveScript())
        SetScriptEcho(echoWasOn);
    return outcome;
}

} // namespace shell
