// goto: continues a script at a label.
#include "shell/commands/standard/level1/blocks.h"
#include "shell/commands/standard/level1/commands.h"

namespace shell::level1 {
namespace {

EFI_STATUS Goto(const Call& call)
{
    SCRIPT_FILE_RECORD& script = *ActiveScript();
    const WideString label = TRY(Allocated(Concat(u':', call.Operand(0))));
    SCRIPT_LINE_RECORD* line = FindLabelLine(script, label);
    if (!line)
        return NoPartner(script, label, u"Goto", EFI_NOT_FOUND);
    script.CurrentLine = line;
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kGoto = {
    .Name = u"goto",
    .Help = Msg::GotoHelp,
    .FewestOperands = 1,
    .MostOperands = 1,
    .CanAffectLastError = false,
    .Precondition = [](const Call&) { return RequireScript(u"Goto").Status(); },
    .Run = Goto,
};

} // namespace shell::level1
