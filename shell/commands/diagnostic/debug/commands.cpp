#include "shell/commands/diagnostic/debug/commands.h"

#include "base/parse.h"
#include "shell/support/number_text.h"
#include "uefi/runtime_services.h"

namespace shell::debug1 {

Result<uint64_t> HexOperand(const Call& call, size_t index, uint64_t fallback)
{
    const char16_t* text = call.Operand(index);
    if (!text)
        return fallback;
    const Result<uint64_t> number = ConvertNumberText(text, {.Hex = true});
    return number ? number : call.InvalidArgument(text);
}

Result<EFI_GUID> ChosenVendor(const Call& call)
{
    const char16_t* text = TRY(call.CheckedFlagValue(u"-guid"));
    if (!text)
        return gGlobalVariableGuid;
    const Result<EFI_GUID> vendor = WideTextToGuid(text);
    return vendor && WideLength(text) == kGuidTextLength ? vendor : call.InvalidArgument(text);
}

} // namespace shell::debug1
