#include "shell/core/dispatch.h"

#include "base/dxe/console.h"
#include "shell/core/buffer_free_list.h"
#include "shell/core/command_line.h"
#include "shell/core/command_registry.h"
#include "shell/core/environment.h"
#include "shell/core/execute.h"
#include "shell/core/global_record.h"
#include "shell/core/mappings.h"
#include "shell/core/messages.h"
#include "shell/core/pipeline.h"
#include "shell/core/preprocess.h"
#include "shell/core/protocol_paths.h"
#include "shell/core/redirection.h"
#include "shell/core/script_runner.h"
#include "shell/core/script_stack.h"
#include "shell/core/shell_parameters.h"
#include "shell/support/collation.h"
#include "shell/support/file_search.h"
#include "shell/support/print.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

using core::Msg;

constexpr WideView kCommandExtensions = u".NSH;.EFI";
constexpr WideView kScriptExtension = u".NSH";
constexpr const char16_t* kScriptOnlyKeywords[] = {u"for",  u"endfor", u"if",
                                                   u"else", u"endif",  u"goto"};

bool IsScriptOnlyKeyword(const char16_t* name)
{
    return std::any_of(std::begin(kScriptOnlyKeywords), std::end(kScriptOnlyKeywords),
                       [name](const char16_t* keyword) { return NamesEqual(name, keyword); });
}

Result<COMMAND_RESULT> CallHandler(WideView line, const WideString& name)
{
    const WideString text = TRY(Allocated(Unescaped(line, kCommentStart)));
    Array<WideString> words;
    TRY(SplitCommandLine(text, QUOTES::Strip, words));
    CommandArguments arguments(*gShell.ShellParameters);
    TRY(arguments.Set(words.Span()));
    return RunRegisteredCommand(name.CStr());
}

// A script goes on after an ordinary command that fails, but not after a keyword or a break.
COMMAND_OUTCOME RunInternalCommand(WideView line, const WideString& name)
{
    const Result<COMMAND_RESULT> result = CallHandler(line, name);
    if (!result) {
        if (!ActiveScript() || IsScriptOnlyKeyword(name.CStr()))
            return result.Status();
        return COMMAND_OUTCOME::Verdict(result.Status(), true);
    }

    COMMAND_OUTCOME outcome =
        COMMAND_OUTCOME::Verdict(ToEfiStatus(result->Status), result->CanAffectLastError);
    if (ExitWasRequested() || result->Status == SHELL_SUCCESS)
        return outcome;
    const bool broken = ActiveScript() && result->Status == SHELL_ABORTED_BY_USER;
    if (broken || IsScriptOnlyKeyword(name.CStr()))
        outcome.Status = EFI_ABORTED;
    return outcome;
}

// The verdict of an image is the low half of its exit status.
COMMAND_OUTCOME RunImage(WideView line, const WideString& path)
{
    const DpOwner location = TRY(Allocated(DpOwner(GetDevicePathFromFilePath(path.CStr()))));
    EFI_STATUS exitStatus = EFI_SUCCESS;
    const EFI_STATUS status =
        RunImageWithParameters(gImageHandle, location.get(), line, nullptr, exitStatus);
    const auto code = static_cast<uint32_t>(IsError(status) ? status : exitStatus);
    COMMAND_OUTCOME outcome = COMMAND_OUTCOME::Verdict(static_cast<EFI_STATUS>(code), true);
    outcome.Status = status;
    return outcome;
}

COMMAND_OUTCOME RunByKind(WideView line, const WideString& name, const FOUND_COMMAND& command)
{
    if (command.Kind == CommandKindInternal)
        return RunInternalCommand(line, name);
    if (command.Kind == CommandKindScript)
        return RunScriptFile(command.Path, line);
    return RunImage(line, command.Path);
}

COMMAND_OUTCOME RunWithRedirection(WideView line, const WideString& name,
                                   const FOUND_COMMAND& command)
{
    Redirection redirection;
    const Result<WideView> rest = redirection.SetUp(line);
    COMMAND_OUTCOME outcome = rest ? RunByKind(TrimBlanks(*rest), name, command)
                                   : COMMAND_OUTCOME::Refused(rest.Status());
    // The error line goes where the command's output went.
    if (IsError(outcome.Status)) {
        const SCRIPT_FILE_RECORD* script = ActiveScript();
        if (script && script->CurrentLine)
            Print(Msg::ScriptError, outcome.Status, script->CurrentLine->LineNumber);
        else
            Print(Msg::CommandError, outcome.Status);
    }
    // What the command did matters less than that its output is not all there.
    if (const EFI_STATUS lost = redirection.Finish(); IsError(lost)) {
        outcome.CommandStatus = lost;
        outcome.TellsLastError = true;
        outcome.TellsExactly = false;
    }
    return outcome;
}

EFI_STATUS ChangeCurrentMapping(const WideString& name)
{
    const EFI_STATUS status = SetCurDir(nullptr, name.CStr());
    if (IsError(status))
        Print(Msg::InvalidMapping, name);
    return status;
}

