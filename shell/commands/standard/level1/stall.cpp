// stall: waits for some microseconds.
#include "base/dxe/tables.h"
#include "shell/commands/standard/level1/commands.h"
#include "shell/support/number_text.h"

namespace shell::level1 {
namespace {

EFI_STATUS Stall(const Call& call)
{
    const Result<uint64_t> microseconds = ConvertNumberText(call.Operand(0));
    if (!microseconds)
        return call.InvalidArgument(call.Operand(0));
    if (IsError(gBootServices->Stall(*microseconds)))
        return call.Fail(EFI_DEVICE_ERROR, Msg::StallFailed);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kStall = {
    .Name = u"stall",
    .Help = Msg::StallHelp,
    .FewestOperands = 1,
    .MostOperands = 1,
    .CanAffectLastError = false,
    .Run = Stall,
};

} // namespace shell::level1
