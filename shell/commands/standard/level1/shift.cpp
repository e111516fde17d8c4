// shift: moves each argument of the script down by one.
#include "shell/commands/standard/level1/blocks.h"
#include "shell/commands/standard/level1/commands.h"

namespace shell::level1 {
namespace {

EFI_STATUS Shift(const Call& call)
{
    SCRIPT_FILE_RECORD* script = TRY(RequireScript(call.Name()));
    if (script->Argv.Size() <= 1)
        return call.Fail(EFI_UNSUPPORTED, Msg::TooFewArguments);
    script->Argv.Remove(0);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kShift = Keyword(u"shift", Msg::ShiftHelp, Shift);

} // namespace shell::level1
