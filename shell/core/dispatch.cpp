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
EFI_STATUS RunInternalCommand(WideView line, const WideString& name, EFI_STATUS& commandStatus)
{
    const Result<COMMAND_RESULT> result = CallHandler(line, name);
    if (!result) {
        commandStatus = result.Status();
        if (!ActiveScript() || IsScriptOnlyKeyword(name.CStr()))
            return result.Status();
        SetLastErrorVariable(ToCommandStatus(result.Status()));
        return EFI_SUCCESS;
    }

    commandStatus = ToEfiStatus(result->Status);
    if (result->CanAffectLastError)
        SetLastErrorVariable(result->Status);
    if (ExitWasRequested() || result->Status == SHELL_SUCCESS)
        return EFI_SUCCESS;
    const bool broken = ActiveScript() && result->Status == SHELL_ABORTED_BY_USER;
    return broken || IsScriptOnlyKeyword(name.CStr()) ? EFI_ABORTED : EFI_SUCCESS;
}

EFI_STATUS RunImage(WideView line, const WideString& path, EFI_STATUS& commandStatus)
{
    const DpOwner location = TRY(Allocated(DpOwner(GetDevicePathFromFilePath(path.CStr()))));
    EFI_STATUS exitStatus = EFI_SUCCESS;
    const EFI_STATUS status =
        RunImageWithParameters(gImageHandle, location.get(), line, nullptr, exitStatus);
    const auto code = static_cast<uint32_t>(IsError(status) ? status : exitStatus);
    commandStatus = static_cast<EFI_STATUS>(code);
    SetLastErrorVariable(code);
    return status;
}

EFI_STATUS RunByKind(WideView line, const WideString& name, const FOUND_COMMAND& command,
                     EFI_STATUS& commandStatus)
{
    if (command.Kind == CommandKindInternal)
        return RunInternalCommand(line, name, commandStatus);
    if (command.Kind == CommandKindScript)
        return RunScriptFile(command.Path, line, commandStatus);
    return RunImage(line, command.Path, commandStatus);
}

EFI_STATUS RunWithRedirection(WideView line, const WideString& name, const FOUND_COMMAND& command,
                              EFI_STATUS& commandStatus)
{
    Redirection redirection;
    const Result<WideView> rest = redirection.SetUp(line);
    const EFI_STATUS status =
        rest ? RunByKind(TrimBlanks(*rest), name, command, commandStatus) : rest.Status();
    // What the command did matters less than that its output is not all there.
    if (const EFI_STATUS lost = redirection.Finish(); IsError(lost)) {
        commandStatus = lost;
        SetLastErrorVariable(ToCommandStatus(lost));
    }
    if (!IsError(status))
        return status;

    const SCRIPT_FILE_RECORD* script = ActiveScript();
    if (script && script->CurrentLine)
        Print(Msg::ScriptError, status, script->CurrentLine->LineNumber);
    else
        Print(Msg::CommandError, status);
    return status;
}

EFI_STATUS ChangeCurrentMapping(const WideString& name)
{
    const EFI_STATUS status = SetCurDir(nullptr, name.CStr());
    if (IsError(status))
        Print(Msg::InvalidMapping, name);
    return status;
}

EFI_STATUS RunSingleCommand(WideView line, EFI_STATUS& commandStatus)
{
    WideView walk = line;
    const Result<WideString> name = TakeNextArgument(walk);
    if (name.Status() == EFI_OUT_OF_RESOURCES)
        return name.Status();

    const FOUND_COMMAND command = name ? FindCommand(*name) : FOUND_COMMAND{CommandKindUnknown};
    if (command.Kind == CommandKindMapping)
        return ChangeCurrentMapping(*name);
    if (command.Kind != CommandKindUnknown)
        return RunWithRedirection(line, *name, command, commandStatus);
    ReportUnknownCommand(name ? name->View() : line);
    commandStatus = EFI_NOT_FOUND;
    return EFI_SUCCESS;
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

EFI_STATUS RunText(WideView text, EFI_STATUS& commandStatus, PIPE_PART part)
{
    const BufferFreeScope lentTexts;
    const WideString line = TRY(PreprocessCommandLine(text));
    // Substituted again, a left side can bring out a further pipeline, and the left side of that
    // one another, each longer than the last, until the nesting runs out.
    if (HasUnquotedPipe(line) && part == PIPE_PART::Left)
        return EFI_INVALID_PARAMETER;
    if (HasUnquotedPipe(line))
        return RunPipeline(line, commandStatus, part == PIPE_PART::Rest);
    const EFI_STATUS status = RunSingleCommand(line, commandStatus);
    ForgetVanishedDirectory();
    return status;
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

EFI_STATUS RunCommandLine(WideView line, EFI_STATUS& commandStatus, PIPE_PART part)
{
    commandStatus = EFI_SUCCESS;
    line = TrimBlanks(CutComment(line));
    const EFI_STATUS status = line.empty() ? EFI_SUCCESS : RunText(line, commandStatus, part);
    if (commandStatus == EFI_SUCCESS)
        commandStatus = status;
    return status;
}

EFI_STATUS RunCommandLine(WideView line)
{
    EFI_STATUS commandStatus = EFI_SUCCESS;
    return RunCommandLine(line, commandStatus);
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
        SetLastErrorVariable(SHELL_BAD_BUFFER_SIZE);
    }
    TRY(typed.Status());
    return RunCommandLine(ViewOf(line.Data(), typed->size() / sizeof(char16_t)));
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

void SetLastErrorVariable(uint64_t status)
{
    char16_t text[std::size("0x0123456789ABCDEF")];
    WideFormat(text, "0x%Lx", status);
    if (IsDebugOnlyCodeOn())
        StoreShellVariable(u"debuglasterror", text, true);
    StoreShellVariable(u"lasterror", text, true);
}

void ReportUnknownCommand(WideView word)
{
    Print(Msg::NotRecognized, word);
    SetLastErrorVariable(SHELL_NOT_FOUND);
}

} // namespace shell