COMMAND_OUTCOME RunSingleCommand(WideView line)
{
    WideView walk = line;
    const Result<WideString> name = TakeNextArgument(walk);
    if (name.Status() == EFI_OUT_OF_RESOURCES)
        return name.Status();

    const FOUND_COMMAND command = name ? FindCommand(*name) : FOUND_COMMAND{CommandKindUnknown};
    if (command.Kind == CommandKindMapping)
        return ChangeCurrentMapping(*name);
    if (command.Kind != CommandKindUnknown)
        return RunWithRedirection(line, *name, command);
    return ReportUnknownCommand(name ? name->View() : line);
}

// A command may have removed the current directory, or its whole volume.
void ForgetVanishedDirectory()
{
    const char16_t* directory = GetCurDir(nullptr);
    const EFI_STATUS status = directory ? OpenFileByPathName(directory).Status() : EFI_SUCCESS;
    if (IsError(status) && status != EFI_OUT_OF_RESOURCES) {
        StoreShellVariable(kCurrentDirectoryVariable, {}, true);
        if (MAPPING_ENTRY* mapping = std::exchange(gCurrentMapping, nullptr))
            mapping->CurrentDirectory = {};
    }
}

COMMAND_OUTCOME RunText(WideView text, PIPE_PART part)
{
    const BufferFreeScope lentTexts;
    const WideString line = TRY(PreprocessCommandLine(text));
    // Substituted again, a left side can bring out a further pipeline, and the left side of that
    // one another, each longer than the last, until the nesting runs out.
    if (HasUnquotedPipe(line) && part == PIPE_PART::Left)
        return EFI_INVALID_PARAMETER;
    if (HasUnquotedPipe(line))
        return RunPipeline(line, part == PIPE_PART::Rest);
    const COMMAND_OUTCOME outcome = RunSingleCommand(line);
    ForgetVanishedDirectory();
    return outcome;
}

void SetLastErrorVariable(uint64_t status)
{
    char16_t text[std::size("0x0123456789ABCDEF")];
    WideFormat(text, "0x%Lx", status);
    if (IsDebugOnlyCodeOn())
        StoreShellVariable(u"debuglasterror", text, true);
    StoreShellVariable(u"lasterror", text, true);
}

} // namespace

FOUND_COMMAND FindCommand(const WideString& word)
{
    if (IsKnownCommand(word.CStr()))
        return {CommandKindInternal};
    if (word.View().ends_with(u':')) {
        const bool isMapping = word.View().find_first_of(u" :") == word.Length() - 1;
        return {isMapping ? CommandKindMapping : CommandKindUnknown};
    }

    WideString path = SearchFileWithExtensions(word, kCommandExtensions);
    if (!path)
        return {CommandKindUnknown};
    const bool isScript = HasExtension(path, kScriptExtension);
    return {isScript ? CommandKindScript : CommandKindImage, std::move(path)};
}

COMMAND_OUTCOME RunCommandLine(WideView line, PIPE_PART part)
{
    line = TrimBlanks(CutComment(line));
    return EndLine(line.empty() ? COMMAND_OUTCOME() : RunText(line, part));
}

// Whatever ran, its verdict becomes "lasterror" here, once its redirection is undone.
COMMAND_OUTCOME EndLine(COMMAND_OUTCOME outcome)
{
    if (std::exchange(outcome.TellsLastError, false)) {
        const EFI_STATUS verdict = outcome.CommandStatus;
        SetLastErrorVariable(outcome.TellsExactly ? static_cast<uint64_t>(verdict)
                                                  : ToCommandStatus(verdict));
    }
    if (outcome.CommandStatus == EFI_SUCCESS)
        outcome.CommandStatus = outcome.Status;
    return outcome;
}

EFI_STATUS ReadAndRunOneLine()
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* screen = gSystemTable->ConOut;
    const TEXT_SIZE size = TRY(CurrentTextSize(*screen));
    auto line = TRY(Allocated(PoolArray<char16_t>::Allocate(size.Columns * size.Rows)));

    screen->SetCursorPosition(screen, 0, screen->Mode->CursorRow);
    PrintPrompt();
    const auto typed = LibReadFile(gShell.ShellParameters->StdIn, MutableBytesOf(line));
    BreakWasRequested(); // a CTRL-C at the prompt is not meant for the command
    if (typed.Status() == EFI_BAD_BUFFER_SIZE) {
        Print(Msg::LineTooLong);
        return EndLine(COMMAND_OUTCOME::Refused(EFI_BAD_BUFFER_SIZE)).Status;
    }
    TRY(typed.Status());
    return RunCommandLine(ViewOf(line.Data(), typed->size() / sizeof(char16_t))).Status;
}

void PrintPrompt()
{
    const BufferFreeScope lentTexts;
    const WideView directory = ViewOf(GetEnv(kCurrentDirectoryVariable));
    if (directory.size() > 1)
        Print(Msg::DirectoryPrompt, directory);
    else
        Print(Msg::PlainPrompt);
}

COMMAND_OUTCOME ReportUnknownCommand(WideView word)
{
    Print(Msg::NotRecognized, word);
    return COMMAND_OUTCOME::Verdict(EFI_NOT_FOUND, true);
}

} // namespace shell
