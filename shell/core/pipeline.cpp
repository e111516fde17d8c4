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

COMMAND_OUTCOME CheckPipeSegment(WideView segment)
{
    const WideString line = TRY(PreprocessCommandLine(segment));
    WideView walk = line;
    const Result<WideString> word = TakeNextArgument(walk);
    if (!word || FindCommand(*word).Kind != CommandKindUnknown)
        return EFI_SUCCESS;
    COMMAND_OUTCOME unknown = ReportUnknownCommand(*word);
    unknown.Status = EFI_NOT_FOUND;
    return unknown;
}

// All but the last.
COMMAND_OUTCOME CheckPipeSegments(WideView line)
{
    while (HasUnquotedPipe(line)) {
        const PIPE_SPLIT split = SplitAtFirstPipe(line);
        if (COMMAND_OUTCOME checked = CheckPipeSegment(split.Left); IsError(checked.Status))
            return checked;
        line = split.Right;
    }
    return EFI_SUCCESS;
}

// A right side with further pipes becomes a pipeline of its own, which this pipe feeds. Its
// commands were looked for with those of this one: looking again at each pipe would make a long
// pipeline cost the square of its length.
COMMAND_OUTCOME RunPipeSplit(const PIPE_SPLIT& split)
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
    COMMAND_OUTCOME left = RunCommandLine(split.Left, PIPE_PART::Left);
    if (IsError(left.Status))
        return left;

    pipe = {.PipeOutput = nullptr, .PipeInput = carrier};
    if (const EFI_STATUS status = LibSetFilePosition(carrier, 0); IsError(status)) {
        left.Status = status;
        return left;
    }
    return RunCommandLine(split.Right, PIPE_PART::Rest);
}

} // namespace

COMMAND_OUTCOME RunPipeline(WideView line, bool commandsFound)
{
    if (!commandsFound) {
        if (COMMAND_OUTCOME checked = CheckPipeSegments(line); IsError(checked.Status))
            return checked;
    }
    const COMMAND_OUTCOME outcome = RunPipeSplit(SplitAtFirstPipe(line));
    if (IsError(outcome.Status))
        Print(core::Msg::InvalidPipe);
    return outcome;
}

} // namespace shell
