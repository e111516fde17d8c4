#include "shell/core/pipeline.h"

#include "base/scope.h"
#include "shell/core/command_line.h"
#include "shell/core/dispatch.h"
#include "shell/core/global_record.h"
#include "shell/core/memory_file.h"
#include "shell/core/messages.h"
#include "shell/core/preprocess.h"
#include "shell/support/print.h"

namespace shell {
namespace {

struct PIPE_SPLIT {
    WideView Left;
    WideView Right;
    bool Ascii;
};

PIPE_SPLIT SplitAtFirstPipe(WideView line)
{
    const size_t bar = FindUnquotedPipe(line);
    const WideView right = line.substr(bar + 1);
    const bool ascii = right == u"a" || right.starts_with(u"a ");
    return {line.substr(0, bar), ascii ? SkipBlanks(right.substr(1)) : right, ascii};
}

EFI_STATUS CheckPipeSegment(WideView segment)
{
    const WideString line = TRY(PreprocessCommandLine(segment));
    WideView walk = line;
    const Result<WideString> word = TakeNextArgument(walk);
    if (!word || FindCommand(*word).Kind != CommandKindUnknown)
        return EFI_SUCCESS;
    ReportUnknownCommand(*word);
    return EFI_NOT_FOUND;
}

// All but the last.
EFI_STATUS CheckPipeSegments(WideView line)
{
    while (HasUnquotedPipe(line)) {
        const PIPE_SPLIT split = SplitAtFirstPipe(line);
        TRY(CheckPipeSegment(split.Left));
        line = split.Right;
    }
    return EFI_SUCCESS;
}

// A right side with further pipes becomes a pipeline of its own, which this pipe feeds. Its
// commands were looked for with those of this one: looking again at each pipe would make a long
// pipeline cost the square of its length.
EFI_STATUS RunPipeSplit(const PIPE_SPLIT& split, EFI_STATUS& commandStatus)
{
    if (split.Left.empty() || (split.Ascii && split.Right.empty()))
        return EFI_INVALID_PARAMETER;
    if (split.Right.empty() || gShell.Nesting >= kMaxNesting)
        return EFI_OUT_OF_RESOURCES;

    const ShellFile carrier = TRY(CreateMemoryFile(!split.Ascii));
    const PIPE_STATE* outer = gShell.InnermostPipe;
    PIPE_STATE pipe = {.PipeOutput = carrier, .PipeInput = outer ? outer->PipeInput : nullptr};
    const ScopedValue innermost(gShell.InnermostPipe, &pipe);
    const ScopedValue nesting(gShell.Nesting, gShell.Nesting + 1);
    TRY(RunCommandLine(split.Left, commandStatus, PIPE_PART::Left));

    pipe = {.PipeOutput = nullptr, .PipeInput = carrier};
    TRY(LibSetFilePosition(carrier, 0));
    return RunCommandLine(split.Right, commandStatus, PIPE_PART::Rest);
}

} // namespace

EFI_STATUS RunPipeline(WideView line, EFI_STATUS& commandStatus, bool commandsFound)
{
    if (!commandsFound)
        TRY(CheckPipeSegments(line));
    const EFI_STATUS status = RunPipeSplit(SplitAtFirstPipe(line), commandStatus);
    if (IsError(status))
        Print(core::Msg::InvalidPipe);
    return status;
}

} // namespace shell
